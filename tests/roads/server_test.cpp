/*
 * Checks the plug-in library from outside: its export and import tables, its class factory, and
 * the registry keys that its registration exports write and remove. Each registry test opens a
 * PrivateRegistry before its first registration call, then plants and reads keys under
 * HKEY_LOCAL_MACHINE with the helpers. Refusals come from replacement functions that an ImportHook
 * puts into the library's module, so the test's own registry calls still go through.
 */
#include <gtest/gtest.h>

#include "host/plugin_library.h"
#include "sdk/reader_plugin.h"
#include "sdk/writer_plugin.h"
#include "tests/support/import_hook.h"
#include "tests/support/private_registry.h"
#include "tests/support/tools.h"

#include <map>
#include <regex>
#include <set>

namespace {

const std::wstring kFormatsKey = L"Software\\Vantrel Media Software\\File Formats 2";
const std::wstring kOurKey = kFormatsKey + L"\\{145D078B-8A70-46A8-ACF1-00AA006BA2BA}";

bool KeyExists(const std::wstring& path) {
    UniqueRegKey key;
    return RegOpenKeyW(HKEY_LOCAL_MACHINE, path.c_str(), key.Put()) == ERROR_SUCCESS;
}

// Creates the key and any missing parents, so one call plants a whole branch. A failed assertion
// here leaves only this helper, and the test goes on.
void SetValue(const std::wstring& path, const wchar_t* name) {
    const DWORD one = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, REG_DWORD, &one, sizeof one), ERROR_SUCCESS);
}

// Numbers come as "#" and their decimal text.
std::map<std::wstring, std::wstring> ValuesOf(const std::wstring& path) {
    UniqueRegKey key;
    RegOpenKeyW(HKEY_LOCAL_MACHINE, path.c_str(), key.Put());
    std::map<std::wstring, std::wstring> values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[64];
        wchar_t data[MAX_PATH];
        // RegEnumValueW overwrites both sizes with the lengths it found, so they are set again for
        // each value. The name's size counts characters, the data's counts bytes.
        DWORD nameSize = std::size(name), dataSize = sizeof data, type = 0;
        if (RegEnumValueW(key.Get(), index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize))
            return values;
        // The number lies in the first two 16-bit units, low half first: 11199 and 1023 give 1023
        // * 65536 + 11199 = 67054527. The "#" keeps a number apart from a string with the same
        // digits.
        values[name] = type == REG_DWORD ? L"#" + std::to_wstring(MAKELONG(data[0], data[1])) : data;
    }
}

std::set<std::string> Matches(const std::string& text, const char* pattern) {
    const std::regex expression(pattern);
    return {std::sregex_token_iterator(text.begin(), text.end(), expression, 1), std::sregex_token_iterator()};
}

LSTATUS WINAPI RefuseWrite(HKEY, const wchar_t*, DWORD, DWORD, const BYTE*, DWORD) { return ERROR_ACCESS_DENIED; }

// Gives way in the end, so that a removal that keeps trying fails the test and doesn't hang it.
LSTATUS WINAPI RefuseToDeleteLockedKey(HKEY parent, const wchar_t* name) {
    static int refusals = 0;
    // Only the locked key raises the count: attempts 1 to 99 are refused and the 100th deletes it.
    // The count is never reset within a run.
    return name == std::wstring_view(L"locked") && ++refusals < 100 ? ERROR_ACCESS_DENIED : RegDeleteKeyW(parent, name);
}

TEST(Server, TheDllIsSelfContainedAndHasFivePlainExports) {
    const std::string headers = test::RunTool({"i686-w64-mingw32-objdump", "-p", host::PluginLibrary().Path()});
    EXPECT_EQ(Matches(headers, R"(\t\[ *\d+\] (\S+)\n)"),
              (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllInitClasses", "DllRegisterServer",
                                     "DllUnregisterServer"}));
    // A set drops repeats, so two entries mean that both flags are there.
    EXPECT_EQ(Matches(headers, R"(\t(DYNAMIC_BASE|NX_COMPAT)\n)").size(), 2u);
    const std::regex shipsWithWindows(
        "(advapi32|comctl32|gdi32|kernel32|msvcrt|ole32|shell32|shlwapi|user32|version|wininet|winmm)\\.dll",
        std::regex::icase);
    for (const std::string& name : Matches(headers, R"(DLL Name: (\S+))"))
        EXPECT_TRUE(std::regex_match(name, shipsWithWindows)) << name;
}

