#include "ui/dialog_template.h"

#include "foundation/resources.h"
#include "foundation/strings.h"

#include <cwchar>

namespace {

constexpr uint16_t kMaxItems = 256;
constexpr uint16_t kNumberMark = 0xFFFF;
constexpr uint32_t kExtendedSignature = 0xFFFF0001;  // Version 1, then the signature.
constexpr wchar_t kDefaultFace[] = L"MS Sans Serif";
constexpr uint16_t kDefaultPointSize = 8;

class TemplateWriter {
public:
    explicit TemplateWriter(ResourceModule* resources) : resources_(resources) {}

    template <class... Fields>
    void Put(Fields... fields) {
        (PutBytes(BytesOf(fields)), ...);
    }

    void PutBytes(ByteSpan bytes) { ok_ = ok_ && block_.Append(bytes); }

    void PutText(const wchar_t* textOrId) {
        const bool isId = textOrId && IS_INTRESOURCE(textOrId);
        const wchar_t* text = isId ? resources_->GetString(LOWORD(textOrId)) : textOrId;
        PutBytes(AsBytes(text, StrLen(text) * sizeof(wchar_t)));
        Put(L'\0');
    }

    void PutName(const wchar_t* nameOrNumber) {
        if (nameOrNumber && IS_INTRESOURCE(nameOrNumber))
            Put(kNumberMark, LOWORD(nameOrNumber));
        else
            PutText(nameOrNumber);
    }

    void StartItem() { ok_ = ok_ && block_.Resize((block_.size() + 3) & ~size_t{3}); }

    GlobalBlock Finish() { return ok_ ? std::move(block_) : GlobalBlock(); }

private:
    ResourceModule* resources_;
    GlobalBlock block_;
    bool ok_ = true;
};

// Reads a template's fields, and copies what has no fixed size into the text area.
class TemplateReader {
public:
    TemplateReader(ByteReader& reader, MutableByteSpan textArea) : reader_(reader), free_(textArea) {}

    bool Ok() const { return reader_.Ok() && fits_; }

    template <class... Fields>
    void Get(Fields&... fields) {
        ((fields = reader_.Read<Fields>()), ...);
    }

    const wchar_t* GetText() {
        const ByteSpan rest = reader_.Rest();
        while (reader_.Read<wchar_t>() != L'\0') continue;
        return static_cast<const wchar_t*>(Keep(rest.first(rest.size() - reader_.Remaining())));
    }

    // Null for an empty name.
    const wchar_t* GetName() {
        const auto first = ByteReader(reader_.Rest()).Read<uint16_t>();
        if (first != 0 && first != kNumberMark) return GetText();
        reader_.Skip(sizeof first);
        return first == 0 ? nullptr : MAKEINTRESOURCEW(reader_.Read<uint16_t>());
    }

    // A number here names an icon or a bitmap, but in a descriptor it would name a string. So it is
    // kept in the form that means the same to a control: "#123".
    const wchar_t* GetItemTitle() {
        const wchar_t* title = GetName();
        if (!title || !IS_INTRESOURCE(title)) return title;
        wchar_t text[8];
        const int length = _snwprintf(text, std::size(text), L"#%u", LOWORD(title));
        return static_cast<const wchar_t*>(Keep(AsBytes(text, (length + 1) * sizeof(wchar_t))));
    }

    const void* GetData(size_t size) { return size == 0 ? nullptr : Keep(reader_.Take(size)); }

    void StartItem() { reader_.Skip(-reader_.Position() & 3); }

private:
    const void* Keep(ByteSpan bytes) {
        const size_t evenSize = (bytes.size() + 1) & ~size_t{1};
        fits_ = fits_ && evenSize <= free_.size();
        if (!Ok()) return nullptr;
        std::ranges::copy(bytes, free_.begin());
        return std::exchange(free_, free_.subspan(evenSize)).data();
    }

    ByteReader& reader_;
    MutableByteSpan free_;
    bool fits_ = true;
};

// Reads up to the item count, which settles the layout of the unpacked block. True for an extended template.
bool ReadStyles(ByteReader& reader, DialogTemplateDescEx& dialog) {
    const auto first = reader.Read<uint32_t>();
    const bool extended = first == kExtendedSignature;
    if (extended) dialog.helpId = reader.Read<uint32_t>();
    dialog.exStyle = reader.Read<uint32_t>();
    dialog.style = extended ? reader.Read<uint32_t>() : first;
    dialog.itemCount = reader.Read<uint16_t>();
    return extended;
}

void UnpackHeader(TemplateReader& reader, bool extended, DialogTemplateDescEx& dialog) {
    reader.Get(dialog.x, dialog.y, dialog.cx, dialog.cy);
    dialog.menu = reader.GetName();
    dialog.windowClass = reader.GetName();
    dialog.title = reader.GetText();
    dialog.weight = FW_NORMAL;
    dialog.charset = DEFAULT_CHARSET;
    if (!(dialog.style & DS_SETFONT)) return;
    reader.Get(dialog.pointSize);
    if (extended) reader.Get(dialog.weight, dialog.italic, dialog.charset);
    dialog.face = reader.GetText();
    if (dialog.pointSize == kDefaultPointSize && StrCompare(dialog.face, kDefaultFace) == 0) dialog.face = nullptr;
}

void UnpackItem(TemplateReader& reader, bool extended, DialogItemDescEx& item) {
    reader.StartItem();
    if (extended) {
        reader.Get(item.helpId, item.exStyle, item.style, item.x, item.y, item.cx, item.cy, item.id);
    } else {
        uint16_t id;
        reader.Get(item.style, item.exStyle, item.x, item.y, item.cx, item.cy, id);
        item.id = id;
    }
    item.windowClass = reader.GetName();
    item.title = reader.GetItemTitle();
    reader.Get(item.creationDataSize);
    item.creationData = reader.GetData(item.creationDataSize);
}

}  // namespace

