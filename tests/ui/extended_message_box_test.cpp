/*
 * Checks the extended message box both without and with a window. The ExtendedBox test installs a
 * handler and looks at what it was given. The ExtendedBoxGui tests run the blocking call inside a
 * ModalWindow, work the box with clicks and keys, and read the call's answer from Result() once it
 * has closed. Several of them also check the layout after the box has changed its size or left out
 * a control.
 */
#include "ui/extended_message_box.h"

#include "resources/message_box_ids.h"
#include "tests/support/case_trace.h"
#include "tests/ui/box_fixture.h"
#include "ui/error_display.h"
#include "ui/geometry.h"

namespace {

using ExtendedBox = BoxFixture;
using ExtendedBoxGui = BoxFixture;
using test::ModalWindow;

// Joins the captions of the visible buttons, so one comparison covers which buttons there are and
// their order.
std::wstring ButtonRow(HWND box) {
    std::wstring row;
    for (const HWND button : test::VisibleChildren(box, L"Button")) row += L"[" + test::TextOf(button) + L"]";
    return row;
}

RECT RectOfControl(HWND box, int id) { return WindowRectOf(GetDlgItem(box, id)); }

TEST_F(ExtendedBox, AHandlerSeesTheDetailsAndMissingDetailsShowNothing) {
    AnswerWith(IDYES);
    // Returns 0 without asking the handler, as the single entry in `asked_` shows further down.
    EXPECT_EQ(ShowExtendedMessageBox(nullptr, 0x4000, nullptr, L"Text"), 0);
    // Only the message is a format. The details are taken literally, so their %s survives.
    EXPECT_EQ(ShowExtendedMessageBox(nullptr, XMB_DETAILS, L"50%s", L"Text %d", 1), IDYES);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text, L"Text 1/r/n-----DETAILS START-----/r/n50%s/r/n-----DETAILS END-----");
    EXPECT_EQ(asked_[0].caption, kCaption);
}

TEST_F(ExtendedBoxGui, EachSetHasItsButtonsItsDefaultAndItsAnswerToEscape) {
    // Type 7 names no set of its own here and gets a lone OK button. Escape presses OK where there
    // is no Cancel. With the whole default-button mask set, Enter presses Cancel, the last button
    // of its set.
    const struct {
        UINT type;
        const wchar_t* row;
        UINT key;
        int answer;
    } cases[] = {
        {XMB_OK, L"[OK]", VK_ESCAPE, IDOK},
        {7 | MB_ICONHAND, L"[OK]", VK_ESCAPE, IDOK},
        {XMB_OKCANCEL | XMB_DEFBUTTONMASK, L"[OK][Cancel]", VK_RETURN, IDCANCEL},
        {XMB_ABORTRETRYIGNORE | MB_DEFBUTTON2, L"[&Abort][&Retry][&Ignore]", VK_RETURN, IDRETRY},
        {XMB_YESNOCANCEL | MB_ICONQUESTION, L"[&Yes][&No][Cancel]", VK_ESCAPE, IDCANCEL},
        {XMB_YESNODELETE | MB_DEFBUTTON3, L"[&Yes][&No][D&elete]", VK_RETURN, kAnswerDelete},
        {XMB_YESYESTOALLNONOTOALLCANCEL | MB_DEFBUTTON4, L"[&Yes][Yes to &All][&No][N&o to All][Cancel]", VK_RETURN,
         kAnswerNoToAll},
    };
    for (const auto& c : cases) {
        const test::CaseTrace traced(c.type);
        ModalWindow box(kCaption, [&] { return ShowExtendedMessageBox(nullptr, c.type, nullptr, L""); });
        EXPECT_EQ(ButtonRow(box), c.row);
        EXPECT_EQ(test::FindLayoutFault(box), "");
        test::PressKey(box, c.key);
        EXPECT_EQ(box.Result(), c.answer);
    }
}

