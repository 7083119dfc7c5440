// The property pages and the about box, through the DLL and with real window messages.
#include "build_settings.h"
#include "host/document_metadata.h"
#include "host/link_control.h"
#include "host/page_site.h"
#include "host/settings_window.h"
#include "resources/about_ids.h"
#include "resources/page_ids.h"
#include "sdk/reader_plugin.h"
#include "tests/support/case_trace.h"
#include "tests/support/import_hook.h"
#include "tests/support/language_file.h"
#include "tests/support/saving.h"
#include "tests/support/tools.h"
#include "tests/support/window_driver.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

namespace {

using namespace test;

constexpr int kEncodePage = 0, kId3Page = 1;

bool IsEnabled(HWND window, int id) { return IsWindowEnabled(FindControl(window, id)); }

LRESULT Send(HWND window, int id, UINT message, WPARAM wParam = 0, const void* lParam = nullptr) {
    return SendMessageW(FindControl(window, id), message, wParam, reinterpret_cast<LPARAM>(lParam));
}

bool IsChecked(HWND window, int id) { return Send(window, id, BM_GETCHECK) == BST_CHECKED; }

constexpr uint32_t kModeBits = 0xC0;

void Type(HWND window, int id, std::wstring_view text) {
    for (const wchar_t ch : text) Send(window, id, WM_CHAR, ch);
}

// Arrives at the item by an arrow key, so that the list notifies its page by itself.
void Choose(HWND window, int id, const wchar_t* item) {
    const LRESULT index = Send(window, id, CB_FINDSTRINGEXACT, -1, item);
    ASSERT_GT(index, 0);
    Send(window, id, CB_SETCURSEL, index - 1);
    Send(window, id, WM_KEYDOWN, VK_DOWN);
}

void TurnToId3Page(HWND window) { Send(window, host::kSettingsTabsId, TCM_SETCURFOCUS, kId3Page); }

class SettingsWindowGui : public SaveTest {
protected:
    ModalWindow Open() {
        return {host::kSettingsWindowTitle, [this] { return saver.EditSettings(*source.Get()); }};
    }

    void AcceptAndSave(ModalWindow& window) {
        Click(window, IDOK);
        ASSERT_TRUE(window.Result());
        Save();
    }
    void Save() { saver.Save(path, source.Get(), MakeComObject<host::DocumentMetadata>(host::Metadata{}).Get()); }

    ComPtr<IAudioStream> source = ToneSource(44100, 2, 11025);
};

TEST_F(SettingsWindowGui, WhatIsChosenOnBothPagesReachesTheFile) {
    auto window = Open();
    EXPECT_EQ(FindLayoutFault(GetParent(FindControl(window, IDC_BITRATE))), "");
    SaveScreenshot("encode_page");
    Choose(window, IDC_BITRATE, L"96 Kbps, 44,100 Hz");
    for (const int id : {IDC_MONO, IDC_COPYRIGHTED, IDC_PRIVATE, IDC_ORIGINAL}) Click(window, id);

    TurnToId3Page(window);
    EXPECT_EQ(FindLayoutFault(GetParent(FindControl(window, IDC_TITLE))), "");
    EXPECT_EQ(TextOf(window, IDC_GENRE), L"");
    SaveScreenshot("id3_page_without_genre");
    Type(window, IDC_TITLE, L"Caf\u00E9 at Dawn");
    Type(window, IDC_ARTIST, L"The Early Risers");
    Type(window, IDC_ALBUM, L"Mornings");
    Type(window, IDC_COPYRIGHT, L"2004 The Early Risers");
    Type(window, IDC_COMMENTS, L"Second take");
    Type(window, IDC_YEAR, L"20045");
    Choose(window, IDC_GENRE, L"Jazz");
    SaveScreenshot("id3_page");
    AcceptAndSave(window);

    EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels,bit_rate", "-of",
                       "csv=p=0", path}),
              "44100,1,96000\n");
    EXPECT_EQ(RunPython(R"(
import sys, mutagen.id3
tag = mutagen.id3.ID3(sys.argv[1], load_v1=False)
print(*(tag[id] for id in ('TIT2', 'TPE1', 'TALB', 'TCOP', 'TDRC')), *tag.getall('COMM'), *tag['TCON'].genres, sep='|'))",
                        {path}),
              "Café at Dawn|The Early Risers|Mornings|2004 The Early Risers|2004|Second take|Jazz\n");
    constexpr uint32_t kPrivateCopyrightOriginal = 0x10C;
    for (const WalkedFrame& frame : WalkFrames(ReadBytes(path)))
        ASSERT_EQ(frame.header & kPrivateCopyrightOriginal, kPrivateCopyrightOriginal);
}

