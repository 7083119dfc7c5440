/*
 * Maps the button bits of a message box type to a row of commands and captions, and its
 * default-button bits to an index into that row.
 */
#include "ui/button_sets.h"

#include "resources/message_box_ids.h"
#include "ui/message_box.h"

#include <algorithm>

namespace {

constexpr ButtonChoice kOk = {IDOK, IDS_BUTTON_OK};
constexpr ButtonChoice kCancel = {IDCANCEL, IDS_BUTTON_CANCEL};
constexpr ButtonChoice kAbort = {IDABORT, IDS_BUTTON_ABORT};
constexpr ButtonChoice kRetry = {IDRETRY, IDS_BUTTON_RETRY};
constexpr ButtonChoice kIgnore = {IDIGNORE, IDS_BUTTON_IGNORE};
constexpr ButtonChoice kYes = {IDYES, IDS_BUTTON_YES};
constexpr ButtonChoice kNo = {IDNO, IDS_BUTTON_NO};
constexpr ButtonChoice kYesToAll = {kAnswerYesToAll, IDS_BUTTON_YES_TO_ALL};
constexpr ButtonChoice kNoToAll = {kAnswerNoToAll, IDS_BUTTON_NO_TO_ALL};
constexpr ButtonChoice kDelete = {kAnswerDelete, IDS_BUTTON_DELETE};

// Each list of buttons gets a static array of its own, which the spans in the table below can
// point to for good.
template <ButtonChoice... Buttons>
constexpr ButtonChoice kRow[sizeof...(Buttons)] = {Buttons...};

// The first set is also the fallback. The last field is true for the sets that offer several
// buttons but no Cancel.
constexpr ButtonSet kButtonSets[] = {
    {XMB_OK, kRow<kOk>, false},
    {XMB_OKCANCEL, kRow<kOk, kCancel>, false},
    {XMB_ABORTRETRYIGNORE, kRow<kAbort, kRetry, kIgnore>, true},
    {XMB_YESNOCANCEL, kRow<kYes, kNo, kCancel>, false},
    {XMB_YESNO, kRow<kYes, kNo>, true},
    {XMB_RETRYCANCEL, kRow<kRetry, kCancel>, false},
    {XMB_YESYESTOALLNOCANCEL, kRow<kYes, kYesToAll, kNo, kCancel>, false},
    {XMB_YESNODELETE, kRow<kYes, kNo, kDelete>, true},
    {XMB_YESNONOTOALLCANCEL, kRow<kYes, kNo, kNoToAll, kCancel>, false},
    {XMB_YESYESTOALLNONOTOALLCANCEL, kRow<kYes, kYesToAll, kNo, kNoToAll, kCancel>, false},
};

}  // namespace

const ButtonSet& ButtonSetOf(UINT type) {
    // The mask removes icon and other bits, which would keep the number from matching.
    const ButtonSet* set = std::ranges::find(kButtonSets, type & XMB_BUTTONMASK, &ButtonSet::id);
    return set != std::end(kButtonSets) ? *set : kButtonSets[0];
}

// The choices are multiples of MB_DEFBUTTON2: MB_DEFBUTTON3 gives 0x200 / 0x100 = 2, the third
// button.
size_t DefaultButtonIndexOf(UINT type) { return (type & XMB_DEFBUTTONMASK) / MB_DEFBUTTON2; }