TEST(Server, TheFactoryServesOnlyItsOwnClassAndInterfaces) {
    const host::PluginLibrary library;
    void* object = nullptr;
    EXPECT_EQ(library.GetClassObject(CLSID_Mp3FileFormat, IID_IStream, &object), E_NOINTERFACE);

    CLSID foreign = CLSID_Mp3FileFormat;
    foreign.Data4[7] ^= 1;
    // GetClassObject hands out a factory even for the foreign class, whose ID differs in one bit.
    // The refusal comes from CreateInstance.
    for (const auto& [classId, iid] : {std::pair(foreign, IID_IReaderPlugin), {CLSID_Mp3FileFormat, IID_IUnknown}}) {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(library.GetClassObject(classId, IID_PPV_ARGS(factory.GetAddressOf())), S_OK);
        // Not null beforehand, so that the check below sees CreateInstance clear it.
        object = factory.Get();
        EXPECT_EQ(factory->CreateInstance(nullptr, iid, &object), E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(library.Create<IReaderPlugin>().Reset(), 0u) << "the caller's reference is the only one";
    EXPECT_EQ(library.Create<IWriterPlugin>().Reset(), 0u);
    EXPECT_EQ(library.Call("DllCanUnloadNow"), S_FALSE);
}

TEST(Server, RegisteringAgainLeavesOneCleanKeyAndUnregisteringRemovesOnlyOurs) {
    const host::PluginLibrary library;
    const test::PrivateRegistry registry;
    EXPECT_EQ(library.Call("DllUnregisterServer"), S_OK);
    ASSERT_EQ(library.Call("DllRegisterServer"), S_OK);
    // Two values that registering doesn't write. The comparison of the whole map fails if either
    // outlives the second registration.
    SetValue(kOurKey, L"BetaBuild");
    SetValue(kOurKey, L"PreloadModules");
    ASSERT_EQ(library.Call("DllRegisterServer"), S_OK);
    EXPECT_EQ(ValuesOf(kOurKey), (std::map<std::wstring, std::wstring>{{L"", L"Vantrel MP3 File Format"},
                                                                       {L"Path", library.Path()},
                                                                       {L"Flags", L"#0"},
                                                                       {L"Access", L"#304"},
                                                                       {L"StreamType", L"#1"},
                                                                       {L"AppLevel", L"#67054527"}}));

    const std::wstring otherKey = kFormatsKey + L"\\other";
    // RegDeleteKeyW refuses a key that has subkeys, so unregistering has to remove "deep" before
    // "a", and both before our key.
    for (const std::wstring& path : {kOurKey + L"\\a\\deep", kOurKey + L"\\b", otherKey}) SetValue(path, L"value");
    EXPECT_EQ(library.Call("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(KeyExists(kOurKey));
    // Succeeds only if the first removal spared the neighbour. With it gone, the next call finds
    // our key missing, still succeeds, and takes the empty parent away.
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, otherKey.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(library.Call("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(KeyExists(kFormatsKey));
}

TEST(Server, RegisteringPassesOnTheRegistrysRefusal) {
    const host::PluginLibrary library;
    const test::PrivateRegistry registry;
    // Declared last and so destroyed first, while the library whose module it changes still
    // exists.
    const test::ImportHook hook(library.Module(), "RegSetValueExW", RefuseWrite);
    EXPECT_EQ(library.Call("DllRegisterServer"), E_ACCESSDENIED);
}

TEST(Server, UnregisteringGoesOnPastASubkeyThatCannotBeRemoved) {
    const host::PluginLibrary library;
    const test::PrivateRegistry registry;
    // Names on both sides of the locked one show that the removal neither stops at it nor depends
    // on the direction of the walk.
    for (const wchar_t* name : {L"\\a", L"\\locked", L"\\z"}) SetValue(kOurKey + name, L"value");
    const test::ImportHook hook(library.Module(), "RegDeleteKeyW", RefuseToDeleteLockedKey);
    EXPECT_EQ(library.Call("DllUnregisterServer"), S_OK);
    EXPECT_TRUE(KeyExists(kOurKey + L"\\locked"));
    EXPECT_FALSE(KeyExists(kOurKey + L"\\a"));
    EXPECT_FALSE(KeyExists(kOurKey + L"\\z"));
}

}  // namespace
