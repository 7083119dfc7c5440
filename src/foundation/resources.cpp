#include "foundation/resources.h"

#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/text_edit.h"

#include <memory>

const wchar_t g_emptyString[] = L"";
SharedResources g_resourceStrings;
SharedResources g_supportResources;

namespace {

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN);

constexpr int kDefaultScratchChars = 8192;
constexpr int kMinScratchChars = 2048;
constexpr size_t kScratchLowWater = 1024;

constexpr int kMaxStringChars = 1024;
constexpr UINT kStringsPerBlock = 16;

// A block of the cache is the string's id, then its text.
wchar_t* TextOfBlock(void* block) { return reinterpret_cast<wchar_t*>(static_cast<UINT*>(block) + 1); }

int CompareStringIds(void*, const void* key, const void* element) {
    const UINT a = *static_cast<const UINT*>(key);
    const UINT b = *static_cast<const UINT*>(element);
    return (a > b) - (a < b);
}

// Each entry of a string block is a length and that many characters.
std::wstring_view FindInStringBlock(std::span<const uint8_t> block, UINT entry) {
    std::wstring_view rest(reinterpret_cast<const wchar_t*>(block.data()), block.size() / sizeof(wchar_t));
    while (!rest.empty() && rest.front() < rest.size()) {
        if (entry-- == 0) return rest.substr(1, rest.front());
        rest.remove_prefix(1 + rest.front());
    }
    return {};
}

void QueryLanguageAbbrev(LANGID language, wchar_t* buffer, int capacity) {
    wchar_t abbrev[16];
    const bool known = GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, abbrev, 16);
    StrCopyN(buffer, known ? abbrev : L"", capacity);
}

struct LanguageList {
    TextWriter text;
    int fullLength = 0;
};

BOOL CALLBACK AppendLanguageAbbrev(HMODULE, const wchar_t*, const wchar_t*, WORD language, LONG_PTR context) {
    auto& list = *reinterpret_cast<LanguageList*>(context);
    wchar_t abbrev[8];
    QueryLanguageAbbrev(language, abbrev, std::size(abbrev));
    const wchar_t* separator = list.fullLength > 0 ? L"," : L"";
    list.text.Append(separator).Append(abbrev);
    list.fullLength += StrLen(separator) + StrLen(abbrev);
    return TRUE;
}

}  // namespace

HRESULT ResourceModule::Create(ResourceModule** out, HMODULE module, LANGID language, int scratchChars) {
    *out = nullptr;
    std::unique_ptr<ResourceModule> created(new (std::nothrow) ResourceModule);
    const int ringChars = scratchChars == 0 ? kDefaultScratchChars : std::max(scratchChars, kMinScratchChars);
    if (!created || !created->scratch_.Resize(ringChars)) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(DynArray::Create(created->stringCache_.Put(), sizeof(void*), 0, 0, DA_ANYTHREAD | DA_OWNEDBLOCKS));
    created->languageId_ = language;
    created->ownModule_ = module;
    created->languageFile_ = LoadLanguageFile(module);
    created->languageModule_ = created->languageFile_.Get();
    *out = created.release();
    return S_OK;
}

HRESULT ResourceModule::Destroy(ResourceModule* module) {
    delete module;
    return S_OK;
}

ResourceModule& ResourceModule::Missing() {
    static ResourceModule missing;
    return missing;
}

bool ResourceModule::SetLanguage(LANGID language) {
    if (!Exists() || !g_supportResources) return false;
    if (language == 0) language = kEnglish;
    for (ResourceModule* module : {this, &*g_supportResources}) {
        module->languageId_ = language;
        module->useLanguageModule_ = !IsEnglishLanguage(language);
    }
    return true;
}

bool ResourceModule::SetLanguageModule(HMODULE languageModule) {
    if (!Exists() || !g_supportResources) return false;
    if (languageModule) languageModule_ = g_supportResources->languageModule_ = languageModule;
    return true;
}

bool ResourceModule::GetLanguageAbbrev(wchar_t* buffer, int capacity) const {
    StrCopyN(buffer, L"", capacity);
    if (Exists()) QueryLanguageAbbrev(languageId_, buffer, capacity);
    return Exists();
}

int ResourceModule::ListVersionLanguages(ResourceName id, wchar_t* dst, int capacity) const {
    LanguageList list = {TextWriter(dst, capacity)};
    if (UsesLanguageFile()) {
        EnumResourceLanguagesW(languageModule_, RT_VERSION, id.value, AppendLanguageAbbrev,
                               reinterpret_cast<LONG_PTR>(&list));
    }
    return list.fullLength;
}

