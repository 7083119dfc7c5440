/*
 * Runs a plug-in's resources through a ResourceModule, with and without a language file beside the
 * plug-in, and checks which of the two supplies a text, menu, dialog or raw block. SetLanguage
 * makes the switch, so what is fetched before it comes from the plug-in. The language also reaches
 * the shared g_supportResources, which the fixture sets back after each test. The last test leaves
 * the language file out and checks the module's scratch memory.
 */
#include "foundation/resources.h"

#include <gtest/gtest.h>

#include "foundation/format.h"
#include "foundation/menus.h"
#include "resources/foundation_ids.h"
#include "resources/plugin_ids.h"
#include "tests/language/language_ids.h"
#include "tests/support/language_file.h"

namespace {

using UniqueResourceModule = UniqueResource<ResourceModule*, ResourceModule::Destroy>;
using UniqueMenu = UniqueResource<HMENU, DestroyMenu>;

// A copy of the plug-in with a language file beside it.
class LanguageFile : public testing::Test {
protected:
    void SetUp() override {
        // The plug-in is loaded from the temporary folder, so that the module finds the language
        // file next to it.
        plugin_.Reset(LoadLibraryW(test::InstallTranslatedPlugin(folder_.Get()).c_str()));
        ASSERT_TRUE(plugin_);
        ASSERT_EQ(ResourceModule::Create(module_.Put(), plugin_.Get(), 0, 0), S_OK);
    }
    // module_ goes away with the fixture, but g_supportResources lives on and would carry the
    // language into the next test.
    void TearDown() override { g_supportResources->SetLanguage(0); }

    // Members are destroyed from the last to the first: the module, then the library, then the
    // folder. A folder can't be removed while a library in it is loaded.
    test::TempFolder folder_;
    UniqueModule plugin_;
    UniqueResourceModule module_;
};
using LanguageFileGui = LanguageFile;

// The items' texts, with "-" for a separator and a popup's items in brackets.
std::wstring Describe(HMENU menu) {
    std::wstring description;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[100];
        description += i ? L"|" : L"";
        // GetMenuStringW returns 0 for a separator, which has no text.
        description += GetMenuStringW(menu, i, text, 100, MF_BYPOSITION) ? text : L"-";
        if (const HMENU popup = GetSubMenu(menu, i)) description += L"[" + Describe(popup) + L"]";
    }
    return description;
}

TEST_F(LanguageFile, OverridesTextsWhileTheLanguageIsNotEnglish) {
    wchar_t text[32];
    module_->ReadString(IDS_MESSAGE_CAPTION, text, 32);
    EXPECT_STREQ(text, L"MP3 Plug-In");

    ASSERT_TRUE(module_->SetLanguage(test::kGerman));
    EXPECT_EQ(g_supportResources->GetLanguage(), test::kGerman);
    EXPECT_STREQ(module_->GetString(IDS_MESSAGE_CAPTION), L"MP3-Zusatzmodul");
    // A text that doesn't fit is cut, and the result counts the characters written: 4 leaves room
    // for 3.
    EXPECT_EQ(module_->ReadString(IDS_MESSAGE_CAPTION, text, 4), 3);
    EXPECT_STREQ(text, L"MP3");
    EXPECT_STREQ(module_->GetString(IDS_TEST_MARKED), L"Öffnen");
    // This compares pointers: nothing is left once the mark is gone, and the shared empty string
    // stands for that.
    EXPECT_EQ(module_->GetString(IDS_TEST_ONLY_MARK), g_emptyString);
    EXPECT_STREQ(module_->GetStringNoTabs(IDS_TEST_TABS), L"Ende\bAlt+F4");

    // English of any region means the plug-in's own texts. The first text below hasn't been
    // fetched before, so it comes in English.
    module_->SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK));
    EXPECT_STREQ(module_->GetString(IDS_MINUS_INFINITY), L"-Inf.");
    EXPECT_STREQ(module_->GetString(IDS_MESSAGE_CAPTION), L"MP3-Zusatzmodul") << "a cached text keeps its language";
}

