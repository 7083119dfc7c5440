/*
 * Recolours bitmaps through monochrome masks and raster operations, and reads bitmap resources as
 * packed DIBs. A resource's header is checked against its byte count before a pointer to it is
 * given out. That check, the copying of colour tables and the address of the pixels all rest on
 * the same offset calculation, so a change to it affects all three.
 */
#include "ui/bitmaps.h"

#include "foundation/file.h"
#include "foundation/memory.h"
#include "foundation/resources.h"
#include "sdk/status_codes.h"

#include <cstdlib>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The brush where the source is 1, the destination elsewhere.
constexpr DWORD kRopBrushThroughMask = 0xE20746;
// Black where the source is 1, the destination elsewhere.
constexpr DWORD kRopClearThroughMask = 0x220326;

// Makes a mask of the key colour in the bitmap selected into `dc`, and blits it back onto that bitmap.
UniqueBitmap MaskAndBlitBack(HDC dc, const BITMAP& bitmap, COLORREF key, DWORD rasterOperation) {
    UniqueBitmap mask(CreateBitmap(bitmap.bmWidth, bitmap.bmHeight, 1, 1, nullptr));
    const UniqueMemoryDc maskDc(CreateCompatibleDC(dc));
    if (!mask || !maskDc) return {};
    const SelectedObject selectedMask(maskDc.Get(), mask.Get());
    const SavedDcState saved(dc);

    // Between colour and monochrome, a blit maps the background colour to 1 and back.
    SetBkColor(dc, key);
    BitBlt(maskDc.Get(), 0, 0, bitmap.bmWidth, bitmap.bmHeight, dc, 0, 0, SRCCOPY);
    // Now a 1 in the mask becomes white, all bits set, and a 0 black, which is what the raster
    // operations expect of their source.
    SetBkColor(dc, kWhite);
    SetTextColor(dc, kBlack);
    BitBlt(dc, 0, 0, bitmap.bmWidth, bitmap.bmHeight, maskDc.Get(), 0, 0, rasterOperation);
    return mask;
}

// Header plus colour table, in bytes. A 4-bit DIB with biClrUsed 0 has the full 16 entries: 40 +
// 16 * 4 = 104. With BI_BITFIELDS three colour masks follow the header, giving 52. The 64-bit
// result keeps a huge biClrUsed from wrapping round.
uint64_t DibBitsOffset(const BITMAPINFOHEADER& dib) {
    if (dib.biCompression == BI_BITFIELDS) return sizeof dib + 3 * sizeof(DWORD);
    const bool fullTable =
        dib.biCompression == BI_RGB && dib.biClrUsed == 0 && dib.biBitCount >= 1 && dib.biBitCount <= 8;
    const uint64_t colors = fullTable ? 1u << dib.biBitCount : dib.biClrUsed;
    return dib.biSize + colors * sizeof(RGBQUAD);
}

// The header is read through a second reader, so the first still stands at the start when it skips
// header and table together.
bool IsWholeDib(ByteSpan bytes) {
    ByteReader reader(bytes);
    const auto dib = ByteReader(bytes).Read<BITMAPINFOHEADER>();
    // Refusing a width or bit count of zero also keeps rowBytes below from being a zero divisor.
    if (dib.biSize < sizeof dib || dib.biWidth <= 0 || dib.biBitCount == 0 || !reader.Skip(DibBitsOffset(dib)))
        return false;
    if (dib.biCompression != BI_RGB && dib.biCompression != BI_BITFIELDS) return reader.Skip(dib.biSizeImage);
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, which make 32 bytes.
    const uint64_t rowBytes = (uint64_t{dib.biBitCount} * dib.biWidth + 31) / 32 * 4;
    // Dividing avoids a product that might overflow. A top-down DIB has a negative height, widened
    // first so that the lowest int has an absolute value.
    return static_cast<uint64_t>(std::abs(int64_t{dib.biHeight})) <= reader.Remaining() / rowBytes;
}

// A COLORREF has red in its low byte, while an RGBQUAD starts with blue.
RGBQUAD ToRgbQuad(COLORREF color) { return {GetBValue(color), GetGValue(color), GetRValue(color), 0}; }

}  // namespace

