// The page of the encoder's settings: bit rate, effort, variable bit rate, stereo mode and header marks.
#include "foundation/format.h"
#include "foundation/resources.h"
#include "plugin/pages/page_controls.h"
#include "plugin/pages/settings_page.h"
#include "plugin/writing/encoder_formats.h"
#include "resources/page_ids.h"
#include "resources/plugin_ids.h"
#include "ui/dialog_controls.h"
#include "ui/window_text.h"

namespace {

constexpr HelpIdPair kHelpIds[] = {
    {IDC_BITRATE, 1005},          {IDC_BITRATE_LABEL, 1005}, {IDC_EFFORT, 1006},
    {IDC_EFFORT_LABEL, 1006},     {IDC_EFFORT_TEXT, 1006},   {IDC_COPYRIGHTED, 1008},
    {IDC_PRIVATE, 1009},          {IDC_ORIGINAL, 1010},      {IDC_VBR_QUALITY, 1011},
    {IDC_VBR_QUALITY_TEXT, 1011}, {IDC_VBR, 1012},           {IDC_MONO, 1013},
    {IDC_DUAL_CHANNEL, 1014},     {IDC_STEREO, 1015},        {IDC_JOINT_STEREO, 1016},
    {IDC_MID_SIDE, 1018},         {IDC_INTENSITY, 1019},     {0, 0},
};

struct ModeButton {
    int id;
    Mp3ChannelMode mode;
    uint32_t flag;
};

constexpr uint32_t kStereoModeFlags =
    ENCODE_MONO | ENCODE_DUAL_CHANNEL | ENCODE_JOINT_STEREO | ENCODE_MID_SIDE | ENCODE_INTENSITY;

constexpr ModeButton kModeButtons[] = {
    {IDC_MONO, CHANNEL_MODE_MONO, ENCODE_MONO},
    {IDC_DUAL_CHANNEL, CHANNEL_MODE_DUAL, ENCODE_DUAL_CHANNEL},
    {IDC_STEREO, CHANNEL_MODE_STEREO, 0},
    {IDC_JOINT_STEREO, CHANNEL_MODE_JOINT, ENCODE_JOINT_STEREO},
};

struct SettingBox {
    int id;
    int32_t Mp3EncodeSettings::*word;
};

constexpr SettingBox kMarkBoxes[] = {
    {IDC_COPYRIGHTED, &Mp3EncodeSettings::copyrightBit},
    {IDC_PRIVATE, &Mp3EncodeSettings::privateBit},
    {IDC_ORIGINAL, &Mp3EncodeSettings::originalBit},
};
constexpr SettingBox kStereoBoxes[] = {
    {IDC_MID_SIDE, &Mp3EncodeSettings::midSide},
    {IDC_INTENSITY, &Mp3EncodeSettings::intensity},
};

// The words that the page shows beside the flags, as a save makes them out of the flags alone. A template
// from elsewhere may hold words that disagree.
struct StereoMode {
    Mp3ChannelMode mode;
    int32_t midSide;
    int32_t intensity;
};

StereoMode StereoModeOf(const Mp3EncodeSettings& settings) {
    const uint32_t flags = settings.flags;
    if (flags & ENCODE_MONO) return {CHANNEL_MODE_MONO, settings.midSide, settings.intensity};
    if (flags & ENCODE_DUAL_CHANNEL) return {CHANNEL_MODE_DUAL, settings.midSide, settings.intensity};
    if (flags & ENCODE_JOINT_STEREO)
        return {CHANNEL_MODE_JOINT, (flags & ENCODE_MID_SIDE) != 0, (flags & ENCODE_INTENSITY) != 0};
    return {CHANNEL_MODE_STEREO, settings.midSide, settings.intensity};
}

// The effort slider's positions are the encoder's quality modes.
constexpr int32_t kQualityPerEffortStep = 5;
constexpr int kHighestVbrQuality = 100;
constexpr int kVbrTickSpacing = 10;

void EnableDialogItems(HWND dialog, std::initializer_list<int> ids, bool enable) {
    EnableDlgItems(dialog, ids, enable);
}

int SliderPosition(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0); }

void SetSlider(HWND dialog, int id, int lowest, int highest, int position) {
    SendDlgItemMessageW(dialog, id, TBM_SETRANGE, TRUE, MAKELPARAM(lowest, highest));
    SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}

