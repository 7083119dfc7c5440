/*
 * Checks dialog templates by making real windows of them. BuildSample makes a classic template,
 * which is opened as it is and again after being unpacked and rebuilt in the extended form; a
 * dialog from the resources takes the same way. Other tests feed damaged templates to the
 * unpacker, and the last one uses the sample dialog to try the helpers that move, align and query
 * controls.
 */
#include "ui/dialog_template.h"

#include <gtest/gtest.h>

#include "foundation/resources.h"
#include "resources/about_ids.h"
#include "sdk/gdi_handles.h"
#include "tests/support/window_driver.h"
#include "ui/dialog_controls.h"

namespace {

constexpr DWORD kRadio = WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON;

GlobalBlock BuildSample() {
    // The items differ in how they give their class, by atom or by name, and their title: as text,
    // as a string id or not at all.
    const DialogItemDesc items[] = {
        {kRadio, 0, 4, 4, 40, 10, 1001, MAKEINTRESOURCEW(kButtonClassAtom), L"Odd"},
        {kRadio, 0, 8, 20, 80, 10, 1002, L"Button", MAKEINTRESOURCEW(IDS_TIP_NEXT)},
        {kRadio, 0, 4, 36, 40, 10, 1003, L"Button", nullptr},
    };
    // The style has DS_SETFONT but no face is named, and the unpacked description is expected to
    // have a null face.
    const DialogTemplateDesc dialog = {
        .style = WS_POPUP | WS_CAPTION | DS_SETFONT, .itemCount = 3, .cx = 120, .cy = 60, .title = L"Sample"};
    return BuildDialogTemplate(g_supportResources, dialog, items);
}

UniqueWindow Open(ByteSpan dialogTemplate) {
    return UniqueWindow(
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), AsDialogTemplate(dialogTemplate), nullptr, nullptr, 0));
}

RECT ItemRect(HWND dialog, int id) {
    RECT rect;
    GetDlgItemRect(dialog, nullptr, id, rect);
    return rect;
}

TEST(DialogTemplate, ClassicOneOpensAlikeAfterUnpackingAndRebuilding) {
    const GlobalBlock classic = BuildSample();
    UnpackedDialog unpacked;
    ASSERT_NE(UnpackDialogTemplate(classic, unpacked), 0u);
    EXPECT_EQ(unpacked.Dialog().face, nullptr);
    // No resources are passed to the rebuild, yet the second button must keep the title that
    // BuildSample gave by id.
    const GlobalBlock extended = BuildDialogTemplateEx(nullptr, unpacked.Dialog(), unpacked.Items().data());

    const UniqueWindow dialogs[] = {Open(classic), Open(extended)};
    for (const UniqueWindow& dialog : dialogs) {
        EXPECT_EQ(test::TextOf(dialog.Get()), L"Sample");
        EXPECT_EQ(test::TextOf(dialog.Get(), 1001), L"Odd");
        EXPECT_EQ(test::TextOf(dialog.Get(), 1002), L"&Next Tip");
        // Item 1003 in dialog units: at 4, 36 and 40 by 10 in size, hence 44 and 46. MapDialogRect
        // turns this into pixels by the dialog's own font.
        RECT expected = {4, 36, 44, 46};
        MapDialogRect(dialog.Get(), &expected);
        const RECT last = ItemRect(dialog.Get(), 1003);
        EXPECT_TRUE(last.left == expected.left && last.top == expected.top);
    }
}