TEST_F(SettingsWindowGui, VbrAndTheTagSwitchReachTheFile) {
    auto window = Open();
    Click(window, IDC_VBR);
    EXPECT_FALSE(IsEnabled(window, IDC_BITRATE));
    Click(window, IDC_DUAL_CHANNEL);
    EXPECT_FALSE(IsEnabled(window, IDC_MID_SIDE));
    TurnToId3Page(window);
    Click(window, IDC_SAVE_TAGS);
    EXPECT_FALSE(IsEnabled(window, IDC_TITLE));
    AcceptAndSave(window);

    constexpr char kPrintModeAndTags[] = R"(
import sys, mutagen.mp3 as mp3
file = mp3.MP3(sys.argv[1])
print(file.info.bitrate_mode == mp3.BitrateMode.VBR, file.tags))";
    EXPECT_EQ(RunPython(kPrintModeAndTags, {path}), "True None\n");
    constexpr uint32_t kDualChannel = 0x80;
    EXPECT_EQ(WalkFrames(ReadBytes(path)).back().header & kModeBits, kDualChannel);

    // A mix-down keeps the variable bit rate, so the list of constant ones stays greyed.
    auto again = Open();
    Click(again, IDC_MONO);
    EXPECT_TRUE(IsEnabled(again, IDC_VBR) && IsChecked(again, IDC_VBR));
    EXPECT_FALSE(IsEnabled(again, IDC_BITRATE));
    SaveScreenshot("encode_page_vbr_mono");
    AcceptAndSave(again);
    EXPECT_EQ(Listen(path).channels, 1);
    EXPECT_EQ(RunPython(kPrintModeAndTags, {path}), "True None\n");
}

// "44100,2,128000" (rate, channels and bit rate) as the bit-rate list shows it.
std::wstring AsListItem(const std::string& format) {
    const std::string rate = format.substr(0, format.find(','));
    const int kilobits = std::stoi(format.substr(format.rfind(',') + 1)) / 1000;
    const std::string thousands = rate.substr(0, rate.size() - 3) + "," + rate.substr(rate.size() - 3);
    return std::to_wstring(kilobits) + L" Kbps, " + std::wstring(thousands.begin(), thousands.end()) + L" Hz";
}

// The page shows the mode that the flags give, whatever its own words say, or mono for a mono source, and the
// format that a save writes, also from a source too slow for a variable bit rate; a change elsewhere on it
// leaves both as they were.
TEST_F(SettingsWindowGui, WhatThePageShowsIsWhatIsWrittenBeforeAndAfterItIsApplied) {
    struct Case {
        int preset;
        int sourceRate;
        int channels;
        BlobChanges changes;
        int shownMode;
        uint32_t modeBits;
        const char* sampleRate;
    };
    std::vector<Case> cases = {
        {1, 44100, 2, {}, IDC_JOINT_STEREO, 0x40, "22050"},
        {3, 44100, 2, {}, IDC_JOINT_STEREO, 0x40, "44100"},
        {8, 44100, 2, {}, IDC_JOINT_STEREO, 0x40, "22050"},
        {9, 44100, 2, {}, IDC_JOINT_STEREO, 0x40, "44100"},
        {10, 44100, 2, {}, IDC_JOINT_STEREO, 0x40, "48000"},
        // As the presets were once stored: joint stereo in the page's words only.
        {3, 44100, 2, {{kFlags, 0x6}}, IDC_STEREO, 0x00, "44100"},
        // 320 kbit/s doesn't exist at 22050 Hz, and is saved at the nearest rate that has it.
        {7, 22050, 2, {{kSampleRate, 22050}}, IDC_JOINT_STEREO, 0x40, "32000"},
        // More channels are saved as the stereo that the page offers, or mono where it is ticked.
        {3, 48000, 6, {}, IDC_JOINT_STEREO, 0x40, "44100"},
        {9, 96000, 6, {}, IDC_JOINT_STEREO, 0x40, "44100"},
        {1, 8000, 6, {{kFlags, 0x47}, {kChannelMode, 3}}, IDC_MONO, 0xC0, "22050"},
        // Without a quality of its own a variable template is saved at a constant bit rate.
        {9, 44100, 2, {{kVbrQuality, 0}}, IDC_JOINT_STEREO, 0x40, "44100"},
        // A template from elsewhere with a format that the encoder lacks is saved at the nearest.
        {0, 44100, 2, {{kBitrate, 100000}}, IDC_JOINT_STEREO, 0x40, "44100"},
        {9, 44100, 2, {{kSampleRate, 96000}}, IDC_JOINT_STEREO, 0x40, "48000"},
        {1, 8000, 2, {{kSampleRate, 12345}}, IDC_JOINT_STEREO, 0x40, "12000"},
    };
    // These save a variable preset at a constant bit rate, which the preset doesn't name.
    for (const int sourceRate : {8000, 11025}) {
        for (const auto& [channels, modeBits] : {std::pair(2, 0x40u), std::pair(1, 0xC0u)}) {
            for (const auto& [preset, sampleRate] :
                 {std::pair(8, "22050"), std::pair(9, "44100"), std::pair(10, "48000")})
                cases.push_back({preset, sourceRate, channels, {}, channels == 1 ? IDC_MONO : IDC_JOINT_STEREO,
                                 modeBits, sampleRate});
        }
    }
    for (const auto& [preset, sourceRate, channels, changes, shownMode, modeBits, sampleRate] : cases) {
        const CaseTrace traced(preset, " from ", sourceRate, " Hz, ", channels, " channels, ", changes.size(),
                               " changes");
        source = ToneSource(sourceRate, channels, sourceRate / 4);
        Configure(preset, changes);
        // The saved format before the page was applied, whether that was constant, and what its list showed.
        std::string before;
        bool constant = false;
        std::wstring shown;
        for (const bool applied : {false, true}) {
            if (applied) {
                auto window = Open();
                EXPECT_TRUE(IsChecked(window, shownMode));
                // The list stands for the bit rate of a constant save only, and the box says which it is.
                EXPECT_EQ(IsEnabled(window, IDC_BITRATE), constant);
                EXPECT_EQ(IsChecked(window, IDC_VBR), !constant);
                if (IsEnabled(window, IDC_BITRATE)) shown = TextOf(window, IDC_BITRATE);
                Click(window, IDC_ORIGINAL);
                AcceptAndSave(window);
            } else {
                Save();
            }
            const std::string format = RunTool({"ffprobe", "-v", "error", "-show_entries",
                                                "stream=sample_rate,channels,bit_rate", "-of", "csv=p=0", path});
            EXPECT_EQ(format.substr(0, format.find(',')), sampleRate);
            EXPECT_EQ(format.substr(format.find(',') + 1, 1), modeBits == 0xC0 ? "1" : "2");
            const Bytes file = ReadBytes(path);
            for (const WalkedFrame& frame : WalkAudioFrames(file)) ASSERT_EQ(frame.header & kModeBits, modeBits);
            if (!applied) {
                before = format;
                constant = std::ranges::search(file, std::string_view("VBRI")).empty();
            }
            // Only a constant bit rate stays the same from one save to the next.
            if (applied && !shown.empty()) {
                EXPECT_EQ(format, before);
                EXPECT_EQ(shown, AsListItem(format.substr(0, format.find('\n'))));
            }
        }
    }
}

