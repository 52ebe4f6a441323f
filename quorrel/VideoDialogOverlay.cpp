// The overlay commands of the Video panel: new text and bitmap overlays, their colours, fonts,
// images, dynamic text and native resolution, deleting, and the editing grid; the colour, font
// and image entries of the overlay menus are filled when a menu opens.
#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cwctype>
#include <vector>
#include "EnterResolutionDialog.h"
#include "QuorrelModel.h"
#include "VideoDialog.h"
#include "VideoSceneEdit.h"
#include "VideoSceneElementOverlay.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "overlay/Bitmap.h"
#include "overlay/Font.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "xml/SettingsQuorrel.h"

// Binds the overlay commands of the Video panel to handlers that act on the scene in m_scene, and
// fills the pop-ups those commands come from. AddOverlayCommands pairs a run handler with an
// update handler for its ids; PrepareOverlayMenu builds a pop-up's entries and then lets the
// update handlers enable and tick them. Fonts, colours and images are numbered by position, so a
// handler gets its index back by subtracting the first id of the range. Image entries also go
// through m_imageNames, which the menu fill writes and the image handlers read, so the menu has to
// be filled before an image id means anything. m_scene is read when a handler runs, not when it is
// bound, and may be null at that time.
ZRN_SOURCE_FILE();