bool DrawTransparentBitmap(HDC memoryDc, const BITMAP& bitmap, COLORREF color) {
    const COLORREF key = GetPixel(memoryDc, 0, 0);
    // A monochrome bitmap, or one whose key is already the wanted colour, is left alone and counts
    // as success.
    if ((bitmap.bmPlanes == 1 && bitmap.bmBitsPixel == 1) || key == color) return true;
    const UniqueBrush brush(CreateSolidBrush(color));
    // The raster operation paints with the brush selected into the destination, so this comes
    // before the blit.
    const SelectedObject selectedBrush(memoryDc, brush.Get());
    return static_cast<bool>(MaskAndBlitBack(memoryDc, bitmap, key, kRopBrushThroughMask));
}

UniqueBitmap CreateTransparencyMask(HDC dc, HBITMAP bitmap, COLORREF transparent) {
    BITMAP shape;
    const UniqueMemoryDc bitmapDc(CreateCompatibleDC(dc));
    if (!bitmapDc || !GetObjectW(bitmap, sizeof shape, &shape)) return {};
    // A bitmap can be selected into only one memory DC at a time, so the caller must not have it
    // in another.
    const SelectedObject selected(bitmapDc.Get(), bitmap);
    return MaskAndBlitBack(bitmapDc.Get(), shape, transparent, kRopClearThroughMask);
}

UniqueBitmap LoadRecoloredBitmap(ResourceModule* resources, int id, COLORREF c0, COLORREF c7, COLORREF c8, COLORREF c15,
                                 COLORREF c11, COLORREF c10) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[16];
    } info = {};
    const BITMAPINFOHEADER* dib = LoadPackedDib(resources, id);
    // Only a plain 40-byte header with at most 4 bits a pixel passes, and a table that fits the 16
    // entries of info.
    if (!dib || dib->biSize != sizeof info.header || dib->biBitCount > 4 || DibBitsOffset(*dib) > sizeof info)
        return {};
    // Resource memory is read-only, so the table is changed in a copy; the pixels are still taken
    // from the resource.
    std::memcpy(&info, dib, static_cast<size_t>(DibBitsOffset(*dib)));

    const std::pair<int, COLORREF> replacements[] = {{0, c0}, {7, c7}, {8, c8}, {15, c15}, {11, c11}, {10, c10}};
    for (const auto& [index, color] : replacements) info.colors[index] = ToRgbQuad(color);
    return UniqueBitmap(CreateDIBitmap(ScreenDc().Get(), &info.header, CBM_INIT, DibBits(dib),
                                       reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS));
}

const void* DibBits(const BITMAPINFOHEADER* dib) {
    return reinterpret_cast<const uint8_t*>(dib) + static_cast<size_t>(DibBitsOffset(*dib));
}

// The pointer leads into the resource's own bytes, so the caller has nothing to free. On failure
// the size is set to zero.
const BITMAPINFOHEADER* LoadPackedDib(ResourceModule* resources, int id, SIZE* size) {
    const ByteSpan bytes = resources->GetResourceBytes(id, RT_BITMAP);
    const auto* dib = IsWholeDib(bytes) ? reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()) : nullptr;
    if (size) *size = dib ? SIZE{dib->biWidth, dib->biHeight} : SIZE{};
    return dib;
}

const BITMAPINFOHEADER* LoadBitmapResource(int id, SIZE* size) { return LoadPackedDib(g_supportResources, id, size); }

HRESULT ExtractResourceToFile(ResourceModule* resources, const wchar_t* name, const wchar_t* type,
                              const wchar_t* path) {
    // Looked up first to tell a missing resource from one that is there but yields no bytes.
    if (!resources->LocateResource(name, type)) return E_ITEM_NOT_FOUND;
    const ByteSpan bytes = resources->GetResourceBytes(name, type);
    if (bytes.empty()) return E_UNEXPECTED;
    const UniqueFile file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return E_FILE_OPEN;
    // OPEN_ALWAYS keeps what an existing file held. Writing 60 bytes over 100 would leave 40 old
    // ones at the end without SetEndOfFile.
    return WriteAll(file.Get(), bytes) && SetEndOfFile(file.Get()) ? S_OK : E_FILE_WRITE;
}