// 44100 as "44,100".
std::wstring Thousands(const std::string& number) {
    const std::string grouped = number.substr(0, number.size() - 3) + "," + number.substr(number.size() - 3);
    return {grouped.begin(), grouped.end()};
}

// The quality in the VBRI frame of a file, as mutagen reads it; 0 for a file without one.
int VbriQuality(const Path& file) {
    return std::stoi(RunPython(R"(
import sys, mutagen.mp3._util as util
data = open(sys.argv[1], 'rb').read()
with open(sys.argv[1], 'rb') as file:
    file.seek(max(data.find(b'VBRI'), 0))
    print(util.VBRIHeader(file).quality if b'VBRI' in data else 0))",
                               {file}));
}

// What a host shows of a template before it saves, from the texts and value to the size estimate and the
// page, names the file that the save writes, as ffprobe and mutagen find it; before the page was applied and
// after. The estimate of a constant bit rate is near the file's size, whatever the source's length, and that
// of a variable one is the estimate of the quality that the encoder wrote into the file.
TEST_F(SettingsWindowGui, TheTextsTheValueTheEstimateAndThePageNameTheSavedFile) {
    const struct {
        int preset;
        BlobChanges changes;
        int sourceRate;
        int channels;
        double seconds;
        const char* screenshot = nullptr;
    } cases[] = {
        // Variable, from a source too slow for that.
        {9, {}, 8000, 1, 0.5},
        {8, {}, 11025, 2, 0.99},
        // Variable without a quality, and with qualities that the encoder holds to 1 to 100.
        {9, {{kVbrQuality, 0}}, 44100, 2, 1.99, "encode_page_vbr_without_quality"},
        {9, {{kVbrQuality, -1}}, 44100, 2, 0.99},
        {9, {{kVbrQuality, 101}}, 44100, 2, 0.5},
        {9, {{kVbrQuality, 1000}}, 44100, 2, 20},
        {9, {{kVbrQuality, INT32_MAX}}, 22050, 1, 1.99, "encode_page_vbr_quality_beyond_range"},
        // Bit rates that the encoder lacks.
        {0, {{kBitrate, 100000}}, 44100, 2, 0.5},
        {0, {{kBitrate, 150000}}, 44100, 2, 0.99, "encode_page_foreign_bitrate"},
        {0, {{kBitrate, 500000}}, 44100, 2, 20},
        // Rates of the template's own.
        {10, {}, 44100, 2, 0.5},
        {1, {}, 44100, 2, 0.99},
        // Mono ticked.
        {3, {{kFlags, 0x47}, {kChannelMode, 3}}, 44100, 2, 1.99},
        // A bit rate that only other rates have.
        {7, {{kSampleRate, 22050}}, 44100, 2, 0.5},
        // More channels than the encoder takes.
        {3, {}, 48000, 6, 0.99},
        // A rate that the encoder lacks.
        {9, {{kSampleRate, 12345}}, 44100, 2, 1.99, "encode_page_vbr_foreign_rate"},
        {10, {{kSampleRate, 11025}}, 48000, 6, 0.5},
        // A bit rate that its rate lacks, and none at all.
        {0, {{kSampleRate, 8000}, {kBitrate, 320000}}, 44100, 2, 0.99},
        {0, {{kBitrate, 0}}, 22050, 1, 20, "encode_page_mono_source"},
        // A few samples, which the encoder's flush pads by a frame more than they fill.
        {0, {}, 44100, 2, 0.0005},
        {1, {}, 22050, 1, 0.0272109},
        // Variable at the rates with lower bit rates.
        {10, {{kSampleRate, 22050}}, 44100, 1, 0.5},
        {8, {}, 44100, 2, 1.99},
    };
    const auto texts = QueryFor<ITemplateText>(&plugin);
    constexpr char kProbe[] = R"(
import subprocess, sys, mutagen.mp3 as mp3
print(subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'stream=sample_rate,channels,bit_rate', '-of',
                      'csv=p=0', sys.argv[1]], capture_output=True, text=True, check=True).stdout.strip(),
      mp3.MP3(sys.argv[1]).info.bitrate_mode == mp3.BitrateMode.VBR))";
    const auto estimateFor = [&](const EncodeTemplate& encodeTemplate) {
        EXPECT_EQ(plugin.SetTemplate(&encodeTemplate), S_OK);
        int64_t estimate = -1;
        EXPECT_EQ(saver.CreateWriter(path, source.Get())->EstimateFileSize(&estimate), S_OK);
        return estimate;
    };
    for (const auto& [preset, changes, sourceRate, channels, seconds, screenshot] : cases) {
        const CaseTrace traced(preset, " from ", seconds, " s at ", sourceRate, " Hz, ", channels, " channels, ",
                               changes.size(), " changes");
        source = ToneSource(sourceRate, channels, static_cast<int>(seconds * sourceRate));
        Configure(preset, changes);
        const Template configured = CurrentTemplate();
        configured->format->format = host::PcmFormat(sourceRate, channels);
        ASSERT_EQ(plugin.SetTemplate(configured.get()), S_OK);

        std::string probed;
        for (const bool applied : {false, true}) {
            std::wstring shownItem, shownQuality;
            std::vector<std::wstring> listItems;
            bool shownVariable = false;
            if (applied) {
                auto window = Open();
                shownItem = TextOf(window, IDC_BITRATE);
                for (LRESULT index = 0, count = Send(window, IDC_BITRATE, CB_GETCOUNT); index < count; ++index) {
                    wchar_t item[64] = {};
                    Send(window, IDC_BITRATE, CB_GETLBTEXT, index, item);
                    listItems.push_back(item);
                }
                shownVariable = IsChecked(window, IDC_VBR);
                shownQuality = TextOf(window, IDC_VBR_QUALITY_TEXT);
                // Greyed or not, the text says where the slider stands.
                EXPECT_EQ(shownQuality, std::to_wstring(Send(window, IDC_VBR_QUALITY, TBM_GETPOS)));
                if (screenshot) SaveScreenshot(screenshot);
                Click(window, IDOK);
                ASSERT_TRUE(window.Result());
            }
            const Template current = CurrentTemplate();
            wchar_t summary[64] = {}, bitrateText[64] = {};
            int64_t value = -1, estimate = -1;
            ASSERT_EQ(texts->GetTemplateText(current.get(), summary, std::size(summary), 3), S_OK);
            ASSERT_EQ(texts->GetTemplateText(current.get(), bitrateText, std::size(bitrateText), 4), S_OK);
            ASSERT_EQ(texts->GetTemplateValue(current.get(), &value, sizeof value, 3), S_OK);
            const ComPtr<IFileWriter> writer = saver.CreateWriter(path, source.Get());
            ASSERT_EQ(writer->EstimateFileSize(&estimate), S_OK);
            ASSERT_TRUE(SUCCEEDED(writer->Write(nullptr)));

            // Such as "44100,2,128000 False".
            const std::string found = RunPython(kProbe, {path});
            const std::string rate = found.substr(0, found.find(','));
            const int savedChannels = std::stoi(found.substr(rate.size() + 1));
            const int bitrate = std::stoi(found.substr(found.rfind(',') + 1));
            const bool variable = found.ends_with("True\n");
            const std::wstring channelWord = savedChannels == 1 ? L"Mono" : L"Stereo";
            const std::wstring kilobits = std::to_wstring(bitrate / 1000) + L" Kbps";
            EXPECT_EQ(summary, (variable ? L"VBR" : kilobits) + L", " + Thousands(rate) + L" Hz, " + channelWord);
            EXPECT_EQ(bitrateText, variable ? L"VBR" : kilobits);
            EXPECT_EQ(value, variable ? 0 : bitrate);

            const Bytes file = ReadBytes(path);
            const std::vector<WalkedFrame> frames = WalkFrames(file);
            const size_t frameBytes = frames.back().offset + frames.back().length - frames.front().offset;
            const auto size = static_cast<double>(file.size());
            // What a second of the file's frames is expected to take, beside its tags and the estimate's room.
            const double frameSeconds = frames.size() * (std::stoi(rate) >= 32000 ? 1152.0 : 576.0) / std::stoi(rate);
            const double estimatedBitrate = (estimate - (file.size() - frameBytes)) / 1.05 * 8 / frameSeconds;
            const int quality = VbriQuality(path);
            if (variable) {
                // A variable bit rate stays below the highest that MPEG has at its rate, 320 or 160 kbit/s.
                EXPECT_TRUE(estimatedBitrate > 0 && estimatedBitrate <= (std::stoi(rate) >= 32000 ? 320000 : 160000))
                    << estimatedBitrate;
                EXPECT_TRUE(quality >= 1 && quality <= 100) << quality;
                Template same = CurrentTemplate();
                Field(*same, kVbrQuality) = quality;
                EXPECT_EQ(estimateFor(*same), estimate) << quality;
                ASSERT_EQ(plugin.SetTemplate(current.get()), S_OK);
            } else {
                EXPECT_EQ(quality, 0);
                EXPECT_GE(estimate, size);
                EXPECT_NEAR(estimate, size, size / 4);
            }
            if (applied) {
                EXPECT_EQ(shownVariable, variable);
                // A greyed list stands at the file's rate and at about the bit rate that the estimate counts.
                if (variable) {
                    EXPECT_TRUE(shownItem.ends_with(L", " + Thousands(rate) + L" Hz")) << shownItem;
                    // The size counts whole bytes, and so tells the bit rate up to a few bits a second.
                    const double shownDistance = std::abs(std::stoi(shownItem) * 1000 - estimatedBitrate) - 16;
                    for (const std::wstring& item : listItems) {
                        if (item.ends_with(L", " + Thousands(rate) + L" Hz")) {
                            EXPECT_LE(shownDistance, std::abs(std::stoi(item) * 1000 - estimatedBitrate)) << item;
                        }
                    }
                    EXPECT_EQ(shownQuality, std::to_wstring(quality));
                } else {
                    EXPECT_EQ(shownItem, AsListItem(found.substr(0, found.find(' '))));
                }
                // Applying the page changes nothing of the file.
                EXPECT_EQ(found, probed);
            }
            probed = found;
        }
    }
}