namespace {

using Label = ZRN_VideoOverlayObjectText::ZRN_ePredefinedLabel;

// First ids of the three colour ranges. Entry k of a pop-up has the id first + k, so text colours
// start at 32846 and the third one is 32848.
constexpr int32_t kTextColorFirst = 32846, kBackgroundColorFirst = 32884, kBorderColorFirst = 33200;
constexpr int32_t kNamedColors = 17;
// Wider than the 17 named colours: offsets 17 to 20 count as part of a range in ColorRangeFirst
// but have no menu entry and no handler here.
constexpr int32_t kColorRangeSize = 21;
constexpr int32_t kCustomText = 32907, kCustomBackground = 32906, kCustomBorder = 33221;
// The two font ranges touch: 32918 + 21 = 32939, the first id of the second range. A larger range
// size would make an "edit font" id also mean "use font".
constexpr int32_t kEditFontsFirst = 32918, kFontFirst = 32939, kFontRangeSize = 21;
constexpr int32_t kNewFont = 32917;
// Both ends are included, which gives 33 ids, one more than the 32 images that kMaxImages lets the
// user reach.
constexpr int32_t kImagesFirst = 33229, kImagesLast = 33261;
constexpr int32_t kNewImage = 33228;
constexpr int32_t kDeleteAll = 33324, kDelete = 32842, kEditText = 33310;
constexpr int32_t kTransparentColor = 32964;
constexpr int32_t kCustomResolution = 33199;
constexpr int32_t kMaxFonts = 20, kMaxImages = 32;
// Colour names are strings counted from 1 above this base, so the 17 names take the string ids
// 32867 to 32883.
constexpr int32_t kColorNameBase = 32866;
constexpr int32_t kStringTextColor = 186, kStringBackgroundColor = 187, kStringBorderColor = 361;
constexpr int32_t kStringEditFont = 188, kStringFont = 189, kStringImage = 362;
constexpr int32_t kStringTextFailed = 200, kStringBitmapLoad = 201, kStringBitmapTooLarge = 202;
constexpr int32_t kStringBitmapFailed = 203, kStringFontFailed = 204;

// One fixed native resolution with the command that sets it. The ids are not consecutive, so each
// entry is bound on its own and not as a range.
struct Resolution {
    int32_t id;
    int32_t cx, cy;
};
constexpr Resolution kResolutions[] = {{418, 1920, 1080}, {33293, 1280, 720}, {33191, 720, 480}, {33297, 704, 240},
                                       {33196, 640, 480},  {33197, 640, 240},  {33198, 320, 240}};

// A set command and an append command that share one list of labels; the labels are passed on in
// the order given here.
struct DynamicText {
    int32_t setId, appendId;
    std::vector<Label> labels;
};
const std::vector<DynamicText>& DynamicTexts() {
    using T = ZRN_VideoOverlayObjectText;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<DynamicText> table = {
        {33331, 33334, {T::ZRN_LABEL_NAME}},
        {33336, 33335, {T::ZRN_LABEL_PRESET}},
        {33272, 33282, {T::ZRN_LABEL_PAN}},
        {33273, 33283, {T::ZRN_LABEL_TILT}},
        {33279, 33289, {T::ZRN_LABEL_DATE}},
        {33280, 33290, {T::ZRN_LABEL_TIME}},
        {33332, 33333, {T::ZRN_LABEL_DDD, T::ZRN_LABEL_MMM, T::ZRN_LABEL_DD, T::ZRN_LABEL_YYYY, T::ZRN_LABEL_TIME}},
        {33277, 33287, {T::ZRN_LABEL_IPADDRESS}},
        {33274, 33284, {T::ZRN_LABEL_VERSION}},
        {33278, 33288, {T::ZRN_LABEL_MACADDRESS}},
        {33275, 33285, {T::ZRN_LABEL_SERIALADDRESS}},
        {33276, 33286, {T::ZRN_LABEL_BAUD}},
        {33281, 33291, {T::ZRN_LABEL_VIDEOURL}},
    };
    return table;
}

// The first id of the colour range an id lies in (0 for none) and the colour type of the range.
int32_t ColorRangeFirst(int32_t id) {
    // For example 32890 is past the text range, which ends at 32866, but lies in 32884 to 32904,
    // so the result is 32884.
    for (int32_t first : {kTextColorFirst, kBackgroundColorFirst, kBorderColorFirst})
        if (id >= first && id < first + kColorRangeSize) return first;
    return 0;
}
// Expects a value returned by ColorRangeFirst other than 0: whatever is not the text or background
// range counts as border, type 2.
int32_t ColorTypeOfFirst(int32_t first) {
    return first == kTextColorFirst ? 0 : first == kBackgroundColorFirst ? 1 : 2;
}

// Draws the menu picture of a named colour; index counts from 1, as in the colour names, not from
// 0 as in the menu offsets.
QIcon Swatch(int32_t index) {
    QPixmap picture(32, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // The transparent colour gets no brush, so only the black frame shows on the transparent
    // picture.
    if (index != ZRN_Color::ZRN_COLOR_TRANSPARENT) {
        const ZRN_Color color(static_cast<ZRN_Color::ZRN_eNamedColor>(index));
        painter.setBrush(QColor(int(color.GetRed()), int(color.GetGreen()), int(color.GetBlue())));
    }
    // A one-pixel outline reaches one pixel beyond the given width and height, so 31 by 13 just
    // fills the 32 by 14 picture.
    painter.drawRect(0, 0, 31, 13);
    return QIcon(picture);
}

std::wstring StringOf(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// Puts a new item in front of before, or at the end of the menu when before is null. The menu is
// the item's parent and so deletes it.
QAction* NewItem(QMenu* menu, QAction* before, int32_t id, const std::wstring& text) {
    auto* action = new QAction(QString::fromStdWString(text), menu);
    ZRN_CommandBinder::SetCommandId(action, id);
    menu->insertAction(before, action);
    return action;
}

}  // namespace

// Works in two passes: a fresh pop-up is first filled once, then its items are brought up to date
// on each call. It calls itself for sub-menus.
void ZRN_VideoDialog::PrepareOverlayMenu(QMenu* menu) {
    if (!menu) return;
    // A pop-up still as loaded: its placeholder, perhaps a separator, and the "New..." or
    // "Custom..." item.
    const QList<QAction*> items = menu->actions();
    // The mark is needed because the item count alone can mislead: a font menu filled with one
    // font has that font, a separator and "New...", again three items starting with the first font
    // id, and would be filled again.
    if ((items.size() == 2 || items.size() == 3) && !menu->property("zrnFilled").toBool()) {
        menu->setProperty("zrnFilled", true);
        // The placeholder's id tells which range the pop-up belongs to. It has to be read before
        // the placeholder is deleted.
        const int32_t first = ZRN_CommandBinder::GetCommandId(items[0]);
        QAction* separator = items[1]->isSeparator() ? items[1] : nullptr;
        QAction* last = items.back();
        if (first == kTextColorFirst || first == kBackgroundColorFirst || first == kBorderColorFirst) {
            // Deleting an action also takes it out of the menu, but items is a separate list that
            // keeps the dead pointer, so items[0] must not be used from here on.
            delete items[0];
            for (int32_t k = 0; k < kNamedColors; ++k) {
                // Inserting before the same item each time keeps the colours in index order. With
                // k = 0 the id is first and the name is string 32867.
                QAction* item = NewItem(menu, items[1], first + k, StringOf(kColorNameBase + k + 1));
                item->setIcon(Swatch(k + 1));
                item->setIconVisibleInMenu(true);
            }
        } else if (first == kEditFontsFirst || first == kFontFirst) {
            delete items[0];
            ZRN_DevicePropertiesVideoOverlay* group = m_scene ? m_scene->GetOverlayGroup() : nullptr;
            std::vector<std::wstring> names;
            if (group) {
                // The descriptions are copied while the group is locked, and the menu is built
                // from the copies after the lock is released.
                ZRN_Lock lock(group->GetLock());
                for (ZRN_Font* font : group->GetFonts()) {
                    std::wstring text;
                    if (font) font->GetDescription(text);
                    // A null font still adds an empty name. Skipping it would shift the later
                    // entries, and their ids would no longer match the font indexes.
                    names.push_back(text);
                }
            }
            // With no entries above it the separator has nothing to divide. The pointer is cleared
            // because the insertion below would otherwise use a deleted action.
            if (names.empty()) delete separator, separator = nullptr;
            for (size_t i = 0; i < names.size() && int32_t(i) < kFontRangeSize; ++i)
                NewItem(menu, separator ? separator : last, first + int32_t(i), names[i]);
        } else if (first == kImagesFirst) {
            delete items[0];
            // The list is rebuilt even without a scene, so names from an earlier overlay group
            // cannot be picked through this menu.
            m_imageNames.clear();
            ZRN_DevicePropertiesVideoOverlay* group = m_scene ? m_scene->GetOverlayGroup() : nullptr;
            if (group) {
                ZRN_Lock lock(group->GetLock());
                for (const auto& entry : group->GetImages()) m_imageNames.push_back(entry.first);
            }
            // Sorts without regard to case, and must come before the items are made: the position
            // in the sorted list becomes the id. "b.bmp" and "A.bmp" give "A.bmp" the id 33229 and
            // "b.bmp" 33230.
            std::sort(m_imageNames.begin(), m_imageNames.end(), [](const std::wstring& a, const std::wstring& b) {
                return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
                    return std::towlower(x) < std::towlower(y);
                });
            });
            if (m_imageNames.empty()) delete separator, separator = nullptr;
            // Names beyond the last image id stay in the list but get no menu item, so no id runs
            // past the range.
            for (size_t i = 0; i < m_imageNames.size() && kImagesFirst + int32_t(i) <= kImagesLast; ++i)
                NewItem(menu, separator ? separator : last, kImagesFirst + int32_t(i), m_imageNames[i]);
        }
    }
    // Every item takes its state from the panel; a pop-up is filled when it opens.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            // Without this mark each pass over the parent menu would add another connection, and
            // one opening would run the update several times.
            if (!sub->property("zrnPrepared").toBool()) {
                sub->setProperty("zrnPrepared", true);
                QObject::connect(sub, &QMenu::aboutToShow, this, [this, sub] { PrepareOverlayMenu(sub); });
            }
            // The sub-menu is gone through at once as well, so it is already filled when it first
            // opens; the connection above then refreshes its states.
            PrepareOverlayMenu(sub);
            continue;
        }
        const int32_t id = ZRN_CommandBinder::GetCommandId(action);
        if (id == 0) continue;
        ZRN_CmdUI ui(id, action);
        UpdateCommandUI(ui, true);
    }
}

