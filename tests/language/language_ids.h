// Ids of what only the tests' language file has.
#pragma once

#define IDS_TEST_MARKED 30000
#define IDS_TEST_ONLY_MARK 30001
#define IDS_TEST_TABS 30002
#define IDR_TEST_MENU 30010
#define IDR_TEST_ACCELERATORS 30011
#define IDD_TEST_DIALOG 30012
#define IDR_TEST_DATA 30013

#define ID_TEST_OPEN 101
#define ID_TEST_RATE 102
#define ID_TEST_RECENT 103
#define ID_TEST_EXIT 104