TEST_F(SettingsWindowGui, CancelAppliesNoPage) {
    const int outstanding = saver.GetSite().Outstanding();
    auto window = Open();
    Click(window, IDC_PRIVATE);
    TurnToId3Page(window);
    PressKey(window, VK_ESCAPE);
    EXPECT_FALSE(window.Result());
    EXPECT_EQ(saver.GetSite().Outstanding(), outstanding);
    EXPECT_EQ(Field(*CurrentTemplate(), kPrivate), 0);
}

// Holds pages itself, in a window that is never shown.
class Pages : public SaveTest {
protected:
    static ComPtr<IPropertyPage> PageOf(IWriterPlugin& owner, int index) {
        ComPtr<IPropertyPage> page;
        host::Check(owner.GetPropertyPage(index, page.GetAddressOf()), L"page");
        return page;
    }

    ComPtr<IPropertyPage> Activate(int index, IWriterPlugin& owner) {
        const ComPtr<IPropertyPage> page = PageOf(owner, index);
        IUnknown* object = &owner;
        EXPECT_EQ(page->SetPageSite(pageSite.Get()), S_OK);
        EXPECT_EQ(page->SetObjects(1, &object), S_OK);
        EXPECT_EQ(page->Activate(window, &area, FALSE), S_OK);
        return page;
    }
    ComPtr<IPropertyPage> Activate(int index) { return Activate(index, plugin); }

