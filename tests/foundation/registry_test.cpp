/*
 * Exercises the registry helpers, the settings store and the registration of COM servers, and
 * checks many writes by reading the values straight from the hives. The fixtures hold a private
 * registry for the length of a test; Settings adds an open store, which its tests pass to static
 * functions. Within a test the steps build on each other: values are written, read, deleted and
 * asked for again.
 */
#include "foundation/registry.h"

#include <gtest/gtest.h>

#include "foundation/com_server.h"
#include "foundation/metrics_store.h"
#include "host/plugin_library.h"
#include "sdk/iid.h"
#include "sdk/status_codes.h"
#include "tests/support/language_file.h"
#include "tests/support/private_registry.h"

namespace {

// The two high bytes, 0x07 and 0x0B, become the "7.11" of the product key; the low bytes don't
// appear in it.
constexpr uint32_t kVersion = 0x070B0102;
const std::wstring kProductKey = L"Software\\Vantrel Media Software\\Editor\\7.11\\";

std::wstring TextAt(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t text[MAX_PATH];
    DWORD size = sizeof text;
    // RegGetValueW returns 0 on success, so the first branch is the failure. A value of another
    // type than REG_SZ also counts as missing.
    return RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) ? L"(missing)" : text;
}

DWORD NumberAt(HKEY root, const std::wstring& path, const wchar_t* name) {
    // A missing value leaves the 0 in place, so an expected number should differ from 0 to prove
    // anything.
    DWORD number = 0;
    DWORD size = sizeof number;
    RegGetValueW(root, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &number, &size);
    return number;
}

class Registry : public testing::Test {
    test::PrivateRegistry registry_;
};

// Members of a derived class are destroyed before those of its base, so the store is closed while
// the private registry still exists.
class Settings : public Registry {
protected:
    void SetUp() override {
        ASSERT_EQ(MetricsStore::Open(owner_.Put(), L"Editor", kVersion, nullptr), S_OK);
        store_ = owner_.Get();
    }

    const std::wstring path_ = kProductKey + L"Metrics";
    UniqueMetricsStore owner_;
    // Borrowed from owner_, which closes the store; a test must not close it through this pointer.
    MetricsStore* store_ = nullptr;
};

TEST_F(Registry, TreesAreDeletedWhole) {
    for (const wchar_t* path : {L"Top\\a\\b\\c", L"Top\\a\\d", L"Top\\longest", L"Top\\z", L"Other"})
        ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, path, KEY_WRITE));
    DWORD longest = 0;
    // "a" counts once although two paths run through it, giving a, longest and z. The reported
    // length includes the terminator: 7 + 1 = 8.
    EXPECT_EQ(CountSubkeys(HKEY_CURRENT_USER, L"Top", &longest), 3);
    EXPECT_EQ(longest, 8u);
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, L"Top"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, L"Top"), ERROR_FILE_NOT_FOUND);
    // An empty path would name the hive itself, so it has to be refused; "Other" being left shows
    // that nothing beyond "Top" went.
    EXPECT_NE(DeleteKeyTree(HKEY_CURRENT_USER, L""), ERROR_SUCCESS);
    EXPECT_EQ(CountSubkeys(HKEY_CURRENT_USER, L"Other", nullptr), 0);
}

TEST_F(Registry, SharedAndLanguageSettings) {
    EXPECT_EQ(ReadSharedLocale(), 0u);
    EXPECT_EQ(WriteSharedLocale(1), S_OK);
    EXPECT_EQ(ReadSharedLocale(), 1u);

    LANGID language = 0;
    EXPECT_FALSE(ReadUiLanguageId(L"Editor", kVersion, &language));
    // The identifier is stored as given, but reading replaces the sublanguage: 0x0807 is language
    // 7 with sublanguage 2, and 0x0407 is the same language with sublanguage 1.
    EXPECT_TRUE(WriteUiLanguageId(L"Editor", kVersion, 0x0807));
    EXPECT_EQ(NumberAt(HKEY_LOCAL_MACHINE, kProductKey + L"Lang", L"ULangID"), 0x0807u);
    EXPECT_TRUE(ReadUiLanguageId(L"Editor", kVersion, &language));
    EXPECT_EQ(language, 0x0407);
}