int ResourceModule::ReadString(UINT id, wchar_t* buffer, int capacity) const {
    TextWriter out(buffer, capacity);
    if (!Exists() || capacity <= 0 || id > UINT16_MAX) return 0;
    const int block = id / kStringsPerBlock + 1;
    std::wstring_view text = FindInStringBlock(LoadTranslation(block, RT_STRING), id % kStringsPerBlock);
    // A translator's text is formatted with the arguments that the code passes for the original, so one
    // that would read others (a number for a text, one too many) must not stand in for it.
    if (!text.empty() &&
        !ReadsNoOtherArguments(text, FindInStringBlock(LoadOriginal(block, RT_STRING), id % kStringsPerBlock)))
        text = {};
    if (text.empty()) {
        LoadStringW(ownModule_, id, buffer, capacity);
    } else {
        out.Append(text);
    }
    StripPrefix(buffer, capacity, kTextMark, StrLen(kTextMark) + 1);
    return StrLen(buffer);
}

wchar_t* ResourceModule::FetchString(UINT id) {
    if (!Exists()) return nullptr;
    int index = stringCache_->BinarySearch(&id, 0, DynArray::kEnd, CompareStringIds);
    if (index >= 0) return TextOfBlock(stringCache_->PointerAt(index));

    struct {
        UINT id;
        wchar_t text[kMaxStringChars];
    } block = {id, {}};
    const int length = ReadString(id, block.text, kMaxStringChars);
    if (length == 0) return nullptr;
    index = stringCache_->FindInsertPos(&id, 0, DynArray::kEnd, CompareStringIds);
    if (FAILED(stringCache_->AddCopy(&block, sizeof id + (length + 1) * sizeof(wchar_t), index, &index)))
        return nullptr;
    return TextOfBlock(stringCache_->PointerAt(index));
}

const wchar_t* ResourceModule::GetString(UINT id) {
    const std::lock_guard lock(lock_);
    const wchar_t* text = FetchString(id);
    return text ? text : g_emptyString;
}

const wchar_t* ResourceModule::GetStringNoTabs(UINT id) {
    const std::lock_guard lock(lock_);
    wchar_t* text = FetchString(id);
    if (!text) return g_emptyString;
    ReplaceChar(text, L'\t', L'\b');
    return text;
}

wchar_t* ResourceModule::GetScratch(int chars) {
    // Pieces stay aligned to four bytes.
    const size_t room = (static_cast<size_t>(chars) + 2) & ~size_t{1};
    if (chars < 0 || room > scratch_.size()) return nullptr;
    const std::lock_guard lock(lock_);
    if (scratchOffset_ + std::max(room, kScratchLowWater) > scratch_.size()) scratchOffset_ = 0;
    wchar_t* piece = &scratch_[scratchOffset_];
    scratchOffset_ += room;
    piece[0] = L'\0';
    return piece;
}

const wchar_t* ResourceModule::TextOrEmpty(const wchar_t* text) const { return Exists() ? text : g_emptyString; }

const char* ResourceModule::WideToAnsiScratch(const wchar_t* text) {
    const int chars = 2 * StrLen(text) + 2;
    auto* piece = reinterpret_cast<char*>(GetScratch(chars));
    return piece && WideToAnsi(piece, text, chars * sizeof(wchar_t)) > 0 ? piece : "";
}

const wchar_t* ResourceModule::AnsiToWideScratch(const char* text) {
    const int length = lstrlenA(text);
    wchar_t* piece = GetScratch(length);
    if (!piece) return g_emptyString;
    AnsiToWide(piece, text, length + 1);
    return piece;
}

UniqueModule LoadLanguageFile(HMODULE module) {
    wchar_t path[MAX_PATH];
    GetModulePath(module, path, MAX_PATH);
    if (path[0] == L'\0') return {};
    ChangeExtension(path, MAX_PATH, L"LNG");
    return UniqueModule(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

bool IsJapaneseLanguage(const ResourceModule* module) { return module && module->GetLanguage() == kJapanese; }

int JoinNameParts(const ResourceModule* module, const wchar_t* first, const wchar_t* second, wchar_t* dst,
                  int capacity) {
    if (IsJapaneseLanguage(module)) std::swap(first, second);
    return TextWriter(dst, capacity).Append(first).Append(second).Length();
}

int StripPrefix(wchar_t* buffer, int capacity, const wchar_t* prefix, int keepFrom) {
    const int prefixLength = StrLen(prefix);
    if (capacity <= 0 || CompareLeadingChars(buffer, prefix, prefixLength) != 0) return 0;
    StrCopyN(buffer, buffer + std::clamp(keepFrom, 1, StrLen(buffer) + 1) - 1, capacity);
    return prefixLength;
}