// Builds the status text of the overlay ids that come in ranges. False means the id is not one of
// them and text has not been changed.
bool ZRN_VideoDialog::GetStatusText(int32_t id, std::wstring& text) {
    int32_t format = 0;
    const int32_t colorFirst = ColorRangeFirst(id);
    // Drops the four spare offsets of a colour range, for which there is no colour name.
    if (colorFirst != 0 && id - colorFirst < kNamedColors) {
        format = colorFirst == kTextColorFirst ? kStringTextColor
                 : colorFirst == kBackgroundColorFirst ? kStringBackgroundColor
                                                       : kStringBorderColor;
        text = StringOf(format);
        const size_t at = text.find(L"%s");
        // The colour name replaces the first "%s" of the pattern. Id 32848 has offset 2, so string
        // 32869 goes into string 186.
        if (at != std::wstring::npos) text.replace(at, 2, StringOf(kColorNameBase + id - colorFirst + 1));
        return true;
    }
    if (id >= kEditFontsFirst && id < kEditFontsFirst + kFontRangeSize) return text = StringOf(kStringEditFont), true;
    if (id >= kFontFirst && id < kFontFirst + kFontRangeSize) return text = StringOf(kStringFont), true;
    if (id >= kImagesFirst && id <= kImagesLast) return text = StringOf(kStringImage), true;
    return false;
}

