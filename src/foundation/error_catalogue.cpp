#include "foundation/error_catalogue.h"

#include "foundation/resources.h"
#include "sdk/status_codes.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

struct OperationRow {
    UINT_PTR operation;
    UINT_PTR text;
};

// A status that only hosts raise, and that therefore has no name here.
constexpr HRESULT Host(uint32_t status) { return static_cast<HRESULT>(status); }

// The texts are in resources/error_strings.rc.
// clang-format off
constexpr StatusMessageRow g_statusMessages[] = {
    {E_FAIL, 48000}, {E_UNEXPECTED, 48001}, {E_INVALIDARG, 48002}, {E_POINTER, 48003}, {E_NOTIMPL, 48004},
    {E_OUTOFMEMORY, 48005}, {E_HANDLE, 48006}, {E_NOINTERFACE, 48007}, {REGDB_E_CLASSNOTREG, 48008},
    {Host(0x8004E000), 48009}, {Host(0x0004E005), 48010}, {Host(0x8004E001), 48011}, {E_DISK_FULL, 48012},
    {Host(0x8004E003), 48013}, {Host(0x8004E004), 48014}, {E_BUSY, 48015}, {E_CANCELLED, 48016}, {E_FILE_CREATE, 48017},
    {E_FILE_EXISTS, 48018}, {E_FILE_OPEN, 48019}, {E_SHARING_VIOLATION, 48020}, {Host(0x8004E05B), 48021},
    {E_FILE_WRITE, 48022}, {E_FILE_READ, 48023}, {E_FILE_CORRUPT, 48024}, {E_BAD_FILE_NAME, 48025},
    {E_UNSUPPORTED_VERSION, 48026}, {Host(0x8004E165), 48027}, {E_RESOURCE_MISSING, 48028}, {Host(0x8004E00F), 48029},
    {Host(0x8004E010), 48030}, {E_CODEC_OPEN, 48031}, {E_CODEC_CONVERT, 48032}, {Host(0x8004E015), 48033},
    {Host(0x80040037), 48034}, {Host(0x80040964), 48035}, {E_INVALID_DEVICE, 48036}, {Host(0x800404E0), 48037},
    {Host(0x8004E0A0), 48038}, {E_UNSUPPORTED_FORMAT, 48039}, {E_EXCEPTION_OCCURRED, 48040}, {Host(0x8004E0A1), 48041},
    {E_NO_RIFF_HEADER, 48042}, {E_NO_LIST_HEADER, 48043}, {E_ZERO_CHUNK_SIZE, 48044}, {E_BAD_CHUNK_SIZE, 48045},
    {Host(0x80030070), 48046}, {Host(0x80030005), 48047}, {Host(0x80030103), 48048}, {Host(0x80030009), 48049},
    {Host(0x8003001D), 48050}, {Host(0x8004E084), 48051}, {Host(0x0004E009), 48052}, {Host(0x0004E003), 48054},
    {Host(0x8004E02E), 48055}, {Host(0x8004E02F), 48056}, {Host(0x8004E030), 48057}, {Host(0x8004E031), 48058},
    {Host(0x8004E0A2), 48059}, {Host(0x8004E051), 48060}, {Host(0x8004E0A3), 48061}, {Host(0x8004E01F), 48062},
    {Host(0x8004E0A5), 48066}, {Host(0x8004E0AF), 48437}, {Host(0x8004E019), 48067}, {E_CODEC_FAILED, 48068},
    {Host(0x8004E0A6), 48069}, {Host(0x0004E000), 48070}, {Host(0x0004E006), 48071}, {E_ITEM_NOT_FOUND, 48072},
    {Host(0x8004E01A), 48073}, {Host(0x8004E01B), 48074}, {Host(0x8004E01D), 48075}, {Host(0x8004E023), 48076},
    {Host(0x8004E050), 48077}, {Host(0x8004E025), 48078}, {E_TOO_MANY_FILES, 48079}, {Host(0x8004E028), 48080},
    {Host(0x8004E0A8), 48081}, {Host(0x8004E054), 48082}, {Host(0x0004E007), 48083}, {Host(0x0004E008), 48084},
    {Host(0x8004E035), 48085}, {Host(0x8004E036), 48086}, {Host(0x8004E037), 48087}, {E_STREAM_READ, 48088},
    {Host(0x8004E039), 48089}, {Host(0x8004E033), 48090}, {Host(0x8004E03A), 48091}, {Host(0x8004E0C5), 48108},
    {Host(0x0004E00B), 48092}, {Host(0x0004E00C), 48093}, {Host(0x0004E00E), 48094}, {Host(0x8004E03B), 48095},
    {Host(0x8004E03D), 48096}, {Host(0x8004E03E), 48097}, {Host(0x0004E010), 48098}, {Host(0x8004E163), 48099},
    {Host(0x0004E015), 48100}, {Host(0x8004E0AB), 48102}, {Host(0x8004E0B4), 48440}, {Host(0x8004E142), 48103},
    {Host(0x8004E047), 48104}, {Host(0xC00D0BC2), 48443}, {Host(0xC00D0BC4), 48444}, {Host(0xC00D0BCF), 48445},
    {Host(0xC00D002B), 48446}, {Host(0xC00D0BC6), 48447}, {Host(0x8004E020), 48105}, {Host(0x8004E162), 48106},
    {Host(0x8004E164), 48101}, {Host(0x8004E034), 48107}, {Host(0x8004E109), 48109}, {Host(0x8004E045), 48567},
    {Host(0x8004E089), 48435}, {Host(0x0004E018), 49037}, {Host(0x8004E05C), 49049}, {E_PROJECT_INFO_INVALID, 49050},
    {Host(0x8004E05E), 49051}, {Host(0x8004E05F), 49053},
};