    void ChangeTemplate(const std::function<void(EncodeTemplate&)>& change) {
        const Template changed = CurrentTemplate();
        change(*changed);
        ASSERT_EQ(plugin.SetTemplate(changed.get()), S_OK);
    }

    // As the button would tell it; BM_CLICK needs the display's focus.
    void Toggle(int id) {
        const HWND button = FindControl(window, id);
        Send(window, id, BM_SETCHECK, !Send(window, id, BM_GETCHECK));
        SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }

    const UniqueWindow ownedWindow = MakeWindow();
    const HWND window = ownedWindow.Get();
    const RECT area = {0, 0, 500, 500};
    const ComPtr<host::PageSite> pageSite = MakeComObject<host::PageSite>();
};

TEST_F(Pages, RefuseCallsOutOfTurn) {
    ComPtr<IPropertyPage> page;
    EXPECT_EQ(plugin.GetPropertyPage(2, page.GetAddressOf()), E_NOINTERFACE);
    page = PageOf(plugin, kEncodePage);
    IUnknown* notThePlugin = pageSite.Get();
    for (const HRESULT refusal :
         {page->SetPageSite(nullptr), page->Activate(window, &area, FALSE), page->Apply(), page->Show(SW_SHOW),
          page->Move(&area), page->Deactivate(), page->SetObjects(0, nullptr), page->SetObjects(2, &notThePlugin)})
        EXPECT_EQ(refusal, E_UNEXPECTED);
    EXPECT_EQ(page->SetObjects(1, &notThePlugin), E_NOINTERFACE);

    EXPECT_EQ(Activate(kEncodePage).Get(), page.Get());
    EXPECT_EQ(page->Activate(window, &area, FALSE), E_UNEXPECTED);
    EXPECT_EQ(page->Show(SW_MINIMIZE), E_INVALIDARG);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(plugin.IsDirty(), S_FALSE);
}

