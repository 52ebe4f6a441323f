#pragma once
#include <QFont>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include "core/Color.h"
#include "overlay/FontDescription.h"
#include "overlay/VideoOverlayObjectText.h"
#include "scene/VideoSceneGrid.h"
#include "scene/VideoScenePtzIndicator.h"
#include "SelectionDetails.h"
#include "SelectionVisitor.h"
#include "VideoSceneSingleChannel.h"

class QWidget;
class ZRN_Bitmap;
class ZRN_DevicePropertiesVideoOverlay;
class ZRN_Image;
class ZRN_TextEdit;

// The scene the controller makes for every camera: the single-channel scene with one overlay
// element per overlay object of the camera's overlay group, edited on the video. Overlays are
// selected with the mouse or Tab, moved (never resized) with snapping to other overlays or to the
// editing grid, deleted, changed through the selection operations, and their texts edited in place.
//
// Mouse input: buttons 0 left, 1 right, 2 middle; modifier bits 1 Ctrl, 2 Shift, 4 left button,
// 8 right button, 16 middle button; x and y in window pixels of the host's client area.
//
// Everything here holds the scene's lock, taken on the UI thread; the output's thread reaches the
// scene only through SetDisplayFormat and OnFrame.
class ZRN_VideoSceneEdit : public ZRN_VideoSceneSingleChannel {
public:
    enum ZRN_eKeyFlags : int32_t {
        ZRN_MK_CONTROL = 0x01,
        ZRN_MK_SHIFT = 0x02,
        ZRN_MK_LBUTTON = 0x04,
        ZRN_MK_RBUTTON = 0x08,
        ZRN_MK_MBUTTON = 0x10,
    };
    enum ZRN_eSnapMode : int32_t { ZRN_SNAP_NONE = 0, ZRN_SNAP_OBJECTS = 1, ZRN_SNAP_GRID = 2 };
    // Display units within which an edge snaps (149 snaps, 150 does not).
    static constexpr int32_t SNAP_DISTANCE = 150;
    // The pop-ups of the context menu.
    enum ZRN_ePopup : int32_t { ZRN_POPUP_GENERAL = 0, ZRN_POPUP_TEXT = 1, ZRN_POPUP_IMAGE = 2, ZRN_POPUP_GRID = 3 };
    static constexpr int32_t CONTEXT_MENU_ID = 165;
    // The text of a new text overlay.
    static constexpr int32_t STRING_TEXT_LABEL = 205;

    ZRN_VideoSceneEdit();
    ~ZRN_VideoSceneEdit() override;

    void SetEditMode(bool edit) override;
    ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override;
    ZRN_Status SetViewRect(const ZRN_Rect& rect) override;
    void OnResize(ZRN_VideoDevice* device, int32_t width, int32_t height) override;
    ZRN_Status RenderVideo(ZRN_VideoRenderContext& context) override;
    ZRN_Status SetCamera(ZRN_Camera* camera) override;
    // One element for every object of the camera's overlay group that has none yet (a text the
    // camera added while the scene showed); the elements there and the selection stay.
    ZRN_Status AddNewObjectElements();

    // Input from the video window.
    void MouseDown(int32_t button, int32_t modifiers, int32_t x, int32_t y);
    void MouseUp(int32_t button, int32_t modifiers, int32_t x, int32_t y);
    void MouseMove(int32_t modifiers, int32_t x, int32_t y);
    void DoubleClick(int32_t button, int32_t modifiers, int32_t x, int32_t y);
    void KeyDown(int32_t key, int32_t repeatCount);
    void CancelMode();
    // The pop-up of menu 165 for the selection, and the point to show it at: (x, y) in screen
    // coordinates, or (-1, -1) from the keyboard, which gives the video rectangle's top-left
    // corner plus (5, 5) mapped to the screen through the owner window.
    int32_t ContextMenu(int32_t x, int32_t y, QWidget* owner, int32_t& menuX, int32_t& menuY);
    int32_t GetContextMenuPopup();

    // Selection.
    int32_t HitTest(int32_t x, int32_t y, bool cycle);
    void UpdateSelectionList(ZRN_VideoSceneElementOverlay* element, bool selected);
    ZRN_Status ClearSelection();
    ZRN_Status SelectNext(bool forward);
    ZRN_Status DeleteSelected();
    ZRN_Status RemoveOverlayElement(ZRN_VideoSceneElementOverlay*& element);
    void Snap(int32_t mode, ZRN_Rect& rect, int32_t& dx, int32_t& dy);
    void SetElementSelected(ZRN_VideoSceneElementOverlay* element, bool selected);
    size_t GetSelectionCount();
    ZRN_VideoSceneElementOverlay* GetSelectedElement(size_t index);
    bool IsDragging();
    ZRN_DevicePropertiesVideoOverlay* GetOverlayGroup();