void ShowEffortText(HWND dialog, int effort) {
    SetDlgItemTextRes(g_resourceStrings, dialog, IDC_EFFORT_TEXT, IDS_EFFORT_FASTEST + effort);
}

void ShowVbrQualityText(HWND dialog, int quality) { SetDlgItemTextF(dialog, IDC_VBR_QUALITY_TEXT, L"%d", quality); }

// Each item of the bit-rate list owns the choice that is its data.
const BitrateChoice* ChoiceAt(HWND combo, int index) {
    return reinterpret_cast<BitrateChoice*>(GetComboData(combo, index));
}

const BitrateChoice* SelectedChoice(HWND dialog) {
    return reinterpret_cast<BitrateChoice*>(GetSelectedComboData(GetDlgItem(dialog, IDC_BITRATE)).value_or(0));
}

void ClearBitrateCombo(HWND combo) {
    for (int index = 0, count = GetComboCount(combo); index < count; ++index) delete ChoiceAt(combo, index);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
}

void FillBitrateCombo(HWND combo, std::span<BitrateChoice> choices) {
    ClearBitrateCombo(combo);
    std::ranges::sort(choices, {},
                      [](const BitrateChoice& choice) { return std::pair(choice.bitrate, choice.sampleRate); });
    for (const BitrateChoice& choice : choices) {
        wchar_t text[MAX_PATH];
        FormatText(text, g_resourceStrings->GetString(IDS_BITRATE_CHOICE), choice.bitrate / 1000, choice.sampleRate);
        std::unique_ptr<BitrateChoice> data(new (std::nothrow) BitrateChoice(choice));
        if (data && AddComboItem(combo, text, reinterpret_cast<LPARAM>(data.get()))) data.release();
    }
}