TEST_F(Pages, GiveEverythingBackWhenReleasedWhileActive) {
    const int outstanding = saver.GetSite().Outstanding();
    for (const int index : {kEncodePage, kId3Page, kEncodePage}) {
        Activate(index);
        EXPECT_EQ(saver.GetSite().Outstanding(), outstanding);
        EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
        pageSite->AddRef();
        EXPECT_EQ(pageSite->Release(), 1u);
    }

    // A page may be the last to let go of the plug-in object.
    const auto site = MakeComObject<host::Site>();
    ComPtr<IPropertyPage> survivor = PageOf(host::Saver(library, site).Plugin(), kId3Page);
    survivor.Reset();
    EXPECT_EQ(site->Outstanding(), 0);
}

// A mono source is saved mono whatever mode the template holds, and the greyed buttons say so; applying the
// page leaves the template's own mode for a stereo source.
TEST_F(Pages, AMonoSourceShowsMonoAndKeepsTheTemplatesMode) {
    ChangeTemplate([](EncodeTemplate& changed) { changed.format->format = host::PcmFormat(44100, 1); });
    const int32_t flags = Field(*CurrentTemplate(), kFlags), mode = Field(*CurrentTemplate(), kChannelMode);
    const auto page = Activate(kEncodePage);
    EXPECT_TRUE(IsChecked(window, IDC_MONO));
    EXPECT_FALSE(IsChecked(window, IDC_JOINT_STEREO) || IsChecked(window, IDC_STEREO));
    Toggle(IDC_PRIVATE);
    Toggle(IDC_VBR);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Field(*CurrentTemplate(), kFlags), flags);
    EXPECT_EQ(Field(*CurrentTemplate(), kChannelMode), mode);
}

TEST_F(Pages, OfferWhatSuitsTheSource) {
    const ComPtr<IHostSettingsPage> page = QueryFor<IHostSettingsPage>(Activate(kEncodePage).Get());
    const auto showFor = [&](int sampleRate, int channels) {
        ChangeTemplate(
            [&](EncodeTemplate& changed) { changed.format->format = host::PcmFormat(sampleRate, channels); });
        ASSERT_EQ(page->Refresh(), S_OK);
    };
    const auto find = [&](const wchar_t* item) { return Send(window, IDC_BITRATE, CB_FINDSTRINGEXACT, -1, item); };

    showFor(22050, 2);
    EXPECT_EQ(TextOf(window, IDC_BITRATE), L"128 Kbps, 44,100 Hz");
    EXPECT_EQ(find(L"64 Kbps, 22,050 Hz") + 1, find(L"64 Kbps, 44,100 Hz"));
    EXPECT_TRUE(IsEnabled(window, IDC_VBR) && IsEnabled(window, IDC_MONO));
    showFor(8000, 1);
    EXPECT_FALSE(IsEnabled(window, IDC_VBR) || IsEnabled(window, IDC_MONO) || IsEnabled(window, IDC_MID_SIDE));
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    // Such a source is encoded at a constant bit rate whatever the template says.
    ChangeTemplate([](EncodeTemplate& changed) { Field(changed, kVbrOn) = 1; });
    ASSERT_EQ(page->Refresh(), S_OK);
    EXPECT_FALSE(IsChecked(window, IDC_VBR));
    EXPECT_TRUE(IsEnabled(window, IDC_BITRATE));

    // A bit rate that isn't offered shows the nearest below it, at which it is saved.
    ChangeTemplate([](EncodeTemplate& changed) { Field(changed, kVbrOn) = 0, Field(changed, kBitrate) = 100000; });
    showFor(44100, 2);
    EXPECT_EQ(TextOf(window, IDC_BITRATE), L"96 Kbps, 44,100 Hz");
}

