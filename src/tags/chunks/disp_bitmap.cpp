/*
 * Turns a packed DIB into a device bitmap, after checking that the bits its header promises are
 * there. Both header kinds are first brought to one form, from which the colour count, the table
 * size and then the place of the bits follow. Loading from a file collects the DIB through a
 * one-format list and uses the same conversion, so a file without a picture also ends as null.
 */
#include "tags/chunks/disp_bitmap.h"

#include "sdk/gdi_handles.h"
#include "tags/chunks/disp_list.h"

#include <cstdlib>

namespace {

constexpr uint64_t kColorMasksSize = 3 * sizeof(DWORD);

// Either kind of header as the newer one; zeros when it isn't all there.
BITMAPINFOHEADER HeaderOf(ByteSpan dib) {
    const auto core = ByteReader(dib).Read<BITMAPCOREHEADER>();
    if (core.bcSize != sizeof core) return ByteReader(dib).Read<BITMAPINFOHEADER>();
    BITMAPINFOHEADER header = {};
    header.biSize = core.bcSize;
    header.biWidth = core.bcWidth;
    header.biHeight = core.bcHeight;
    header.biBitCount = core.bcBitCount;
    return header;
}

// The bits, or nothing when the header promises more than the DIB holds.
ByteSpan BitsOf(ByteSpan dib) {
    const BITMAPINFOHEADER header = HeaderOf(dib);
    // A header that wasn't all there reads as zeros, so its size of 0 stops here too.
    if (header.biSize != sizeof(BITMAPCOREHEADER) && header.biSize < sizeof header) return {};
    if (header.biWidth <= 0) return {};
    ByteReader reader(dib);
    // Goes by the size the header states, as the longer kinds continue past the fields read here.
    reader.Skip(header.biSize + DibColorTableSize(dib));
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof header) reader.Skip(kColorMasksSize);
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return reader.Take(header.biSizeImage);

    // Rows end on a 4-byte boundary: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 =
    // 16 bytes.
    const uint64_t rowSize = (uint64_t{header.biBitCount} * header.biWidth + 31) / 32 * 4;
    // The row is checked first so that the product stays within 64 bits. A negative height means
    // rows stored from the top down, so only its magnitude counts.
    return rowSize <= dib.size() ? reader.Take(rowSize * std::llabs(header.biHeight)) : ByteSpan();
}

}  // namespace

uint32_t DibColorCount(ByteSpan dib) {
    const BITMAPINFOHEADER header = HeaderOf(dib);
    if (header.biClrUsed != 0) return header.biClrUsed;
    const int bits = header.biBitCount;
    return bits == 1 || bits == 4 || bits == 8 ? 1u << bits : 0;
}

uint64_t DibColorTableSize(ByteSpan dib) {
    const bool core = HeaderOf(dib).biSize == sizeof(BITMAPCOREHEADER);
    return uint64_t{DibColorCount(dib)} * (core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD));
}

HBITMAP CreateBitmapFromDib(ByteSpan dib, HPALETTE palette) {
    const ByteSpan bits = BitsOf(dib);
    if (bits.empty()) return nullptr;
    const ScreenDc screen;
    if (!screen.Get()) return nullptr;

    const HPALETTE oldPalette = palette ? SelectPalette(screen.Get(), palette, FALSE) : nullptr;
    if (palette) RealizePalette(screen.Get());
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const HBITMAP bitmap = CreateDIBitmap(screen.Get(), &info->bmiHeader, CBM_INIT, bits.data(), info, DIB_RGB_COLORS);
    if (oldPalette) SelectPalette(screen.Get(), oldPalette, FALSE);
    return bitmap;
}

HBITMAP LoadRiffDispBitmap(const wchar_t* path) {
    const UniqueFile file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    int64_t remaining = 0;
    DispList list(CF_DIB);
    if (!file || FAILED(RiffFile::EnterForm(file.Get(), remaining)) ||
        FAILED(RiffReadDispChunks(file.Get(), list, &remaining)))
        return nullptr;
    // The list was made with this entry, so Find can't return null here.
    return CreateBitmapFromDib(list.Find(CF_DIB)->data, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
}