TEST_F(ExtendedBoxGui, AQuestionWithoutCancelMustBeAnswered) {
    ModalWindow box(kCaption, [] { return ShowExtendedMessageBox(nullptr, XMB_YESNO, nullptr, L"Sure?"); });
    // Without a Cancel button there is no answer that closing could stand for, so the Close entry
    // of the system menu is greyed.
    EXPECT_TRUE(GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    test::PressKey(box, VK_ESCAPE);
    // Escape must have done nothing, or the click below would have no box to go to.
    ASSERT_TRUE(box.IsOpen());
    test::Click(box, IDNO);
    EXPECT_EQ(box.Result(), IDNO);
}

TEST_F(ExtendedBoxGui, DetailsOpenAndCloseBelowTheMessage) {
    ModalWindow box(kCaption, [] {
        return ShowExtendedMessageBox(nullptr, XMB_YESYESTOALLNONOTOALLCANCEL | XMB_DETAILS | MB_ICONQUESTION,
                                      L"First line\r\nSecond line", L"The file %s exists.\n\nReplace it?", L"a&b.mp3");
    });
    const RECT closed = WindowRectOf(box);
    EXPECT_EQ(test::TextOf(box, IDC_XMB_TEXT), L"The file a&b.mp3 exists.\n\nReplace it?");
    // The details pane exists from the start but lies below the bottom edge of the closed box;
    // opening the details makes the box taller.
    EXPECT_GE(RectOfControl(box, IDC_XMB_DETAILS_PANE).top, closed.bottom);
    test::SaveScreenshot("extended_box_closed");

    test::Click(box, IDC_XMB_DETAILS_BUTTON);
    EXPECT_EQ(test::TextOf(box, IDC_XMB_DETAILS_BUTTON), L"No &Details");
    EXPECT_EQ(test::TextOf(box, IDC_XMB_DETAILS_PANE), L"First line\r\nSecond line");
    EXPECT_EQ(test::FindLayoutFault(box), "");
    test::SaveScreenshot("extended_box_open");

    test::Click(box, IDC_XMB_DETAILS_BUTTON);
    EXPECT_EQ(test::TextOf(box, IDC_XMB_DETAILS_BUTTON), L"&Details >>");
    // Closing the details must bring back exactly the old bottom edge.
    EXPECT_EQ(WindowRectOf(box).bottom, closed.bottom);
    test::Click(box, kAnswerYesToAll);
    EXPECT_EQ(box.Result(), kAnswerYesToAll);
}

TEST_F(ExtendedBoxGui, TheCheckBoxIsReadAndWrittenBack) {
    // The box starts checked, the click clears it, and the state is written back as 0 even though
    // the box is left by Escape.
    int state = 1;
    ModalWindow box(kCaption, [&] {
        return ShowExtendedMessageBoxEx(nullptr, XMB_OKCANCEL | XMB_DONTSHOWAGAIN | MB_ICONASTERISK, nullptr, nullptr,
                                        &state, L"Done.");
    });
    EXPECT_EQ(test::TextOf(box, IDC_XMB_CHECK_BOX), L"Do no&t show this message again.");
    // The check box lines up with the text, not with the icon.
    EXPECT_EQ(RectOfControl(box, IDC_XMB_CHECK_BOX).left, RectOfControl(box, IDC_XMB_TEXT).left);
    EXPECT_EQ(test::FindLayoutFault(box), "");
    test::SaveScreenshot("extended_box_check");
    test::Click(box, IDC_XMB_CHECK_BOX);
    test::PressKey(box, VK_ESCAPE);
    EXPECT_EQ(box.Result(), IDCANCEL);
    EXPECT_EQ(state, 0);
}

// Nowhere to keep the check box's state is no reason to lose the message.
TEST_F(ExtendedBoxGui, ACheckBoxWithoutAStateIsLeftOut) {
    // Two of these functions have no parameter for the state; ShowExtendedMessageBoxEx has one and
    // gets null, together with a text for the check box.
    const std::pair<const char*, std::function<int()>> shows[] = {
        {"extended_box_without_state",
         [] { return ShowExtendedMessageBox(nullptr, XMB_DONTSHOWAGAIN | MB_ICONHAND, nullptr, L"Done."); }},
        {"extended_box_without_state_ex",
         [] {
             return ShowExtendedMessageBoxEx(nullptr, XMB_OKCANCEL | XMB_DONTSHOWAGAIN, nullptr, L"Check", nullptr,
                                             L"Done.");
         }},
        {"error_box_without_state",
         [] { return DisplayErrorBox(nullptr, XMB_DONTSHOWAGAIN | MB_ICONEXCLAMATION, L"Done.", false); }},
    };
    for (const auto& [screenshot, show] : shows) {
        ModalWindow box(kCaption, show);
        EXPECT_EQ(test::TextOf(box, IDC_XMB_TEXT), L"Done.");
        // The control is missing altogether, not just hidden, and the layout must still be right
        // without it.
        EXPECT_EQ(test::FindControl(box, IDC_XMB_CHECK_BOX), nullptr);
        EXPECT_EQ(test::FindLayoutFault(box), "");
        test::SaveScreenshot(screenshot);
        test::Click(box, IDOK);
        EXPECT_EQ(box.Result(), IDOK);
    }
}

TEST_F(ExtendedBoxGui, EnterPressesTheDefaultButtonWhereverTheFocusIs) {
    int state = 0;
    ModalWindow box(kCaption, [&] {
        return ShowExtendedMessageBoxEx(nullptr, XMB_YESNO | MB_DEFBUTTON2 | XMB_DONTSHOWAGAIN, nullptr, nullptr,
                                        &state, L"Sure?");
    });
    test::Click(box, IDC_XMB_CHECK_BOX);
    // The focus is on the check box after the click, yet Enter has to press No, the second button
    // and the default.
    test::PressKey(box, VK_RETURN);
    ASSERT_FALSE(box.IsOpen());
    EXPECT_EQ(box.Result(), IDNO);
}

TEST_F(ExtendedBoxGui, ALongTextWrapsInABoxOverTheUpperThirdOfItsOwner) {
    std::wstring text;
    while (text.size() < 600) text += L"Some words of a long message. ";
    ModalWindow box(kCaption, [&] {
        // Made inside the call, so that the owner belongs to the thread that shows the box and
        // lives until the box has closed.
        const UniqueWindow owner = test::MakeWindow(L"Static", L"Owner", WS_POPUP, {100, 150, 900, 750});
        return ShowExtendedMessageText(owner.Get(), MB_ICONHAND, nullptr, text.c_str());
    });
    const RECT rect = WindowRectOf(box);
    // The owner spans 100 to 900 across, so its centre is at 500. Its upper third ends at 150 +
    // 600 / 3 = 350, and a third of the box lies above that line. A box of 400 by 150 would be at
    // 300, 300.
    EXPECT_EQ(rect.left, (1000 - RectWidth(rect)) / 2);
    EXPECT_EQ(rect.top, 350 - RectHeight(rect) / 3);
    EXPECT_EQ(test::FindLayoutFault(box), "");

    const HWND message = GetDlgItem(box, IDC_XMB_TEXT);
    const ScreenDc screen;
    // Declared after the DC and so destroyed before it, which ends the selection while the DC
    // still exists.
    const SelectedObject font(screen.Get(), reinterpret_cast<HFONT>(SendMessageW(message, WM_GETFONT, 0, 0)));
    RECT needed = ClientRectOf(message);
    // Measures with the control's own font and width. DT_CALCRECT draws nothing and moves the
    // bottom edge to where the wrapped text ends, so a bottom beyond the control would mean lost
    // lines.
    DrawTextW(screen.Get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_LE(needed.bottom, ClientRectOf(message).bottom);
    // The text may take up three eighths of the screen's width, for instance 720 of 1920 pixels.
    EXPECT_LE(needed.right, 3 * GetSystemMetrics(SM_CXSCREEN) / 8);
}

}  // namespace