// A host applies every page at OK, each of them with a copy taken before any was applied.
TEST_F(Pages, EachPageAppliesOnlyItsOwnFields) {
    const auto encodePage = Activate(kEncodePage), id3Page = Activate(kId3Page);
    Toggle(IDC_PRIVATE);
    Type(window, IDC_TITLE, L"Kept");
    for (const auto& page : {id3Page, encodePage}) ASSERT_EQ(page->Apply(), S_OK);

    const Template applied = CurrentTemplate();
    EXPECT_EQ(Field(*applied, kPrivate), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&Field(*applied, kTitle)), "Kept");
}

TEST_F(Pages, SlidersAndAnEmptySelectionAreReadBack) {
    Configure(0, {{kVbrQuality, 0}});
    const auto page = Activate(kEncodePage);
    Toggle(IDC_VBR);
    EXPECT_EQ(TextOf(window, IDC_VBR_QUALITY_TEXT), L"50");
    // The greyed list follows what the quality is expected to average.
    EXPECT_EQ(TextOf(window, IDC_BITRATE), L"128 Kbps, 44,100 Hz");
    ASSERT_EQ(page->Apply(), S_OK);

    Send(window, IDC_BITRATE, CB_SETCURSEL, -1);
    Send(window, IDC_VBR_QUALITY, WM_KEYDOWN, VK_END);
    Send(window, IDC_EFFORT, WM_KEYDOWN, VK_END);
    EXPECT_EQ(TextOf(window, IDC_VBR_QUALITY_TEXT), L"100");
    EXPECT_EQ(TextOf(window, IDC_BITRATE), L"256 Kbps, 44,100 Hz");
    EXPECT_EQ(TextOf(window, IDC_EFFORT_TEXT), L"Highest quality");
    ASSERT_EQ(page->Deactivate(), S_OK);
    ASSERT_EQ(page->Apply(), S_OK);

    const Template applied = CurrentTemplate();
    const BlobChanges expected = {{kBitrate, 128000}, {kSampleRate, 44100}, {kQuality, 10},
                                  {kVbrOn, 1},        {kVbrQuality, 100},   {kFlags, 0x1C6}};
    for (const auto& [field, value] : expected) EXPECT_EQ(Field(*applied, field), value) << field;
}

TEST_F(Pages, Id3PageGrowsAShortBlobAndKeepsALongComment) {
    constexpr uint32_t kSettingsOnly = kId3Record, kWholeBlob = 2166, kComment = kId3Record + 1033,
                       kGenre = kId3Record + 2057;
    const auto comment = [](const EncodeTemplate& stored) {
        return static_cast<char*>(stored.format->settings) + kComment;
    };
    const auto typeAndApply = [&] {
        const auto page = Activate(kId3Page);
        EXPECT_EQ(TextOf(window, IDC_GENRE), L"");
        Type(window, IDC_YEAR, L"1");
        ASSERT_EQ(page->Apply(), S_OK);
    };

    ChangeTemplate([](EncodeTemplate& changed) { changed.format->settingsSize = kSettingsOnly; });
    typeAndApply();
    ASSERT_EQ(CurrentTemplate()->format->settingsSize, kWholeBlob);
    EXPECT_EQ(Field(*CurrentTemplate(), kWriteTags), 1);
    EXPECT_EQ(Field(*CurrentTemplate(), kBitrate), 128000);
    // No genre, rather than "Blues", which is 0.
    EXPECT_EQ(static_cast<uint8_t*>(CurrentTemplate()->format->settings)[kGenre], 255);

    const std::string longComment(1000, 'c');
    ChangeTemplate([&](EncodeTemplate& changed) { longComment.copy(comment(changed), longComment.size()); });
    typeAndApply();
    EXPECT_EQ(comment(*CurrentTemplate()), longComment);
}

class Id3Boxes : public Pages {
protected:
    // Typed until each box is full, the texts reach the template whole, in a character set of one byte a
    // character or of two.
    void FillEveryBox(wchar_t character, size_t perByte) {
        const auto page = Activate(kId3Page);
        // The bytes that the record's field keeps, and the characters that the box has always taken.
        const struct {
            int id;
            size_t bytes, characters;
        } boxes[] = {{IDC_TITLE, 254, 255}, {IDC_YEAR, 4, 4}, {IDC_COPYRIGHT, 254, 128}};
        for (const auto& [id, bytes, characters] : boxes) {
            Type(window, id, std::wstring(300, character));
            EXPECT_EQ(TextOf(window, id).size(), std::min(bytes / perByte, characters)) << id;
        }
        ASSERT_EQ(page->Apply(), S_OK);
        const char* record = static_cast<const char*>(CurrentTemplate()->format->settings) + kId3Record;
        const auto stored = [&](int offset) {
            wchar_t wide[256] = {};
            MultiByteToWideChar(CP_ACP, 0, record + offset, -1, wide, std::size(wide));
            return std::wstring(wide);
        };
        EXPECT_EQ(stored(8), TextOf(window, IDC_TITLE));
        EXPECT_EQ(stored(1028), TextOf(window, IDC_YEAR));
        EXPECT_EQ(stored(518), TextOf(window, IDC_COPYRIGHT));
    }
};
using JapaneseId3Boxes = Id3Boxes;