TEST_F(LanguageFile, WhatItLacksComesFromTheModule) {
    module_->SetLanguage(test::kGerman);
    EXPECT_STREQ(module_->GetString(IDS_MINUS_INFINITY), L"-Unendl.");
    EXPECT_STREQ(module_->GetString(IDS_VALUE_ERROR), L"Err.") << "an empty entry of a block that it has";
    EXPECT_STREQ(module_->GetString(IDS_FREE_SPACE_UNKNOWN), L"-- Megabytes") << "a block that it lacks";
    // Neither file has this text; the caller gets the shared empty string, not null.
    EXPECT_EQ(module_->GetString(29000), g_emptyString);
}

// The code passes the arguments of the original text; a translation that would read others gives way to it.
TEST_F(LanguageFile, ATranslationIsFormattedOnlyWithTheArgumentsOfTheOriginal) {
    module_->SetLanguage(test::kGerman);
    const auto format = [this](UINT id, auto... arguments) {
        wchar_t text[200];
        FormatText(text, module_->GetString(id), arguments...);
        return std::wstring(text);
    };
    // In this result and the next, what looks like a conversion comes out as plain text and takes
    // no argument: "Stereo" is passed here but never printed.
    EXPECT_EQ(format(IDS_CBR_SUMMARY, 128, 44100, L"Stereo"), L"128 kBit/s, 44,100 Hz [%Lf]$, %s");
    EXPECT_EQ(format(IDS_BITRATE_CHOICE, 128, 44100), L"128 kBit/s, $hhd Hz");
    EXPECT_EQ(format(IDS_AUDIO_FORMAT, 44100, 16, L"Stereo"), L"44,100 Hz, 16 Bit, Stereo");
    // "Kbps", where the lines above have "kBit/s", shows the original text taking over.
    EXPECT_EQ(format(IDS_KBPS, 128), L"128 Kbps");
    EXPECT_EQ(format(IDS_ABOUT_ENCODER, 3, 100, 0), L"Erstellt mit der ISO/MPEG-Layer-3-Kodierbibliothek V3.100.0");
}

TEST_F(LanguageFile, NoneOfItsCodeRuns) {
    module_->SetLanguage(test::kGerman);
    // Without this check the next one could pass simply because no language file was loaded.
    ASSERT_NE(module_->GetResourceInstance(), plugin_.Get());
    EXPECT_EQ(GetEnvironmentVariableW(L"LANGUAGE_FILE_RAN", nullptr, 0), 0u);
}

TEST_F(LanguageFile, RawResourcesComeFromWhicheverFileHoldsThem) {
    EXPECT_EQ(module_->LocateResource(IDR_TEST_DATA, RT_RCDATA), nullptr);
    module_->SetLanguage(test::kGerman);

    int index = -1;
    const ResourceName types[] = {RT_BITMAP, RT_RCDATA};
    // The types are tried in order, and index receives the position of the one that matched: 0
    // would be RT_BITMAP, 1 is RT_RCDATA.
    const HRSRC translated = module_->LocateResourceOfTypes(IDR_TEST_DATA, types, &index);
    EXPECT_EQ(index, 1);
    // Resource data carries no terminator, so the string is built with the size.
    EXPECT_EQ(std::string(static_cast<const char*>(module_->LoadResourceBlock(translated)),
                          module_->ResourceSize(translated)),
              "Daten");

    // Windows stores string resources in blocks of 16, numbered from 1, so a text's block is its
    // identifier divided by 16, plus 1.
    constexpr int kUntranslatedBlock = IDS_FREE_SPACE / 16 + 1;
    DWORD size = 0;
    const void* own = module_->GetResourceData(kUntranslatedBlock, RT_STRING, &size);
    EXPECT_GT(size, 0u);
    // Equal addresses show that the block is loaded from the plug-in although a language file is
    // active.
    EXPECT_EQ(module_->LoadResourceBlock(module_->LocateResource(kUntranslatedBlock, RT_STRING)), own);
    EXPECT_EQ(module_->GetModuleForResource(kUntranslatedBlock, RT_STRING), plugin_.Get());

    wchar_t languages[6];
    // The result is the full length, 7, although only 5 characters and the terminator fit.
    // ReadString, by contrast, returns what it wrote.
    EXPECT_EQ(module_->ListVersionLanguages(VS_VERSION_INFO, languages, 6), 7);
    EXPECT_STREQ(languages, L"DEU,F");
}

