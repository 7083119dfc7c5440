/*
 * Follows an error from its status code to the message box. The catalogue supplies texts for
 * statuses and operations, ComposeErrorText joins them, and ReportStatusError and DisplayErrorBox
 * show the result, here to the recording handler of BoxFixture. Context lines added beforehand are
 * shared by all threads and become the details of the next box.
 */
#include "ui/error_display.h"

#include "foundation/error_catalogue.h"
#include "sdk/status_codes.h"
#include "tests/ui/box_fixture.h"
#include "ui/extended_message_box.h"

namespace {

class ErrorDisplay : public BoxFixture {
protected:
    ErrorDisplay() {
        // Lines left over from an earlier test would otherwise appear as details in this one's
        // boxes.
        ClearErrorState();
        AnswerWith(IDRETRY);
    }
};

TEST(ErrorCatalogue, EveryRowHasItsText) {
    int texts = 0;
    // The same 512 codes twice, once as successes and once with the failure bit set.
    for (const uint32_t range : {0x0004E000u, 0x8004E000u}) {
        for (uint32_t status = range; status < range + 0x200; ++status) {
            const wchar_t* text = StatusMessage(status);
            texts += text != nullptr;
            EXPECT_TRUE(!text || *text) << std::hex << status;
        }
    }
    // Pins the number of texts, so that a row that gets lost is noticed as well as an empty one.
    EXPECT_EQ(texts, 97);
    for (UINT_PTR operation = 0; operation <= 50; ++operation) EXPECT_STRNE(OperationText(operation), L"") << operation;

    EXPECT_STREQ(StatusMessage(E_CANCELLED), L"\n\nThe operation was cancelled by the user.");
    EXPECT_EQ(StatusMessage(0x12345678), nullptr);
    EXPECT_STREQ(OperationText(99), L"An error occurred during the current operation.");
}

TEST(ErrorCatalogue, RegisteredTablesComeFirstAndAreLimited) {
    // The second column is a pointer to a text, 0 for no text, or a number such as 48015, which
    // comes back as "The system is busy." The rows are static because the registrations are not
    // taken back when the test ends.
    static const StatusMessageRow rows[] = {
        {E_INVALID_DEVICE, reinterpret_cast<UINT_PTR>(L"Ours.")}, {E_HANDLE, 0}, {0x7654321, 48015}};
    for (int i = 0; i < 32; ++i) ASSERT_EQ(RegisterStatusMessages(rows, std::size(rows)), S_OK);
    // The 32 registrations above have used up the room, so one more is turned down with S_FALSE.
    EXPECT_EQ(RegisterStatusMessages(rows, 1), S_FALSE);
    EXPECT_STREQ(StatusMessage(E_INVALID_DEVICE), L"Ours.");
    EXPECT_EQ(StatusMessage(E_HANDLE), nullptr);
    EXPECT_STREQ(StatusMessage(0x7654321), L"\n\nThe system is busy.");
}

TEST_F(ErrorDisplay, TheMessageIsTheOperationAndTheReason) {
    EXPECT_STREQ(ComposeErrorText(5, E_BUSY, L"a.mp3"),
                 L"An error occurred while loading the project file a.mp3.\n\nThe system is busy.");
    // The operation can also be a pointer to a format. Without a file name its %s is filled with
    // nothing.
    EXPECT_STREQ(ComposeErrorText(reinterpret_cast<UINT_PTR>(L"Oops%s."), 0x8004E0FF, nullptr),
                 L"Oops.\n\nError 0x8004e0ff (message missing)");
    const std::wstring endless(3000, L'x');
    // 2047 characters and the terminator fill 2048; the reason no longer fits and is dropped.
    EXPECT_EQ(ComposeErrorText(reinterpret_cast<UINT_PTR>(endless.c_str()), E_BUSY, nullptr), endless.substr(0, 2047));
}

TEST_F(ErrorDisplay, AFileNameIsNeverTakenForAFormat) {
    EXPECT_EQ(ReportStatusError(nullptr, XMB_RETRYCANCEL | XMB_DETAILS, 7, E_BUSY, L"%s%s%s$d 100%.mp3", true),
              IDRETRY);
    // A cancelled operation shows no box: the answer is IDOK although the handler would give
    // IDRETRY, and `asked_` still has one entry.
    EXPECT_EQ(ReportStatusError(nullptr, XMB_OK, 7, E_CANCELLED, nullptr, false), IDOK);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text,
              L"Warning: An error occurred while creating the media file %s%s%s$d 100%.mp3.\n\nThe system is busy.");
    // No context lines were added, so XMB_DETAILS has been taken out of the type.
    EXPECT_EQ(asked_[0].type, XMB_RETRYCANCEL);
}

TEST_F(ErrorDisplay, ContextLinesBecomeTheDetailsOnce) {
    EXPECT_EQ(AddErrorContext(E_FILE_READ, nullptr), E_POINTER);
    EXPECT_EQ(AddErrorContext(E_FILE_READ, L"Frame %d", 7), S_OK);
    // The first status wins, even across threads: a line for E_FAIL is refused and gets its own
    // status back, while one for E_FILE_READ is added. AddErrorContextLine takes its text as it
    // is, so %s stays.
    std::thread([] {
        EXPECT_EQ(AddErrorContext(E_FAIL, L"Another failure"), E_FAIL);
        EXPECT_EQ(AddErrorContextLine(E_FILE_READ, L"5%s"), S_OK);
    }).join();
    EXPECT_EQ(GetErrorContextStatus(), E_FILE_READ);

    DisplayErrorBox(nullptr, XMB_OK, L"Text", false);
    // The first box has used up the lines, so the second shows the bare text.
    DisplayErrorBox(nullptr, XMB_OK, L"Text", false);
    EXPECT_EQ(asked_.at(0).text, L"Text/r/n-----DETAILS START-----/r/nFrame 7\r\n5%s\r\n/r/n-----DETAILS END-----");
    EXPECT_EQ(asked_.at(1).text, L"Text");
}

TEST_F(ErrorDisplay, ALineThatDoesNotFitIsRefused) {
    EXPECT_EQ(AddErrorContext(E_FAIL, (std::wstring(9000, L'x') + L"%d").c_str(), 1), E_FAIL);
    EXPECT_EQ(AddErrorContext(E_FAIL, std::wstring(8190, L'x').c_str()), E_FAIL);
    // The longest line that fits: 8189 characters, the line break and the terminator make 8192.
    // After it not even an empty line can be added, as that needs a line break too.
    EXPECT_EQ(AddErrorContext(E_FAIL, std::wstring(8189, L'x').c_str()), S_OK);
    EXPECT_EQ(AddErrorContext(E_FAIL, L""), E_FAIL);
    ClearErrorState();
}

}  // namespace
