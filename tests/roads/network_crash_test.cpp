// A host whose sink runs the decode thread out of stack: the plug-in reports it, and the host goes on.
#include "resources/message_box_ids.h"
#include "tests/roads/listener.h"
#include "tests/support/stack_overflow.h"

namespace {

TEST(NetworkCrashGui, ADecodeThreadThatRunsOutOfStackIsReportedAndTheNextStreamPlays) {
    const test::LoopbackServer station(test::MakeMp3({.kilobits = 128, .seconds = 2}));
    for (int round = 0; round < 2; ++round) {
        Listener listener;
        listener.afterSamples = [] { return test::Recurse() == 0; };
        ASSERT_EQ(listener.Open(station.Url()), S_OK);
        listener.Start();
        const HWND box = test::WaitForWindow(L"MP3 Plug-In");
        test::Click(box, IDC_XMB_DETAILS_BUTTON);
        if (round == 0) test::SaveScreenshot("network_stack_overflow");
        const std::wstring details = test::TextOf(box, IDC_XMB_DETAILS_PANE);
        EXPECT_NE(details.find(L"\r\nException 0xC00000FD (stack overflow) "), std::wstring::npos) << details.c_str();
        EXPECT_NE(details.find(L"\r\nThread: FileIO - MP3_NetRead "), std::wstring::npos);
        test::Click(box, IDOK);
        listener.WaitFor(NET_STATUS_DECODING_ENDED);
    }

    Listener listener;
    EXPECT_EQ(listener.Open(station.Url()), S_OK);
    EXPECT_FALSE(listener.PlayToEnd().empty());
    EXPECT_EQ(listener.Milestones(), (Statuses{6, 1, 7, 3, 4}));
}

}  // namespace