GlobalBlock BuildDialogTemplate(ResourceModule* resources, const DialogTemplateDesc& dialog,
                                const DialogItemDesc* items) {
    const uint16_t itemCount = std::min(dialog.itemCount, kMaxItems);
    TemplateWriter writer(resources);
    writer.Put(dialog.style, dialog.exStyle, itemCount, dialog.x, dialog.y, dialog.cx, dialog.cy);
    writer.PutName(MAKEINTRESOURCEW(dialog.menuId));
    writer.PutName(MAKEINTRESOURCEW(dialog.classAtom));
    writer.PutText(dialog.title);
    if (dialog.style & DS_SETFONT) {
        writer.Put(dialog.face ? static_cast<uint16_t>(dialog.pointSize) : kDefaultPointSize);
        writer.PutText(dialog.face ? dialog.face : kDefaultFace);
    }
    for (const DialogItemDesc& item : std::span(items, itemCount)) {
        writer.StartItem();
        writer.Put(item.style, item.exStyle, item.x, item.y, item.cx, item.cy, item.id);
        writer.PutName(item.windowClass);
        writer.PutText(item.text);
        writer.Put(uint16_t{0});
    }
    return writer.Finish();
}

GlobalBlock BuildDialogTemplateEx(ResourceModule* resources, const DialogTemplateDescEx& dialog,
                                  const DialogItemDescEx* items) {
    const uint16_t itemCount = std::min(dialog.itemCount, kMaxItems);
    TemplateWriter writer(resources);
    writer.Put(kExtendedSignature, dialog.helpId, dialog.exStyle, dialog.style, itemCount);
    writer.Put(dialog.x, dialog.y, dialog.cx, dialog.cy);
    writer.PutName(dialog.menu);
    writer.PutName(dialog.windowClass);
    writer.PutText(dialog.title);
    if (dialog.style & DS_SETFONT) {
        if (dialog.face)
            writer.Put(dialog.pointSize, dialog.weight, dialog.italic, dialog.charset);
        else
            writer.Put(kDefaultPointSize, uint16_t{FW_NORMAL}, uint8_t{FALSE}, uint8_t{DEFAULT_CHARSET});
        writer.PutText(dialog.face ? dialog.face : kDefaultFace);
    }
    for (const DialogItemDescEx& item : std::span(items, itemCount)) {
        writer.StartItem();
        writer.Put(item.helpId, item.exStyle, item.style, item.x, item.y, item.cx, item.cy, uint32_t{LOWORD(item.id)});
        writer.PutName(item.windowClass);
        writer.PutText(item.title);
        const uint16_t dataSize = item.creationData ? item.creationDataSize : 0;
        writer.Put(dataSize);
        writer.PutBytes(AsBytes(item.creationData, dataSize));
    }
    return writer.Finish();
}

ByteSpan LoadDialogResource(ResourceModule* resources, const wchar_t* name) {
    return resources->GetResourceBytes(name, RT_DIALOG);
}

size_t UnpackDialogTemplate(ByteSpan dialogTemplate, UnpackedDialog& unpacked) {
    unpacked.block.Reset();
    ByteReader bytes(dialogTemplate);
    DialogTemplateDescEx dialog;
    const bool extended = ReadStyles(bytes, dialog);
    if (!bytes.Ok() || dialog.itemCount > bytes.Remaining() / sizeof(DLGITEMTEMPLATE)) return 0;

    // Twice the template's size is room enough for all but the tiniest dialogs.
    const size_t size = dialogTemplate.size();
    const size_t textOffset = sizeof dialog + dialog.itemCount * sizeof(DialogItemDescEx);
    UnpackedDialog result;
    if (!result.block.Resize(uint64_t{size} + std::max(size, textOffset))) return 0;

    TemplateReader reader(bytes, MutableByteSpan(result.block).subspan(textOffset));
    UnpackHeader(reader, extended, dialog);
    result.Dialog() = dialog;
    for (DialogItemDescEx& item : result.Items()) UnpackItem(reader, extended, item);
    if (!reader.Ok()) return 0;
    unpacked = std::move(result);
    return textOffset;
}

size_t LoadAndUnpackDialog(ResourceModule* resources, const wchar_t* name, UnpackedDialog& unpacked) {
    return UnpackDialogTemplate(LoadDialogResource(resources, name), unpacked);
}