// The helpers below are local, so the handlers capture them by value; capturing them by reference
// would leave handlers pointing at dead objects once this method returns.
void ZRN_VideoDialog::AddOverlayCommands() {
    // Includes the null test of m_scene. Handlers that write editMode() && first rely on it and
    // then use m_scene directly.
    auto editMode = [this] { return m_scene && m_scene->IsEditMode(); };
    // Without a scene the result is a default-made ZRN_SelectionDetails. The colour handlers rely
    // on that reporting no text, as they use m_scene after colorAllowed() without a null test.
    auto details = [this] {
        ZRN_SelectionDetails d;
        if (m_scene) m_scene->GetSelectionDetails(d);
        return d;
    };
    auto textOrImage = [this] { return m_scene && (m_scene->IsTextSelection() || m_scene->IsImageTypeSelection()); };

    AddCommand(ID_NEW_TEXT, [this] {
        if (!m_scene) return;
        ZRN_VideoSceneElementOverlay* element = nullptr;
        const ZRN_Status st = m_scene->AddTextObject(element);
        if (st != ZRN_STATUS_OK || !element) {
            ZRN_FAIL(st);
            ShowStatusErrorBox(kStringTextFailed, st);
            return;
        }
        // Clearing first makes the new overlay the only selected one, so the next colour or font
        // command applies to it alone.
        m_scene->ClearSelection();
        m_scene->SetElementSelected(element, true);
    });
    AddUpdate(ID_NEW_TEXT, [editMode](ZRN_CmdUI& ui) { ui.Enable(editMode()); });

    AddCommand(ID_NEW_BITMAP, [this] {
        ZRN_Bitmap bitmap;
        std::wstring name;
        // The scene is tested before the import, so without one the file dialog does not open.
        if (!m_scene || !ImportBitmap(bitmap, name)) return;
        ZRN_VideoSceneElementOverlay* element = nullptr;
        const ZRN_Status st = m_scene->AddImageObject(bitmap, name, element);
        if (st == ZRN_STATUS_OK && element) {
            m_scene->ClearSelection();
            m_scene->SetElementSelected(element, true);
            return;
        }
        ZRN_FAIL(st);
        ShowStatusErrorBox(kStringBitmapFailed, st);
    });
    AddUpdate(ID_NEW_BITMAP, [editMode](ZRN_CmdUI& ui) { ui.Enable(editMode()); });

    AddCommand(kDeleteAll, [this] {
        if (!m_scene) return;
        // Overlays go first because they refer to fonts by index and to images by name. Each step
        // runs only if the one before succeeded, so a failure leaves the later lists as they were.
        ZRN_Status st = m_scene->RemoveAllOverlayElements();
        if (st == ZRN_STATUS_OK) st = m_scene->RemoveAllFonts();
        if (st == ZRN_STATUS_OK) st = m_scene->RemoveAllImages();
        if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    });
    AddUpdate(kDeleteAll, [editMode](ZRN_CmdUI& ui) { ui.Enable(editMode()); });
    AddCommand(kDelete, [this] {
        if (m_scene) m_scene->DeleteSelected();
    });
    AddUpdate(kDelete, [this, editMode](ZRN_CmdUI& ui) { ui.Enable(editMode() && m_scene->GetSelectionCount() > 0); });
    AddCommand(kEditText, [this] {
        if (m_scene && m_scene->GetSelectionCount() == 1 && m_scene->IsTextSelection()) m_scene->BeginTextEdit(0);
    });
    AddUpdate(kEditText, [this, editMode](ZRN_CmdUI& ui) {
        ui.Enable(editMode() && m_scene->GetSelectionCount() == 1 && m_scene->IsTextSelection());
    });

    // Fonts.
    AddCommandRange(kEditFontsFirst, kEditFontsFirst + kFontRangeSize - 1, [this](int32_t id) {
        if (!m_scene) return;
        QFont font;
        if (m_scene->GetFontAsGdi(id - kEditFontsFirst, font) != ZRN_STATUS_OK) return;
        // Cancelling ends here, before the scene is touched.
        if (!ChooseFont(font, true)) return;
        if (ZRN_Status st = m_scene->ReplaceFontFromGdi(id - kEditFontsFirst, font); st != ZRN_STATUS_OK) ZRN_FAIL(st);
    });
    AddUpdateRange(kEditFontsFirst, kEditFontsFirst + kFontRangeSize - 1, [editMode](ZRN_CmdUI& ui) { ui.Enable(editMode()); });
    AddCommand(kNewFont, [this] {
        if (!m_scene || m_scene->GetFontCount() >= kMaxFonts) return;
        QFont font;
        if (!ChooseFont(font, false)) return;
        ZRN_Status st = m_scene->AddFontFromGdi(font);
        // Takes the new font to be the last one: with three fonts before, the count is now 4 and
        // the selection gets index 3. This has to follow the successful add.
        if (st == ZRN_STATUS_OK) st = m_scene->SetSelectedElementsFontIndex(m_scene->GetFontCount() - 1);
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            ShowStatusErrorBox(kStringFontFailed, st);
        }
    });
    AddUpdate(kNewFont, [this, editMode](ZRN_CmdUI& ui) { ui.Enable(editMode() && m_scene->GetFontCount() < kMaxFonts); });
    AddCommandRange(kFontFirst, kFontFirst + kFontRangeSize - 1, [this](int32_t id) {
        if (m_scene) m_scene->SetSelectedElementsFontIndex(id - kFontFirst);
    });
    AddUpdateRange(kFontFirst, kFontFirst + kFontRangeSize - 1, [this, editMode](ZRN_CmdUI& ui) {
        ui.Enable(editMode());
        // -1 matches no entry, as the offsets start at 0, so nothing is ticked when the
        // selection's font index can't be had.
        int32_t index = -1;
        if (m_scene && m_scene->GetSelectedElementsFontIndex(index) != ZRN_STATUS_OK) index = -1;
        ui.SetCheck(index == ui.GetId() - kFontFirst ? 1 : 0);
    });

    // Colours.
    auto colorAllowed = [details] {
        const ZRN_SelectionDetails d = details();
        return d.m_hasText && d.m_singleType;
    };
    for (int32_t first : {kTextColorFirst, kBackgroundColorFirst, kBorderColorFirst}) {
        const int32_t type = ColorTypeOfFirst(first);
        AddCommandRange(first, first + kNamedColors - 1, [this, first, type, colorAllowed](int32_t id) {
            if (!colorAllowed()) return;
            // Menu offsets start at 0 and named colours at 1, so id 32846 gives named colour 1.
            // The update handler below makes the same shift when it compares.
            m_scene->SetSelectedElementsColor(ZRN_Color(static_cast<ZRN_Color::ZRN_eNamedColor>(id - first + 1)), type);
        });
        AddUpdateRange(first, first + kNamedColors - 1, [this, first, type, colorAllowed](ZRN_CmdUI& ui) {
            const bool allowed = colorAllowed();
            ui.Enable(allowed);
            ZRN_Color color;
            const bool known = allowed && m_scene->GetSelectedElementsColor(color, type) == ZRN_STATUS_OK;
            ui.SetCheck(known && color.GetNamedIndex() == ui.GetId() - first + 1 ? 1 : 0);
        });
    }
    struct Custom {
        int32_t menuId, buttonId, type;
    };
    // The menu's "Custom..." entry and the toolbar button share one pair of handlers per colour
    // type, so they act alike and are enabled together.
    for (const Custom& custom : {Custom{kCustomText, ID_EDIT_TEXT_COLOR, 0}, Custom{kCustomBackground, ID_EDIT_BACKGROUND_COLOR, 1},
                                 Custom{kCustomBorder, ID_EDIT_BORDER_COLOR, 2}}) {
        const int32_t type = custom.type;
        auto run = [this, type, colorAllowed] {
            if (!colorAllowed()) return;
            ZRN_Color color;
            m_scene->GetSelectedElementsColor(color, type);
            // The selection's present colour is where the colour dialog starts; the same variable
            // then brings back the user's choice.
            uint32_t rgb = color.GetRgb();
            if (!ZRN_UIHooks::Get()->ChooseColor(this, rgb)) return;
            ZRN_Color chosen;
            chosen.FromRgb(rgb);
            m_scene->SetSelectedElementsColor(chosen, type);
        };
        auto update = [this, type, colorAllowed](ZRN_CmdUI& ui) {
            const bool allowed = colorAllowed();
            ui.Enable(allowed);
            ZRN_Color color;
            const bool known = allowed && m_scene->GetSelectedElementsColor(color, type) == ZRN_STATUS_OK;
            // Named index 0 stands for a colour outside the named list, so this entry is ticked
            // exactly when no named entry could match.
            ui.SetCheck(known && color.GetNamedIndex() == 0 ? 1 : 0);
        };
        AddCommand(custom.menuId, run);
        AddUpdate(custom.menuId, update);
        AddCommand(custom.buttonId, run);
        AddUpdate(custom.buttonId, update);
    }
    AddCommand(kTransparentColor, [this] {
        // Colour type 3 applies to images, so the test is for an image selection and not
        // colorAllowed(), which asks for text.
        if (!m_scene || !m_scene->IsImageTypeSelection()) return;
        ZRN_Color color;
        m_scene->GetSelectedElementsColor(color, 3);
        uint32_t rgb = color.GetRgb();
        if (!ZRN_UIHooks::Get()->ChooseColor(this, rgb)) return;
        ZRN_Color chosen;
        chosen.FromRgb(rgb);
        m_scene->SetSelectedElementsColor(chosen, 3);
    });
    AddUpdate(kTransparentColor, [](ZRN_CmdUI& ui) { ui.Enable(false); });

    // Dynamic text.
    for (const DynamicText& entry : DynamicTexts()) {
        const std::vector<Label> labels = entry.labels;
        AddCommand(entry.setId, [this, labels] {
            if (m_scene) m_scene->SetSelectedElementsPredefinedText(labels);
        });
        AddUpdate(entry.setId, [editMode, details](ZRN_CmdUI& ui) {
            const ZRN_SelectionDetails d = details();
            // An image overlay can be given dynamic text too, while appending, further down, needs
            // a selection that has text.
            ui.Enable(editMode() && (d.m_hasText || d.m_hasImage) && d.m_singleType);
        });
        AddCommand(entry.appendId, [this, labels] {
            if (m_scene) m_scene->AppendSelectedElementsPredefinedText(labels);
        });
        AddUpdate(entry.appendId, [editMode, details](ZRN_CmdUI& ui) {
            const ZRN_SelectionDetails d = details();
            ui.Enable(editMode() && d.m_hasText && d.m_singleType);
        });
    }

    // Native resolution.
    for (const Resolution& size : kResolutions) {
        AddCommand(size.id, [this, size, textOrImage] {
            // textOrImage() has already ruled out a null scene.
            if (textOrImage()) m_scene->SetSelectedElementsNativeResolution(ZRN_Size(size.cx, size.cy));
        });
        AddUpdate(size.id, [this, size, textOrImage](ZRN_CmdUI& ui) {
            const bool allowed = textOrImage();
            ui.Enable(allowed);
            ZRN_Size current;
            const bool known = allowed && m_scene->GetSelectedElementsNativeResolution(current) == ZRN_STATUS_OK;
            ui.SetCheck(known && current.m_cx == size.cx && current.m_cy == size.cy ? 1 : 0);
        });
    }
    AddCommand(kCustomResolution, [this, textOrImage] {
        if (!textOrImage()) return;
        ZRN_Size current;
        m_scene->GetSelectedElementsNativeResolution(current);
        ZRN_EnterResolutionDialog dialog(this);
        // The dialog opens with the selection's present size, and the scene is changed only when
        // it is closed with OK.
        dialog.m_width = current.m_cx;
        dialog.m_height = current.m_cy;
        if (dialog.DoModal() != ZRN_IDOK) return;
        m_scene->SetSelectedElementsNativeResolution(ZRN_Size(dialog.m_width, dialog.m_height));
    });
    AddUpdate(kCustomResolution, [this, textOrImage](ZRN_CmdUI& ui) {
        const bool allowed = textOrImage();
        ui.Enable(allowed);
        ZRN_Size current;
        bool listed = false;
        if (allowed && m_scene->GetSelectedElementsNativeResolution(current) == ZRN_STATUS_OK) {
            for (const Resolution& size : kResolutions) listed = listed || (current.m_cx == size.cx && current.m_cy == size.cy);
            // Ticked for a known size that is not in the table: 800 by 600 ticks this entry, while
            // 1280 by 720 ticks its own. An unknown size ticks neither.
            ui.SetCheck(listed ? 0 : 1);
        } else {
            ui.SetCheck(0);
        }
    });

    // Images.
    auto newImage = [this] {
        ZRN_Bitmap bitmap;
        std::wstring name;
        if (!m_scene || !ImportBitmap(bitmap, name)) return;
        const ZRN_Status st = m_scene->AddImage(bitmap, name);
        // When the selection can't take an image, the picture is only added to the scene's images
        // and can be chosen from the menu later.
        if (m_scene->AreSelectedImagesAvailable() || m_scene->IsTextSelection()) m_scene->SetSelectedElementsImageIndex(name);
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            ShowStatusErrorBox(kStringBitmapFailed, st);
        }
    };
    auto newImageUpdate = [this, details](ZRN_CmdUI& ui) {
        const ZRN_SelectionDetails d = details();
        // An empty selection is allowed here, as an image may be added without being assigned. The
        // limit keeps the images within the ids of the image range.
        ui.Enable(m_scene && (d.m_count == 0 || d.m_hasText || d.m_hasImage) && m_scene->GetImageCount() < kMaxImages);
    };
    AddCommand(kNewImage, newImage);
    AddUpdate(kNewImage, newImageUpdate);
    AddCommand(ID_EDIT_BITMAP, newImage);
    AddUpdate(ID_EDIT_BITMAP, newImageUpdate);
    AddCommandRange(kImagesFirst, kImagesLast, [this](int32_t id) {
        if (!m_scene) return;
        const size_t index = size_t(id - kImagesFirst);
        // The bounds test covers an id that arrives before an image menu has been filled, when the
        // list is still empty, and ids past the last name.
        if ((m_scene->AreSelectedImagesAvailable() || m_scene->IsTextSelection()) && index < m_imageNames.size())
            m_scene->SetSelectedElementsImageIndex(m_imageNames[index]);
    });
    AddUpdateRange(kImagesFirst, kImagesLast, [this, editMode](ZRN_CmdUI& ui) {
        ui.Enable(editMode() && (m_scene->AreSelectedImagesAvailable() || m_scene->IsTextSelection()));
        const size_t index = size_t(ui.GetId() - kImagesFirst);
        std::wstring name;
        const bool known = m_scene && m_scene->GetSelectedElementsImageIndex(name) == ZRN_STATUS_OK;
        // The names are compared exactly, with case, although the list is sorted without it.
        ui.SetCheck(known && index < m_imageNames.size() && m_imageNames[index] == name ? 1 : 0);
    });

    // The grid.
    struct GridSize {
        int32_t id, lines;
    };
    for (const GridSize grid : {GridSize{33306, 3}, GridSize{33300, 4}, GridSize{33304, 5}, GridSize{33301, 6}}) {
        // Uses the same count in both directions and saves it in the settings as well as setting
        // it in the scene.
        AddCommand(grid.id, [this, grid] {
            if (!m_scene) return;
            m_scene->SetGridLines(grid.lines, grid.lines, true);
            ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
            settings.m_videoGridCX.Set(grid.lines);
            settings.m_videoGridCY.Set(grid.lines);
            settings.Save();
        });
        AddUpdate(grid.id, [this, grid](ZRN_CmdUI& ui) {
            ui.Enable(m_scene != nullptr);
            // The tick follows the scene's grid, not the saved settings, so a grid with different
            // counts in the two directions ticks none of the entries.
            ui.SetCheck(m_scene && m_scene->GetGrid().GetLinesX() == grid.lines && m_scene->GetGrid().GetLinesY() == grid.lines
                            ? 1
                            : 0);
        });
    }
    // The struct is reused here: lines holds the border mode, 0 to 2, and not a number of lines.
    for (const GridSize border : {GridSize{33305, 0}, GridSize{33302, 1}, GridSize{33303, 2}}) {
        AddCommand(border.id, [this, border] {
            if (!m_scene) return;
            m_scene->SetGridBorderMode(border.lines, true);
            ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
            settings.m_videoGridBorder.Set(border.lines);
            settings.Save();
        });
        AddUpdate(border.id, [this, border](ZRN_CmdUI& ui) {
            ui.Enable(m_scene != nullptr);
            ui.SetRadio(m_scene && m_scene->GetGrid().GetBorderMode() == border.lines);
        });
    }
}