// The item at the sample rate whose bit rate is nearest, the exact one for a constant bit rate and what a
// variable one is expected to average; else the first item.
void SelectBitrate(HWND combo, int32_t bitrate, uint32_t sampleRate) {
    int selected = -1;
    int64_t nearest = 0;
    for (int index = 0, count = GetComboCount(combo); index < count; ++index) {
        const BitrateChoice* choice = ChoiceAt(combo, index);
        if (!choice || static_cast<uint32_t>(choice->sampleRate) != sampleRate) continue;
        const int64_t distance = std::abs(int64_t{choice->bitrate} - bitrate);
        if (selected < 0 || distance < nearest) {
            selected = index;
            nearest = distance;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, std::max(selected, 0), 0);
}

// The list offers, and selects, what a save will write, so that an edit elsewhere on the page, which reads
// the selection back, leaves the file's format alone.
void ShowBitrates(HWND dialog, const SavedFormat& saved, const WAVEFORMATEX& source) {
    uint32_t rate = 0;
    SnapOutputSampleRate(source.nSamplesPerSec, kNominalBitrate, rate);
    BitrateChoiceList choices;
    ListEncoderFormats(choices, saved.channels, rate, saved.mode);
    if (!saved.IsVariable()) ListEncoderFormats(choices, saved.channels, kStandardSampleRate, saved.mode);
    ListEncoderFormats(choices, saved.channels, saved.sampleRate, saved.mode);

    const HWND combo = GetDlgItem(dialog, IDC_BITRATE);
    FillBitrateCombo(combo, choices.Items());
    SelectBitrate(combo, saved.averageBitrate, saved.sampleRate);
}

// A mono source is saved mono, which the greyed buttons show, whatever mode the template keeps for a stereo one.
void ShowStereoMode(HWND dialog, const Mp3EncodeSettings& settings, const WAVEFORMATEX& source) {
    const bool stereoSource = source.nChannels > 1;
    const StereoMode shown = StereoModeOf(settings);
    EnableDialogItems(dialog, {IDC_MONO, IDC_DUAL_CHANNEL, IDC_STEREO, IDC_JOINT_STEREO}, stereoSource);
    EnableDialogItems(dialog, {IDC_MID_SIDE, IDC_INTENSITY}, stereoSource && shown.mode == CHANNEL_MODE_JOINT);
    SetChecked(dialog, IDC_MID_SIDE, shown.midSide);
    SetChecked(dialog, IDC_INTENSITY, shown.intensity);
    const Mp3ChannelMode mode = stereoSource ? shown.mode : CHANNEL_MODE_MONO;
    const int checked = std::ranges::find(kModeButtons, mode, &ModeButton::mode)->id;
    CheckRadioButton(dialog, IDC_MONO, IDC_JOINT_STEREO, checked);
}

// The quality that the slider stands at: the one that the encoder takes, which a template from elsewhere may
// hold outside the slider's range, or for a template without one, the one that ticking the box gives it.
int OfferedVbrQuality(const Mp3EncodeSettings& settings) {
    return settings.vbrQuality == 0 ? kDefaultVbrQuality : EncoderVbrQuality(settings.vbrQuality);
}

// A source below the lowest rate is always encoded at a constant bit rate, so the box then stands unticked.
// A mix-down to mono takes a variable bit rate as well as a stereo save does.
void ShowVbr(HWND dialog, const Mp3EncodeSettings& settings, const SavedFormat& saved, const WAVEFORMATEX& source) {
    const bool offered = TakesVbr(source.nSamplesPerSec);
    SetChecked(dialog, IDC_VBR, saved.IsVariable());
    EnableDialogItems(dialog, {IDC_VBR}, offered);
    EnableDialogItems(dialog, {IDC_VBR_QUALITY, IDC_VBR_QUALITY_TEXT}, saved.IsVariable());
    EnableDialogItems(dialog, {IDC_BITRATE}, !saved.IsVariable());

    const int quality = OfferedVbrQuality(settings);
    ShowVbrQualityText(dialog, quality);
    SendDlgItemMessageW(dialog, IDC_VBR_QUALITY, TBM_SETTICFREQ, kVbrTickSpacing, 0);
    SetSlider(dialog, IDC_VBR_QUALITY, 1, kHighestVbrQuality, quality);
}

void ReadVbr(HWND dialog, Mp3EncodeSettings& settings) {
    const bool checked = IsChecked(dialog, IDC_VBR);
    if (checked) settings.vbrQuality = SliderPosition(dialog, IDC_VBR_QUALITY);
    if (IsWindowEnabled(GetDlgItem(dialog, IDC_VBR))) settings.vbrOn = checked;
}

// A save goes by the flags, so they follow the words that the page shows. Greyed buttons are no choice.
void ReadStereoMode(HWND dialog, Mp3EncodeSettings& settings) {
    if (!IsWindowEnabled(GetDlgItem(dialog, IDC_MONO))) return;
    for (const SettingBox& box : kStereoBoxes) settings.*box.word = IsChecked(dialog, box.id);
    const int checked = GetCheckedRadioButton(dialog, IDC_MONO, IDC_STEREO, IDC_JOINT_STEREO);
    const ModeButton& button = *std::ranges::find(kModeButtons, checked, &ModeButton::id);
    settings.channelMode = button.mode;
    settings.flags &= ~kStereoModeFlags;
    settings.flags |= button.flag;
    if (button.mode != CHANNEL_MODE_JOINT) return;
    if (settings.midSide) settings.flags |= ENCODE_MID_SIDE;
    if (settings.intensity) settings.flags |= ENCODE_INTENSITY;
}

}  // namespace

HRESULT Mp3SettingsPage::InitEncodePage(HWND dialog) {
    const Mp3EncodeSettings* settings = GetEncodeSettings(working_);
    if (!settings) return E_INVALIDARG;
    const TemplateFormat& format = *working_->format;
    const WAVEFORMATEX& source = SourceFormatOf(format);
    const SavedFormat saved = PlanSave(*settings, source);

    ShowStereoMode(dialog, *settings, source);
    ShowVbr(dialog, *settings, saved, source);
    ShowBitrates(dialog, saved, source);
    const EncoderQualityMode effort = QualityModeOf(settings->quality);
    SetSlider(dialog, IDC_EFFORT, ENCODER_FASTEST, ENCODER_HIGHEST, effort);
    ShowEffortText(dialog, effort);
    for (const SettingBox& box : kMarkBoxes) SetChecked(dialog, box.id, settings->*box.word);
    return S_OK;
}