    // Reading the selection.
    int32_t GetSelectionType();
    bool IsTextSelection() { return GetSelectionType() == 0; }
    bool IsImageTypeSelection() { return GetSelectionType() == 1; }
    bool IsUniformSelection() {
        const int32_t type = GetSelectionType();
        return type == 0 || type == 1;
    }
    void GetSelectionDetails(ZRN_SelectionDetails& details);
    bool AreSelectedImagesAvailable();
    ZRN_Status GetSelectedElementsFontIndex(int32_t& index);
    ZRN_Status GetSelectedElementsColor(ZRN_Color& color, int32_t colorType);
    ZRN_Status GetSelectedElementsText(std::wstring& text);
    ZRN_Status GetSelectedElementsNativeResolution(ZRN_Size& size);
    ZRN_Status GetSelectedElementsImageIndex(std::wstring& name);

    // Changing the selection.
    ZRN_Status SetSelectedElementsPredefinedText(const std::vector<ZRN_VideoOverlayObjectText::ZRN_ePredefinedLabel>& labels);
    ZRN_Status AppendSelectedElementsPredefinedText(const std::vector<ZRN_VideoOverlayObjectText::ZRN_ePredefinedLabel>& labels);
    ZRN_Status SetSelectedElementsFontIndex(int32_t index);
    ZRN_Status SetSelectedElementsText(const std::wstring& text);
    ZRN_Status SetSelectedElementsImageIndex(const std::wstring& name);
    ZRN_Status SetSelectedElementsNativeResolution(const ZRN_Size& size);
    // ZRN_STATUS_INVALID_CALL for a colour type that a selected object's kind lacks.
    ZRN_Status SetSelectedElementsColor(const ZRN_Color& color, int32_t colorType);

    // Objects, fonts and images of the overlay group.
    ZRN_Status AddObjectElement(ZRN_VideoOverlayObject* object, ZRN_VideoSceneElementOverlay*& element);
    ZRN_Status AddTextObject(ZRN_VideoSceneElementOverlay*& element);
    ZRN_Status AddImageObject(const ZRN_Image& image, const std::wstring& name, ZRN_VideoSceneElementOverlay*& element);
    ZRN_Status RemoveAllOverlayElements();
    int32_t GetFontCount();
    ZRN_Status GetFontAsGdi(int32_t index, QFont& font);
    ZRN_Status AddFontFromGdi(const QFont& font);
    ZRN_Status ReplaceFontFromGdi(int32_t index, const QFont& font);
    ZRN_Status RemoveAllFonts();
    int32_t GetImageCount();
    ZRN_Status AddImage(const ZRN_Image& image, const std::wstring& name);
    ZRN_Status RemoveAllImages();

    // The editing grid.
    ZRN_Status SetGridVisible(bool visible, bool redraw);
    ZRN_Status SetGridLines(int32_t x, int32_t y, bool redraw);
    ZRN_Status SetSafeAreas(int32_t actionX, int32_t actionY, int32_t titleX, int32_t titleY, bool redraw);
    ZRN_Status SetGridBorderMode(int32_t mode, bool redraw);
    ZRN_VideoSceneGrid& GetGrid() { return m_grid; }
    ZRN_VideoScenePtzIndicator& GetCentreCross() { return m_centreCross; }

    // The in-place text editor: a child of the window given here (the video window).
    void SetEditorParent(QWidget* parent);
    ZRN_Status BeginTextEdit(int32_t selectionIndex);
    ZRN_Status EndTextEdit(bool commit);
    bool IsTextEditVisible();
    ZRN_TextEdit* GetTextEdit() { return m_editor; }
    ZRN_VideoSceneElementOverlay* GetEditedElement() { return m_editedElement; }
    // Grows or shrinks the font by pixel steps until the text just fits the rectangle.
    static void AutoFitFont(QFont& font, const std::wstring& text, const ZRN_Rect& rect);

    // Conversion between a bitmap font's description and a toolkit font.
    static QFont FontFromDescription(const ZRN_FontDescription& description);
    static ZRN_FontDescription DescriptionFromFont(const QFont& font);

protected:
    void WalkSelection(ZRN_SelectionVisitor& visitor);
    ZRN_Status SetSelectedElementsUpdateLocked(bool locked);
    // A second walk that sizes each selected element to its content, then a repaint.
    void AutoSizeSelection();
    void DeleteOverlayElementsLocked();
    void ClearSelectionLocked();
    ZRN_Status AddNewObjectElementsLocked();

    std::deque<ZRN_VideoSceneElementOverlay*> m_selection;
    ZRN_DevicePropertiesVideoOverlay* m_overlayGroup = nullptr;
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
    bool m_moved = false;
    ZRN_Rect m_dragBounds;
    ZRN_TextEdit* m_editor = nullptr;
    QPointer<QWidget> m_editorParent;
    QFont m_editorFont;
    ZRN_VideoSceneElementOverlay* m_editedElement = nullptr;
    ZRN_VideoSceneGrid m_grid;
    ZRN_VideoScenePtzIndicator m_centreCross;
};