// Asks for a file, loads it and checks its size. name is written only on success, but bitmap may
// already hold a picture when false is returned, so callers must go by the result.
bool ZRN_VideoDialog::ImportBitmap(ZRN_Bitmap& bitmap, std::wstring& name) {
    ZRN_FileDialogRequest request;
    request.m_defaultExtension = L".bmp";
    request.m_filter = L"Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
    if (!ZRN_UIHooks::Get()->GetOpenFileName(this, request)) return false;
    const ZRN_Status st = bitmap.LoadBmpFile(request.m_fileName.c_str());
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ShowStatusErrorBox(kStringBitmapLoad, st);
        return false;
    }
    // The display format is the picture's size in pixels.
    const int32_t width = m_scene ? m_scene->GetFormat().m_width : 0;
    const int32_t height = m_scene ? m_scene->GetFormat().m_height : 0;
    // A picture of exactly the display size still passes: at 1280 by 720 a width of 1281 is
    // refused, whatever the height. Without a scene the limits are 0, so a loaded picture is
    // refused.
    if (bitmap.GetWidth() > width || bitmap.GetHeight() > height) {
        ZRN_AppMessageBox(kStringBitmapTooLarge, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONWARNING);
        return false;
    }
    // The folder is dropped, so pictures with the same file name from different folders get the
    // same name.
    name = QFileInfo(QString::fromStdWString(request.m_fileName)).fileName().toStdWString();
    return true;
}

bool ZRN_VideoDialog::ChooseFont(QFont& font, bool editing) {
    // Works on a copy, so cancelling leaves the caller's font as it was. A new font starts from
    // the application's default one.
    QFont chosen = editing ? font : QFont();
    if (!ZRN_UIHooks::Get()->ChooseFont(this, chosen)) return false;
    // Set after the dialog so that it holds whatever the user picked there.
    chosen.setStyleStrategy(QFont::NoAntialias);
    font = chosen;
    return true;
}