HRESULT Mp3SettingsPage::ReadEncodePage(HWND dialog) {
    Mp3EncodeSettings* settings = GetEncodeSettings(working_);
    if (!settings) return E_INVALIDARG;
    // A greyed list is no choice: a variable bit rate keeps the template's sample rate.
    const BitrateChoice* choice = SelectedChoice(dialog);
    if (choice && IsWindowEnabled(GetDlgItem(dialog, IDC_BITRATE))) {
        settings->bitrate = choice->bitrate;
        settings->sampleRate = choice->sampleRate;
    }
    settings->quality = SliderPosition(dialog, IDC_EFFORT) * kQualityPerEffortStep;
    for (const SettingBox& box : kMarkBoxes) settings->*box.word = IsChecked(dialog, box.id);
    ReadVbr(dialog, *settings);
    ReadStereoMode(dialog, *settings);
    return S_OK;
}

HRESULT Mp3SettingsPage::CommitEncodeFields(EncodeTemplate& current) {
    const Mp3EncodeSettings* own = GetEncodeSettings(working_);
    Mp3EncodeSettings* settings = GetEncodeSettings(&current);
    if (!own || !settings) return E_UNEXPECTED;
    for (int32_t Mp3EncodeSettings::*word :
         {&Mp3EncodeSettings::bitrate, &Mp3EncodeSettings::sampleRate, &Mp3EncodeSettings::quality,
          &Mp3EncodeSettings::vbrOn, &Mp3EncodeSettings::vbrQuality, &Mp3EncodeSettings::channelMode})
        settings->*word = own->*word;
    for (const SettingBox& box : kMarkBoxes) settings->*box.word = own->*box.word;
    for (const SettingBox& box : kStereoBoxes) settings->*box.word = own->*box.word;
    settings->flags = (settings->flags & ~kStereoModeFlags) | (own->flags & kStereoModeFlags);
    return S_OK;
}

BOOL Mp3SettingsPage::EncodePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        ClearBitrateCombo(GetDlgItem(dialog, IDC_BITRATE));
        break;
    case WM_SHOWWINDOW:
        if (wParam) ReadEncodePage(dialog);
        break;
    case WM_HELP:
        ShowPageHelp(dialog, lParam, kHelpIds);
        return TRUE;
    case WM_COMMAND:
        OnEncodeCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_HSCROLL:
        if (LOWORD(wParam) != TB_ENDTRACK) OnSliderMoved(dialog, reinterpret_cast<HWND>(lParam));
        break;
    }
    return FALSE;
}

void Mp3SettingsPage::OnEncodeCommand(HWND dialog, int id, int notification) {
    Mp3EncodeSettings* settings = GetEncodeSettings(working_);
    if (!settings) return;
    if (id == IDC_BITRATE && notification == CBN_SELCHANGE) {
        const BitrateChoice* choice = SelectedChoice(dialog);
        if (choice && (choice->bitrate != settings->bitrate || choice->sampleRate != settings->sampleRate))
            dirty_ = true;
    } else if (id == IDC_COPYRIGHTED || id == IDC_PRIVATE || id == IDC_ORIGINAL) {
        dirty_ = true;
    } else if (id == IDC_VBR || (id >= IDC_MONO && id <= IDC_INTENSITY)) {
        // These decide what the other controls offer. The slider stands at the quality that ticking the box
        // takes, also for a template without one.
        ReadEncodePage(dialog);
        InitEncodePage(dialog);
        dirty_ = true;
    }
}

void Mp3SettingsPage::OnSliderMoved(HWND dialog, HWND slider) {
    const int id = GetDlgCtrlID(slider);
    if (id != IDC_EFFORT && id != IDC_VBR_QUALITY) return;
    const int position = SliderPosition(dialog, id);
    if (id == IDC_EFFORT) {
        ShowEffortText(dialog, position);
    } else {
        ShowVbrQualityText(dialog, position);
        if (Mp3EncodeSettings* settings = GetEncodeSettings(working_)) {
            settings->vbrQuality = position;
            // The greyed list follows what the quality is expected to average. Its items stay: the quality
            // changes neither the rate nor the channels, and a change of mode rebuilds the page.
            const SavedFormat saved = PlanSave(*settings, SourceFormatOf(*working_->format));
            SelectBitrate(GetDlgItem(dialog, IDC_BITRATE), saved.averageBitrate, saved.sampleRate);
        }
    }
    dirty_ = true;
}
