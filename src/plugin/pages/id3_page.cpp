// The page of the ID3 fields that a template carries.
#include "foundation/status.h"
#include "plugin/pages/page_controls.h"
#include "plugin/pages/settings_page.h"
#include "plugin/writing/template_blob.h"
#include "resources/genre_ids.h"
#include "resources/page_ids.h"
#include "tags/id3/genres.h"
#include "ui/dialog_controls.h"

namespace {

constexpr HelpIdPair kHelpIds[] = {
    {IDC_SAVE_TAGS, 1020},      {IDC_TITLE, 1021},     {IDC_TITLE_LABEL, 1021},     {IDC_ARTIST, 1022},
    {IDC_ARTIST_LABEL, 1022},   {IDC_COPYRIGHT, 1023}, {IDC_COPYRIGHT_LABEL, 1023}, {IDC_ALBUM, 1024},
    {IDC_ALBUM_LABEL, 1024},    {IDC_YEAR, 1025},      {IDC_YEAR_LABEL, 1025},      {IDC_COMMENTS, 1026},
    {IDC_COMMENTS_LABEL, 1026}, {IDC_GENRE, 1027},     {IDC_GENRE_LABEL, 1027},     {0, 0},
};

constexpr int kTextLimit = 255;
constexpr int kCopyrightLimit = 128;
constexpr int kYearLimit = 4;

struct TextField {
    int id;
    std::span<wchar_t> text;
};

std::array<TextField, 6> TextFieldsOf(Id3TagRecordW& record) {
    return {{{IDC_TITLE, record.title},
             {IDC_ARTIST, record.artist},
             {IDC_ALBUM, record.album},
             {IDC_COPYRIGHT, record.copyright},
             {IDC_COMMENTS, record.comment},
             {IDC_YEAR, record.year}}};
}

// The ANSI bytes that a box's field keeps besides its terminator; 0 for a control that isn't a text box.
int FieldBytesOf(int id) {
    constexpr std::pair<int, size_t> kFieldSizes[] = {
        {IDC_TITLE, sizeof Id3TagRecordA::title},         {IDC_ARTIST, sizeof Id3TagRecordA::artist},
        {IDC_ALBUM, sizeof Id3TagRecordA::album},         {IDC_COPYRIGHT, sizeof Id3TagRecordA::copyright},
        {IDC_COMMENTS, sizeof Id3TagRecordA::comment},    {IDC_YEAR, sizeof Id3TagRecordA::year},
    };
    const auto* found = std::ranges::find(kFieldSizes, id, &std::pair<int, size_t>::first);
    return found == std::end(kFieldSizes) ? 0 : static_cast<int>(found->second) - 1;
}

bool IsTextField(int id) { return FieldBytesOf(id) > 0; }

void EnableId3Fields(HWND dialog, bool enable) {
    constexpr int kIds[] = {IDC_TITLE_LABEL,     IDC_TITLE,      IDC_ARTIST_LABEL, IDC_ARTIST,         IDC_ALBUM_LABEL,
                            IDC_ALBUM,           IDC_YEAR_LABEL, IDC_YEAR,         IDC_COMMENTS_LABEL, IDC_COMMENTS,
                            IDC_COPYRIGHT_LABEL, IDC_COPYRIGHT,  IDC_GENRE_LABEL,  IDC_GENRE};
    EnableDlgItems(dialog, kIds, enable);
}

void CutFieldText(HWND dialog, int id, int length) {
    SendDlgItemMessageW(dialog, id, EM_SETSEL, length, INT_MAX);
    SendDlgItemMessageW(dialog, id, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}

// Without `cut`, the limits hold only for what the user types. No box takes more characters than its
// field has bytes.
void LimitId3FieldLengths(int length, HWND dialog, bool cut) {
    for (const int id : {IDC_TITLE, IDC_ARTIST, IDC_ALBUM, IDC_COMMENTS}) {
        const int limit = std::min(length, FieldBytesOf(id));
        if (cut) CutFieldText(dialog, id, limit);
        SendDlgItemMessageW(dialog, id, EM_SETLIMITTEXT, limit, 0);
    }
    SendDlgItemMessageW(dialog, IDC_COPYRIGHT, EM_SETLIMITTEXT, kCopyrightLimit, 0);
    SendDlgItemMessageW(dialog, IDC_YEAR, EM_SETLIMITTEXT, kYearLimit, 0);
}

int AnsiBytesOf(const wchar_t* text, int length) {
    return WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
}

// A character may take two bytes of a field, which the limit in characters doesn't see: what was just
// typed or pasted, in front of the caret, is given back as far as it doesn't fit, with the limit's beep.
void KeepWithinField(HWND dialog, int id) {
    wchar_t text[sizeof Id3TagRecordA::comment + 1];
    const int length = GetDlgItemTextW(dialog, id, text, std::size(text));
    int excess = AnsiBytesOf(text, length) - FieldBytesOf(id);
    if (excess <= 0) return;
    DWORD caret = 0;
    SendDlgItemMessageW(dialog, id, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    int start = std::min<int>(caret, length);
    while (start > 0 && excess > 0) excess -= AnsiBytesOf(&text[--start], 1);
    SendDlgItemMessageW(dialog, id, EM_SETSEL, start, std::min<int>(caret, length));
    SendDlgItemMessageW(dialog, id, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    MessageBeep(MB_OK);
}

// A record without a genre shows an empty list, which reads back as no genre, until the user picks one.
void FillGenreCombo(HWND combo, int genre) {
    ComboRow rows[kId3GenreCount];
    for (int number = 0; number < kId3GenreCount; ++number)
        rows[number] = {number, static_cast<UINT>(IDS_FIRST_GENRE + number)};
    FillComboFromStringTable(combo, rows, genre);
    if (genre >= kId3GenreCount) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// What stands in for the record of a blob that ends after its settings.
Id3TagRecordA EmptyRecordFor(const Mp3EncodeSettings& settings) {
    return {.writeTags = (settings.flags & ENCODE_TAGS) != 0};
}

}  // namespace

HRESULT Mp3SettingsPage::InitId3Page(HWND dialog) {
    const Mp3EncodeSettings* settings = GetEncodeSettings(working_);
    if (!settings) return E_INVALIDARG;
    const Id3TagRecordA* record = GetId3Record(working_);
    const std::unique_ptr<Id3TagRecordW> wide = Id3RecordToWide(record ? *record : EmptyRecordFor(*settings));
    if (!wide) return E_OUTOFMEMORY;

    // Texts are shown whole, even past the limits: what isn't shown would be lost when the page is read back.
    for (const TextField& field : TextFieldsOf(*wide)) SetDlgItemTextW(dialog, field.id, field.text.data());
    LimitId3FieldLengths(kTextLimit, dialog, false);
    FillGenreCombo(GetDlgItem(dialog, IDC_GENRE), wide->genre);
    SetChecked(dialog, IDC_SAVE_TAGS, wide->writeTags);
    EnableId3Fields(dialog, wide->writeTags);
    return S_OK;
}

HRESULT Mp3SettingsPage::ReadId3Page(HWND dialog) {
    if (!GetEncodeSettings(working_)) return E_INVALIDARG;
    if (!GetTemplateBlob(working_)) RETURN_IF_FAILED(GrowBlob(*working_));
    Id3TagRecordA& record = *GetId3Record(working_);
    const std::unique_ptr<Id3TagRecordW> wide = Id3RecordToWide(record);
    if (!wide) return E_OUTOFMEMORY;

    wide->writeTags = IsChecked(dialog, IDC_SAVE_TAGS);
    for (const TextField& field : TextFieldsOf(*wide))
        GetDlgItemTextW(dialog, field.id, field.text.data(), field.text.size());
    wide->genre = GetSelectedComboData(GetDlgItem(dialog, IDC_GENRE)).value_or(wide->genre);
    Id3RecordToAnsi(*wide, record);
    GetEncodeSettings(working_)->flags |= ENCODE_TAGS;
    return S_OK;
}

HRESULT Mp3SettingsPage::GrowBlob(EncodeTemplate& target) {
    if (!templateService_) return E_UNEXPECTED;
    auto* blob = static_cast<Mp3TemplateBlob*>(templateService_->AllocSettings(GHND, sizeof(Mp3TemplateBlob)));
    if (!blob) return E_OUTOFMEMORY;
    const Mp3EncodeSettings& settings = *GetEncodeSettings(&target);
    *blob = {settings, EmptyRecordFor(settings)};
    TemplateFormat& format = *target.format;
    templateService_->FreeSettings(format.settings);
    format.settings = blob;
    format.settingsSize = sizeof *blob;
    return S_OK;
}

BOOL Mp3SettingsPage::Id3PageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        return TRUE;
    case WM_SHOWWINDOW:
        if (wParam) ReadId3Page(dialog);
        break;
    case WM_HELP:
        ShowPageHelp(dialog, lParam, kHelpIds);
        return TRUE;
    case WM_COMMAND:
        return OnId3Command(dialog, LOWORD(wParam), HIWORD(wParam));
    }
    return FALSE;
}

BOOL Mp3SettingsPage::OnId3Command(HWND dialog, int id, int notification) {
    if (id == IDC_SAVE_TAGS) {
        EnableId3Fields(dialog, IsChecked(dialog, IDC_SAVE_TAGS));
        dirty_ = true;
        return TRUE;
    }
    if (IsTextField(id) && notification == EN_CHANGE) KeepWithinField(dialog, id);
    if (IsTextField(id) ? notification == EN_CHANGE : id == IDC_GENRE && notification == CBN_SELCHANGE) dirty_ = true;
    return id == IDHELP;
}