TEST_F(LanguageFileGui, GivesDialogsAndAccelerators) {
    // A lambda without captures converts to the plain function pointer that Windows needs.
    const DLGPROC procedure = [](HWND, UINT, WPARAM, LPARAM) WINAPI -> INT_PTR { return FALSE; };
    SIZE size = {};
    EXPECT_FALSE(module_->MeasureDialog(IDD_TEST_DIALOG, procedure, 0, &size));

    module_->SetLanguage(test::kGerman);
    ASSERT_TRUE(module_->MeasureDialog(IDD_TEST_DIALOG, procedure, 0, &size));
    EXPECT_GT(size.cx, size.cy);

    // Room for a third key lets the count of 2 show that there are no more.
    ACCEL keys[3];
    ASSERT_EQ(CopyAcceleratorTableW(module_->GetAccelerators(IDR_TEST_ACCELERATORS), keys, 3), 2);
    EXPECT_EQ(keys[1].fVirt, FVIRTKEY | FALT);
    EXPECT_EQ(keys[1].key, VK_F4);
    EXPECT_EQ(keys[1].cmd, ID_TEST_EXIT);
}

TEST_F(LanguageFileGui, MenusLoseTheirMarksAndStayTidy) {
    module_->SetLanguage(test::kGerman);
    const UniqueMenu menu(module_->BuildMenu(IDR_TEST_MENU));
    FormatMenuItems(menu.Get());
    EXPECT_EQ(Describe(menu.Get()), L"Datei[Öffnen|44,100 Hz, 100% sicher|-|Zuletzt[Leer]|-|Ende]");

    int position = 0;
    // For an item that opens a popup, the popup itself is returned, while the position is the
    // item's place in the menu above it.
    EXPECT_EQ(FindMenuItem(menu.Get(), ID_TEST_RECENT, &position), GetSubMenu(GetSubMenu(menu.Get(), 0), 3));
    EXPECT_EQ(position, 3);

    const UINT ids[] = {ID_TEST_RATE, ID_TEST_RECENT, ID_TEST_EXIT, 0};
    // A count of 2 takes the first two identifiers; -1 reads up to the closing 0 and so removes
    // the exit item too. Separators that would end up side by side or last are dropped.
    EXPECT_EQ(Describe(UniqueMenu(module_->BuildMenuWithout(IDR_TEST_MENU, ids, 2, true)).Get()),
              L"Datei[Öffnen|-|Ende]");
    EXPECT_EQ(Describe(UniqueMenu(module_->BuildMenuWithout(IDR_TEST_MENU, ids, -1, true)).Get()), L"Datei[Öffnen]");
}

TEST(Resources, ScratchPiecesStayInsideTheRing) {
    UniqueResourceModule module;
    ASSERT_EQ(ResourceModule::Create(module.Put(), GetModuleHandleW(nullptr), 0, 100), S_OK);
    // A piece takes its length plus one for the terminator, so 999 moves the next piece on by
    // 1000. Once the ring starts over, earlier pieces are overwritten, so a pointer is good only
    // for a short while.
    wchar_t* first = module->GetScratch(999);
    EXPECT_EQ(module->GetScratch(99), first + 1000);
    EXPECT_EQ(module->GetScratch(0), first) << "less than the low-water mark was left";
    EXPECT_EQ(module->GetScratch(2046), first) << "the piece wouldn't have fitted";
    EXPECT_EQ(module->GetScratch(2048), nullptr);

    EXPECT_STREQ(module->AnsiToWideScratch(module->WideToAnsiScratch(L"Grüße")), L"Grüße");
    // A text too long for the ring gives an empty string, not null, so the result can be used
    // without a check.
    EXPECT_STREQ(module->WideToAnsiScratch(std::wstring(5000, L'x').c_str()), "");
}

}  // namespace