constexpr OperationRow g_operationMessages[] = {
    {0, 48110}, {1, 48111}, {2, 48112}, {3, 48113}, {5, 48114}, {6, 48115}, {7, 48116}, {8, 48117}, {9, 48118},
    {10, 48119}, {11, 48120}, {12, 48121}, {14, 48123}, {15, 48124}, {16, 48125}, {17, 48126}, {18, 48127}, {19, 48128},
    {20, 48129}, {22, 48130}, {21, 48131}, {23, 48132}, {24, 48133}, {25, 48134}, {27, 48135}, {28, 48136}, {29, 48137},
    {30, 48138}, {26, 48139}, {4, 48140}, {31, 48141}, {32, 48142}, {33, 48143}, {34, 48144}, {35, 48145}, {36, 48146},
    {37, 48147}, {38, 48148}, {39, 48149}, {40, 48150}, {41, 48151}, {43, 48153}, {44, 48154}, {45, 48439}, {46, 48559},
    {47, 49036}, {48, 49038}, {50, 49052},
};
// clang-format on
static_assert(g_operationMessages[0].operation == kCurrentOperation);

constexpr size_t kMaxRegisteredTables = 32;
std::span<const StatusMessageRow> g_registeredTables[kMaxRegisteredTables];
size_t g_registeredTableCount = 0;

const wchar_t* ResolveText(UINT_PTR text) {
    if (text == 0) return nullptr;
    return IS_INTRESOURCE(text) ? g_supportResources->GetString(text) : reinterpret_cast<const wchar_t*>(text);
}

const StatusMessageRow* FindRow(std::span<const StatusMessageRow> table, HRESULT status) {
    const auto row = std::ranges::find(table, status, &StatusMessageRow::status);
    return row != table.end() ? &*row : nullptr;
}

}  // namespace

const wchar_t* StatusMessage(HRESULT status) {
    for (const auto table : std::span(g_registeredTables, g_registeredTableCount)) {
        if (const StatusMessageRow* row = FindRow(table, status)) return ResolveText(row->text);
    }
    const StatusMessageRow* row = FindRow(g_statusMessages, status);
    return row ? ResolveText(row->text) : nullptr;
}

HRESULT RegisterStatusMessages(const StatusMessageRow* rows, int count) {
    if (g_registeredTableCount == kMaxRegisteredTables) return S_FALSE;
    g_registeredTables[g_registeredTableCount++] = std::span(rows, rows ? std::max(count, 0) : 0);
    return S_OK;
}

const wchar_t* OperationText(UINT_PTR operation) {
    if (!IS_INTRESOURCE(operation)) return reinterpret_cast<const wchar_t*>(operation);
    const OperationRow* row = std::ranges::find(g_operationMessages, operation, &OperationRow::operation);
    return ResolveText(row != std::end(g_operationMessages) ? row->text : g_operationMessages[0].text);
}