TEST_F(Registry, AValueOfAnotherTypeOrSizeCountsAsMissing) {
    const UniqueRegKey key = CreateRegistryKey(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", KEY_ALL_ACCESS);
    // The two readers want different types. As text, "0" is invisible to AreFileExtensionsHidden,
    // which falls back to true, while ReadRegistryInt converts it; as a DWORD it is the other way
    // round and the default 9 comes back.
    WriteRegistryText(key.Get(), L"HideFileExt", L"0");
    EXPECT_TRUE(AreFileExtensionsHidden());
    EXPECT_EQ(ReadRegistryInt(key.Get(), L"HideFileExt", 9), 0u);
    WriteRegistryDword(key.Get(), L"HideFileExt", 0);
    EXPECT_FALSE(AreFileExtensionsHidden());
    EXPECT_EQ(ReadRegistryInt(key.Get(), L"HideFileExt", 9), 9u);

    wchar_t text[4];
    WriteRegistryText(key.Get(), L"Text", L"four");
    // "four" needs 5 characters with its terminator. It isn't cut to fit: the default takes its
    // place, and that one is cut to 3 characters.
    EXPECT_EQ(ReadRegistryText(key.Get(), L"Text", text, L"default"), 3);
    EXPECT_STREQ(text, L"def");
}

TEST_F(Settings, TheSignOfAnIdChoosesTheHive) {
    // The hive follows the sign and the value name uses the absolute number, so 5 and -5 share the
    // name "5" without clashing. Texts get an "S" before the number.
    EXPECT_EQ(MetricsStore::WriteDword(store_, 5, 50), S_OK);
    EXPECT_EQ(MetricsStore::WriteDword(store_, -5, 60), S_OK);
    EXPECT_EQ(MetricsStore::WriteString(store_, -7, L"machine"), S_OK);
    EXPECT_EQ(NumberAt(HKEY_CURRENT_USER, path_, L"5"), 50u);
    EXPECT_EQ(NumberAt(HKEY_LOCAL_MACHINE, path_, L"5"), 60u);
    EXPECT_EQ(TextAt(HKEY_LOCAL_MACHINE, path_, L"S7"), L"machine");

    EXPECT_EQ(MetricsStore::ReadDword(store_, -5), 60u);
    // The stored 50 is cut to the upper limit 20. Equal limits switch the clamping off, so the
    // next call returns 50; the last argument, 15, is used only when the value is missing.
    EXPECT_EQ(MetricsStore::ReadDwordClamped(store_, 5, 10, 20, 15), 20u);
    EXPECT_EQ(MetricsStore::ReadDwordClamped(store_, 5, 10, 10, 15), 50u);
    EXPECT_EQ(MetricsStore::CheckValue(store_, 7, REG_SZ), S_FALSE);
    EXPECT_EQ(MetricsStore::CheckValue(store_, -7, REG_SZ), S_OK);
    EXPECT_EQ(MetricsStore::DeleteValue(store_, 5, REG_DWORD), S_OK);
    EXPECT_EQ(MetricsStore::DeleteValue(store_, 5, REG_DWORD), E_FAIL);
    EXPECT_EQ(MetricsStore::ReadDwordClamped(store_, 5, 10, 20, 15), 15u);
}

TEST_F(Settings, BinaryValuesFitOrAreNotRead) {
    ASSERT_EQ(MetricsStore::WriteBinary(store_, 1, "abcd", 4), S_OK);
    std::string buffer = "######";
    DWORD read = 0;
    // A buffer that is too small stays untouched and the needed size is reported, so a caller can
    // allocate and ask again.
    EXPECT_EQ(MetricsStore::ReadBinaryChecked(store_, 1, buffer.data(), 3, &read), E_BUFFER_TOO_SMALL);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(buffer, "######");
    // With 5 bytes of room for 4 bytes of data, the spare byte is set to zero and the sixth stays
    // as it was.
    EXPECT_EQ(MetricsStore::ReadBinaryChecked(store_, 1, buffer.data(), 5, &read), S_OK);
    EXPECT_EQ(buffer, std::string("abcd\0#", 6));
    // Unlike the checked form, this one clears the 3 bytes that it was given and returns 0; the
    // "d" behind them survives.
    EXPECT_EQ(MetricsStore::ReadBinary(store_, 1, buffer.data(), 3), 0u);
    EXPECT_EQ(buffer, std::string("\0\0\0d\0#", 6));
    EXPECT_EQ(MetricsStore::ReadBinaryChecked(store_, 2, buffer.data(), 5, &read), S_FALSE);
    EXPECT_EQ(MetricsStore::ReadBinaryChecked(nullptr, 1, buffer.data(), 5, &read), E_ITEM_NOT_FOUND);
}

TEST_F(Settings, TextsFallBackToTheirDefault) {
    wchar_t text[8];
    MetricsStore::WriteString(store_, 1, L"");
    // The last argument decides whether an empty stored text counts as a value or gives way to the
    // default.
    EXPECT_EQ(MetricsStore::ReadString(store_, 1, text, 8, L"usual", true), 0);
    EXPECT_EQ(MetricsStore::ReadString(store_, 1, text, 8, L"usual", false), 5);
    MetricsStore::WriteString(store_, 1, L"seven 7");
    EXPECT_EQ(MetricsStore::ReadString(store_, 1, text, 8, L"usual", true), 7);
    // "seven 7" fills 8 characters exactly, terminator included. With room for 4 the default is
    // used and cut, not the stored text.
    EXPECT_EQ(MetricsStore::ReadString(store_, 1, text, 4, L"usual", true), 3);
    EXPECT_STREQ(text, L"usu");

    // The count of 6 includes the literal's own terminator, which closes the list. Reading returns
    // 5, leaving that last one out.
    MetricsStore::WriteMultiString(store_, 1, L"a\0bc\0", 6);
    EXPECT_EQ(MetricsStore::ReadMultiString(store_, 1, text, 8, nullptr, false), 5);
    EXPECT_STREQ(text + 2, L"bc");
}

TEST_F(Settings, TheDefaultStoreStandsInOnceItIsSet) {
    // The constant stands for whatever g_defaultMetricsStore points to. While that is null,
    // writing fails and reading returns the default.
    EXPECT_EQ(MetricsStore::WriteDword(kDefaultMetricsStore, 1, 2), E_FAIL);
    EXPECT_TRUE(MetricsStore::ReadBool(kDefaultMetricsStore, 1, true));
    g_defaultMetricsStore = store_;
    EXPECT_EQ(MetricsStore::WriteNamedDword(kDefaultMetricsStore, L"Zoom", 2), S_OK);
    EXPECT_EQ(MetricsStore::WriteString(kDefaultMetricsStore, 1, L"x"), E_FAIL);
    // The global doesn't own the store, so it is reset before the fixture closes it. Reading
    // through store_ then proves where the value went.
    g_defaultMetricsStore = nullptr;
    EXPECT_EQ(MetricsStore::ReadNamedDword(store_, L"Zoom", 9), 2u);
}

TEST_F(Settings, SubStoresLieBelowTheirProductAndGoAlone) {
    MetricsStore* sub = nullptr;
    ASSERT_EQ(MetricsStore::OpenSubStore(&sub, store_, L"Windows"), S_OK);
    MetricsStore::WriteDword(sub, 1, 11);
    MetricsStore::WriteDword(store_, 1, 22);
    EXPECT_EQ(NumberAt(HKEY_CURRENT_USER, path_ + L"\\Windows", L"1"), 11u);
    // This call both closes and deletes, so sub is a plain pointer without an owner and must not
    // be used afterwards.
    EXPECT_EQ(MetricsStore::CloseAndDelete(sub), S_OK);
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        EXPECT_EQ(CountSubkeys(root, path_.c_str(), nullptr), 0);

    // A registry key name can't exceed 255 characters, so this name can match nothing; the
    // product's own values have to survive it.
    MetricsStore::DeleteProductSubKeys(L"Editor", kVersion, std::wstring(300, L'x').c_str());
    EXPECT_EQ(NumberAt(HKEY_CURRENT_USER, path_, L"1"), 22u);
    MetricsStore::DeleteProductKeys(L"Editor", kVersion);
    EXPECT_EQ(CountSubkeys(HKEY_CURRENT_USER, path_.c_str(), nullptr), -1);
}

TEST_F(Registry, AServiceKeepsAllItsSettingsInTheMachineHive) {
    UniqueMetricsStore service, sub;
    ASSERT_EQ(MetricsStore::OpenService(service.Put(), L"Render", kVersion, nullptr), S_OK);
    // A positive identifier would go to the user's hive in an ordinary store; a service's store
    // sends it to the machine hive.
    MetricsStore::WriteDword(service.Get(), 1, 3);
    EXPECT_EQ(NumberAt(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Render\\7.11\\Metrics", L"1"), 3u);
    EXPECT_EQ(MetricsStore::OpenSubStore(sub.Put(), service.Get(), L"x"), E_FAIL);
}

TEST_F(Registry, AnInProcessServerIsRegisteredAndRemoved) {
    const std::wstring path = L"CLSID\\{145D078B-8A70-46A8-ACF1-00AA006BA2BA}";
    // The parent key is made beforehand and outlives the removal, so the final count of 0 means
    // that only the class's own key went.
    ASSERT_TRUE(CreateRegistryKey(HKEY_CLASSES_ROOT, L"CLSID", KEY_WRITE));
    ASSERT_EQ(RegisterInprocServer(nullptr, CLSID_Mp3FileFormat, L"Name", true), S_OK);
    EXPECT_EQ(TextAt(HKEY_CLASSES_ROOT, path, nullptr), L"Name");
    // A null module stands for the running program, hence the name of the test executable.
    EXPECT_TRUE(TextAt(HKEY_CLASSES_ROOT, path + L"\\InProcServer32", nullptr).ends_with(L"\\foundation_tests.exe"));
    EXPECT_EQ(TextAt(HKEY_CLASSES_ROOT, path + L"\\InProcServer32", L"ThreadingModel"), L"Both");
    EXPECT_EQ(RegisterInprocServer(nullptr, CLSID_Mp3FileFormat, nullptr, false), S_OK);
    EXPECT_EQ(CountSubkeys(HKEY_CLASSES_ROOT, L"CLSID", nullptr), 0);
}

TEST(ComServer, OnlyASelfRegisteringDllIsAskedToRegister) {
    EXPECT_EQ(IsSelfRegistering(test::LanguageFilePath().c_str()), S_OK);
    // E_NOTIMPL tells a library that offers no registration from a file that can't be loaded,
    // which gives E_FAIL.
    EXPECT_EQ(RegisterServerDll((host::ProgramFolder() / L"kelmp3.dll").c_str(), false), E_NOTIMPL);
    EXPECT_EQ(RegisterServerDll((host::ProgramFolder() / L"missing.dll").c_str(), false), E_FAIL);
}

TEST(ComServer, LoadingPassesOnTheServersAnswerAndRestoresTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path plugin = host::ProgramFolder() / L"kelmp3.dll";
    void* object = nullptr;
    // No class has the null identifier, so this answer has to come from the loaded server itself;
    // a file that can't be loaded gives E_FAIL instead.
    EXPECT_EQ(LoadServerAndCreate(plugin.c_str(), CLSID_NULL, nullptr, IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(LoadServerAndCreate(L"C:\\missing.dll", CLSID_NULL, nullptr, IID_IUnknown, &object), E_FAIL);
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(ComServer, GuidTextsRoundTrip) {
    GUID guid = {};
    // Two digits are missing at the end, and a partial match isn't enough. The accepted form has
    // no braces, and FormatGuid writes the same form in lower case.
    EXPECT_EQ(ParseGuid(L"145D078B-8A70-46A8-ACF1-00AA006BA2", &guid), E_FAIL);
    ASSERT_EQ(ParseGuid(L"145D078B-8A70-46A8-ACF1-00AA006BA2BA", &guid), S_OK);
    EXPECT_TRUE(guid == CLSID_Mp3FileFormat);
    wchar_t text[40];
    FormatGuid(guid, text, 40);
    EXPECT_STREQ(text, L"145d078b-8a70-46a8-acf1-00aa006ba2ba");
}

}  // namespace
