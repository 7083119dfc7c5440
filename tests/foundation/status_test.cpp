/*
 * Checks which status values Windows and common-dialog error codes turn into.
 */
#include "foundation/status.h"

#include <gtest/gtest.h>

#include "foundation/file.h"

namespace {

TEST(Status, WindowsErrorsBecomeStatusesAndAFailedCallNeverASuccess) {
    EXPECT_FALSE(OpenForReading(L"C:\\no such file"));
    // Ask right after the failed call, since a later one may replace the thread's last error.
    EXPECT_EQ(LastErrorToStatus(), E_ITEM_NOT_FOUND);
    EXPECT_EQ(Win32ErrorToStatus(112), E_DISK_FULL);
    EXPECT_EQ(Win32ErrorToStatus(5), E_FAIL);
    EXPECT_EQ(Win32ErrorToStatus(0), S_OK);
    SetLastError(0);
    EXPECT_EQ(LastErrorToStatus(), E_FAIL);
    EXPECT_EQ(CommonDialogErrorToStatus(0x3002), E_BAD_FILE_NAME);
}

}  // namespace