TEST_F(Id3Boxes, TakeNoMoreThanTheirFieldsKeep) { FillEveryBox(L'x', 1); }

TEST_F(JapaneseId3Boxes, TakeNoMoreThanTheirFieldsKeep) { FillEveryBox(L'\u65E5', 2); }

TEST_F(Pages, LanguageFileReplacesWhatItHolds) {
    const host::PluginLibrary copy(InstallTranslatedPlugin(folder.Get()));
    const UniqueModule unloadAtTheEnd(copy.Module());
    const auto site = MakeComObject<host::Site>();
    site->SetOption(HOST_OPTION_LANGUAGE, kGerman);
    const host::Saver german(copy, site);

    const auto describe = [](const ComPtr<IPropertyPage>& page) {
        PROPPAGEINFO info = {};
        EXPECT_EQ(page->GetPageInfo(&info), S_OK);
        const TaskText title(info.pszTitle), helpFile(info.pszHelpFile);
        return std::pair<std::wstring, LONG>(title.Get(), info.size.cx);
    };
    const auto encodePage = Activate(kEncodePage, german.Plugin()), id3Page = Activate(kId3Page, german.Plugin());
    EXPECT_EQ(TextOf(window, IDC_EFFORT_TEXT), L"Am schnellsten");
    EXPECT_EQ(TextOf(window, IDC_TITLE_LABEL), L"&Titel:");
    const auto [encodeTitle, encodeWidth] = describe(encodePage);
    EXPECT_EQ(encodeTitle, L"Encode Settings");
    EXPECT_EQ(describe(id3Page), std::pair(std::wstring(L"ID3-Einstellungen"), LONG{MulDiv(encodeWidth, 100, 260)}));
}

std::wstring g_openedAddress;

HINSTANCE WINAPI RecordAddress(HWND, const wchar_t*, const wchar_t* address, const wchar_t*, const wchar_t*, int) {
    g_openedAddress = address;
    return reinterpret_cast<HINSTANCE>(42);
}

constexpr wchar_t kAboutTitle[] = L"About Vantrel MP3 Audio File Format Plug-In";

TEST(PluginAboutGui, OpensFromBothObjectsAndItsLinkOpensTheWebPage) {
    host::RegisterLinkControl();
    const host::PluginLibrary library;
    const ImportHook hook(library.Module(), "ShellExecuteW", RecordAddress);
    const std::function<int()> openers[] = {
        [&] { return library.Create<IWriterPlugin>()->ShowAbout(nullptr); },
        [&] { return QueryFor<IPluginInfo>(library.Create<IReaderPlugin>().Get())->ShowAbout(nullptr); }};
    for (const auto& open : openers) {
        ModalWindow sheet(kAboutTitle, open);
        EXPECT_EQ(TextOf(sheet, IDC_ABOUT_USER_TEXT),
                  library.Path().native() + L"\r\nBuilt using the ISO/MPEG Layer-3 Encoder Library V3.100.0");
        SaveScreenshot("plugin_about");
        Send(sheet, IDC_ABOUT_LINK, WM_LBUTTONUP);
        EXPECT_EQ(std::exchange(g_openedAddress, {}), L"" KELMP3_WEB_ADDRESS);
        Click(sheet, IDOK);
        EXPECT_EQ(sheet.Result(), S_OK);
    }
}

// Runs the command line, and answers its window with a button.
ToolResult RunHostAndAnswer(const std::vector<Word>& arguments, const wchar_t* title, int button) {
    auto result = std::async(std::launch::async, RunHost, arguments);
    WaitUntil([&] { return IsWindowVisible(FindWindowW(nullptr, title)); }, "the host's window");
    PostMessageW(FindWindowW(nullptr, title), WM_COMMAND, button, 0);
    return result.get();
}

TEST(CommandLineGui, OpensTheAboutBoxAndSavesOnlyAfterOk) {
    EXPECT_EQ(RunHostAndAnswer({"about"}, kAboutTitle, IDOK).exitCode, 0);

    const TempFolder folder;
    // In 24 bits, which the WAV file and then the host hand over in the extensible record.
    RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", "-c:a", "pcm_s24le", folder / "in.wav"});
    for (const int button : {IDCANCEL, IDOK}) {
        const ToolResult result = RunHostAndAnswer({"encode", folder / "in.wav", folder / "out.mp3", "--settings"},
                                                   host::kSettingsWindowTitle, button);
        EXPECT_EQ(result.exitCode == 0, button == IDOK) << result.errors;
        EXPECT_EQ(std::filesystem::exists(folder / "out.mp3"), button == IDOK);
    }
    EXPECT_EQ(BigEndianAt(ReadBytes(folder / "out.mp3"), 0, 3), uint32_t{'I' << 16 | 'D' << 8 | '3'});
}

}  // namespace