TEST(DialogTemplate, ResourceKeepsItsFontAndPictureThroughARebuild) {
    UnpackedDialog unpacked;
    EXPECT_EQ(LoadAndUnpackDialog(g_supportResources, MAKEINTRESOURCEW(999), unpacked), 0u);
    ASSERT_NE(LoadAndUnpackDialog(g_supportResources, MAKEINTRESOURCEW(IDD_ABOUT_CODECS), unpacked), 0u);
    EXPECT_STREQ(unpacked.Dialog().face, L"MS Shell Dlg");
    // A popup can be opened without a parent. DS_SETFONT has to stay in the new style, as it says
    // that the template carries a font.
    unpacked.Dialog().style = WS_POPUP | DS_SETFONT;
    // The rebuilt block is a temporary that lives until the end of this statement, by which time
    // the window exists.
    const UniqueWindow dialog =
        Open(BuildDialogTemplateEx(g_supportResources, unpacked.Dialog(), unpacked.Items().data()));
    // The first child is the picture control; STM_GETIMAGE gives 0 if it has no bitmap.
    EXPECT_NE(SendMessageW(GetWindow(dialog.Get(), GW_CHILD), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

TEST(DialogTemplate, UnpackingRefusesWhatIsCutShortOrOverstated) {
    const DialogItemDescEx item = {.windowClass = L"Any", .creationDataSize = 3, .creationData = "abc"};
    const GlobalBlock extended = BuildDialogTemplateEx(nullptr, {.itemCount = 1}, &item);
    GlobalBlock classic = BuildSample();
    UnpackedDialog unpacked;
    ASSERT_NE(UnpackDialogTemplate(extended, unpacked), 0u);
    EXPECT_EQ(std::memcmp(unpacked.Items()[0].creationData, "abc", 3), 0);

    // Cuts each template to every length from nothing to one byte less than the whole. This relies
    // on the blocks having no spare bytes at the end, for without those a template would still be
    // complete.
    for (const ByteSpan whole : {ByteSpan(classic), ByteSpan(extended)}) {
        for (size_t size = 0; size < whole.size(); ++size)
            ASSERT_EQ(UnpackDialogTemplate(whole.first(size), unpacked), 0u) << size;
    }
    // Claims 65535 items where three follow.
    StoreLe<uint16_t>(classic.data() + offsetof(DLGTEMPLATE, cdit), 0xFFFF);
    EXPECT_EQ(UnpackDialogTemplate(classic, unpacked), 0u);

    // Its descriptor alone is twice the size of this template.
    EXPECT_NE(UnpackDialogTemplate(BuildDialogTemplate(nullptr, {}, nullptr), unpacked), 0u);
}

TEST(DialogControls, MoveResizeAlignAndFind) {
    const UniqueWindow owner = Open(BuildSample());
    const HWND dialog = owner.Get();
    const RECT before = ItemRect(dialog, 1001);
    ASSERT_TRUE(MoveDlgItemBy(dialog, 1001, 5, 2) && ResizeDlgItemBy(dialog, 1001, 7, 1));
    const RECT after = ItemRect(dialog, 1001);
    // Moving by 5, 2 shifts all the edges, and resizing by 7, 1 then shifts only the right and
    // bottom ones: 5 + 7 = 12 and 2 + 1 = 3.
    EXPECT_EQ(std::tuple(after.left, after.top, after.right, after.bottom),
              std::tuple(before.left + 5, before.top + 2, before.right + 12, before.bottom + 3));
    EXPECT_TRUE(IsPointInDlgItem(dialog, 1001, after.left, after.top, true));
    // The right edge is the first column outside the control, as usual for a RECT.
    EXPECT_FALSE(IsPointInDlgItem(dialog, 1001, after.right, after.top, true));
    EXPECT_FALSE(MoveDlgItemBy(dialog, 999, 1, 1));

    ASSERT_TRUE(AlignDlgItemToOther(dialog, dialog, 1001, 1002));
    const RECT aligned = ItemRect(dialog, 1001), model = ItemRect(dialog, 1002);
    // Left and right come from the other control, while the top stays as it was.
    EXPECT_EQ(std::tuple(aligned.left, aligned.top, aligned.right), std::tuple(model.left, after.top, model.right));

    // No button is checked yet, so the last argument comes back as the fallback.
    EXPECT_EQ(GetCheckedRadioButton(dialog, 1001, 1003, 1002), 1002);
    CheckDlgButton(dialog, 1003, BST_CHECKED);
    EXPECT_EQ(GetCheckedRadioButton(dialog, 1001, 1003, 1002), 1003);
}

}  // namespace
