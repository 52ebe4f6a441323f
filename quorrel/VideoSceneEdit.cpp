/*
 * Edits a camera's overlay objects on top of its live video: each object gets a screen element
 * that can be selected, dragged, snapped, deleted or opened for text editing. SetCamera rebuilds
 * the elements from the camera's overlay group. MouseDown then settles the selection and the
 * anchor, MouseMove drags the selected elements, and MouseUp or CancelMode ends the drag.
 * m_selection holds pointers into m_overlayElements, so both must change together. Methods take
 * m_lock and call each other while holding it, so the lock has to be recursive; a "Locked" suffix
 * means the caller already holds it.
 */
#include "VideoSceneEdit.h"
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "overlay/VideoOverlayObject.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "scene/VideoRenderContext.h"
#include "video/PixelFormat.h"
#include "KeyboardState.h"
#include "TextEdit.h"
#include "VideoSceneElementOverlay.h"

ZRN_SOURCE_FILE();

namespace {
// Native resolution types of the overlay objects: 1920 x 1080 on model 9, else 720 x 480.
constexpr int32_t kModelHd = 9;
constexpr int32_t kNativeHd = 4;
constexpr int32_t kNativeSd = 0;
// KeyDown compares against Windows virtual-key codes, not Qt::Key values, so Delete is 46 and F2
// is 113.
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyDelete = 46;
constexpr int32_t kKeyF2 = 113;

// QApplication supplies the drag distance; without an application object the fallback is 10.
int32_t DragThreshold() { return qApp ? QApplication::startDragDistance() : 10; }
}  // namespace

ZRN_VideoSceneEdit::ZRN_VideoSceneEdit() {
    m_grid.SetVisible(false);
    m_centreCross.SetVisible(false);
}

ZRN_VideoSceneEdit::~ZRN_VideoSceneEdit() {
    delete m_editor;
    m_editor = nullptr;
    ZRN_Lock lock(m_lock);
    m_selection.clear();
}

// Passes the mode on to the existing elements; elements created later pick up m_editMode in
// AddNewObjectElementsLocked. The centre cross is the reverse of the mode: shown while not
// editing, hidden while editing.
void ZRN_VideoSceneEdit::SetEditMode(bool edit) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoSceneElement::SetEditMode(edit);
    for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) element->SetEditMode(edit);
    m_centreCross.SetVisible(!edit);
}

// The grid and the cross get the new format even when the base class reports a failure; its status
// is returned afterwards.
ZRN_Status ZRN_VideoSceneEdit::SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                                ZRN_VideoFrameAllocator* allocator) {
    ZRN_Lock lock(m_lock);
    const ZRN_Status st = ZRN_VideoSceneSingleChannel::SetDisplayFormat(displaySize, format, allocator);
    m_grid.SetDisplayFormat(displaySize, format, allocator);
    m_centreCross.SetDisplayFormat(displaySize, format, allocator);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::SetViewRect(const ZRN_Rect& rect) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoSceneSingleChannel::SetViewRect(rect);
    m_grid.SetViewRect(rect);
    // Layout works from the rectangle just set, so it must follow SetViewRect, here and for the
    // cross.
    m_grid.Layout();
    m_centreCross.SetViewRect(rect);
    m_centreCross.Layout();
    return ZRN_STATUS_OK;
}

void ZRN_VideoSceneEdit::OnResize(ZRN_VideoDevice* device, int32_t width, int32_t height) {
    ZRN_VideoSceneSingleChannel::OnResize(device, width, height);
    if (IsTextEditVisible()) EndTextEdit(true);
}

ZRN_Status ZRN_VideoSceneEdit::RenderVideo(ZRN_VideoRenderContext& context) {
    ZRN_Lock lock(m_lock);
    // The base scene is drawn first so that the grid, and then the cross, end up on top of the
    // picture.
    ZRN_VideoSceneSingleChannel::RenderVideo(context);
    // Grid and cross draw lines in back-buffer pixels, whatever the projection.
    if (m_grid.IsVisible()) m_grid.Render(context);
    if (m_centreCross.IsVisible()) m_centreCross.Render(context);
    return ZRN_STATUS_OK;
}

// The lock covers just the read of the pointer. SetCamera can replace the group afterwards, so do
// not keep the result across a camera change.
ZRN_DevicePropertiesVideoOverlay* ZRN_VideoSceneEdit::GetOverlayGroup() {
    ZRN_Lock lock(m_lock);
    return m_overlayGroup;
}

void ZRN_VideoSceneEdit::DeleteOverlayElementsLocked() {
    for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) delete element;
    m_overlayElements.clear();
    // The selection points at the elements just deleted, so it must be emptied in the same step,
    // under the same lock.
    m_selection.clear();
}

// Switches the scene to another camera, or to none when null. If the base class refuses the
// camera, the method returns before touching the elements, the group or the editor. After that
// point the old elements are gone, whatever the new camera offers.
ZRN_Status ZRN_VideoSceneEdit::SetCamera(ZRN_Camera* camera) {
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        ZRN_Camera* previous = m_camera;
        st = ZRN_VideoSceneSingleChannel::SetCamera(camera);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // The edited element is one of those about to be deleted, so the pointer is dropped first.
        // The editor widget is merely hidden here; the destructor deletes it.
        if (m_editedElement) {
            m_editedElement = nullptr;
            if (m_editor) m_editor->hide();
        }
        DeleteOverlayElementsLocked();
        m_overlayGroup = nullptr;
        // A frame from the old camera must not stay on screen under the new one. Setting the same
        // camera again keeps the frame.
        if (previous && camera != previous) m_liveVideo.ReleaseFrame();

        ZRN_DeviceProperties* properties =
            camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
        ZRN_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
        if (video) {
            m_overlayGroup = video->GetOverlay();
            ZRN_DevicePropertiesVideoStreaming* encoder = video->GetEncoder(0);
            int32_t w = 0, h = 0;
            if (encoder) encoder->GetResolutionSize(&w, &h);
            // The display format follows the first encoder's resolution, and is set again just
            // when that size is known and differs from the current one. The test for w > 0 also
            // protects the division by w below.
            if (m_overlayGroup && w > 0 && h > 0 && (w != m_format.m_width || h != m_format.m_height)) {
                ZRN_Size size(m_overlayGroup->GetNativeWidth(), m_overlayGroup->GetNativeHeight());
                // A native size of 10000 x 10000 carries no aspect ratio, so the height is scaled
                // to the picture: for 1920 x 1080 it becomes 1080 * 10000 / 1920 = 5625, giving
                // 10000 x 5625.
                if (size.m_cx == 10000 && size.m_cy == 10000) size = ZRN_Size(10000, h * 10000 / w);
                ZRN_VideoFormatInfo format;
                format.m_width = w;
                format.m_height = h;
                format.m_pitch = m_format.m_pitch;
                format.m_pixelType = m_format.m_pixelType;
                // Without a pixel type from an earlier format, assume four bytes per pixel, so a
                // 1920 pixel wide picture gets a pitch of 7680.
                if (format.m_pixelType == 0) {
                    format.m_pixelType = ZRN_PF_ARGB_8888;
                    format.m_pitch = w * 4;
                }
                // Has to come before the elements are created, because each new element is handed
                // m_displaySize and m_format as they stand at that moment.
                SetDisplayFormat(size, format, m_allocator);
            }
        }
        if (m_overlayGroup) {
            st = AddNewObjectElementsLocked();
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        } else if (video) {
            // A camera with video properties but no overlay group has nothing to edit, so edit
            // mode is switched off. With no video properties at all the mode stays as it was.
            SetEditMode(false);
        }
    }
    Invalidate(nullptr);
    return st;
}

// Creates elements for the group's objects that do not have one yet, so it can be called again
// after objects are added without making duplicates. It does not remove elements. Elements made
// before a failed allocation stay in the list.
ZRN_Status ZRN_VideoSceneEdit::AddNewObjectElementsLocked() {
    if (!m_overlayGroup) return ZRN_STATUS_OK;
    const bool hd = m_camera && m_camera->GetModelType() == kModelHd;
    // The group's lock is taken while m_lock is held. Code that needs both must take them in this
    // order, or two threads can deadlock.
    ZRN_Lock groupLock(m_overlayGroup->GetLock());
    for (ZRN_VideoOverlayObject* object : m_overlayGroup->GetObjects()) {
        const bool shown = std::any_of(m_overlayElements.begin(), m_overlayElements.end(),
                                       [object](ZRN_VideoSceneElementOverlay* e) { return e->GetObject() == object; });
        if (shown) continue;
        const ZRN_Size native = object->GetNativeResolution();
        // An object with a native resolution of 0 x 0 has none set yet, so it gets the default for
        // the camera model before an element is built on it.
        if (native.m_cx == 0 && native.m_cy == 0) object->SetNativeResolutionByType(hd ? kNativeHd : kNativeSd);
        ZRN_VideoSceneElementOverlay* element = new (std::nothrow) ZRN_VideoSceneElementOverlay(object);
        if (!element) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        element->SetDisplayFormat(m_displaySize, m_format, m_allocator);
        element->SetViewRect(m_viewRect);
        element->SetEditMode(m_editMode);
        m_overlayElements.push_back(element);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::AddNewObjectElements() {
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        st = AddNewObjectElementsLocked();
    }
    Invalidate(nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Returns the index of the first element under a window position, or -1. Where elements overlap,
// the lowest index wins. With cycle set, selected elements are skipped and, if exactly one is
// selected, the search starts behind it. The search does not wrap: with elements 0, 1 and 2
// stacked and 2 selected, it starts at 3 and returns -1, and MouseDown then searches again without
// cycle and gets 0.
int32_t ZRN_VideoSceneEdit::HitTest(int32_t x, int32_t y, bool cycle) {
    ZRN_Lock lock(m_lock);
    int32_t px = 0, py = 0;
    WindowToDisplay(x, y, px, py);
    size_t start = 0;
    if (cycle && m_selection.size() == 1) {
        auto it = std::find(m_overlayElements.begin(), m_overlayElements.end(), m_selection.front());
        if (it != m_overlayElements.end()) start = size_t(it - m_overlayElements.begin()) + 1;
    }
    for (size_t i = start; i < m_overlayElements.size(); ++i) {
        ZRN_VideoSceneElementOverlay* element = m_overlayElements[i];
        if (cycle && element->IsSelected()) continue;
        if (element->GetRect().Contains(px, py)) return int32_t(i);
    }
    return -1;
}

// Keeps just the list in step, without duplicates and in the order of selection; the element's own
// flag is set separately. Use SetElementSelected to change both.
void ZRN_VideoSceneEdit::UpdateSelectionList(ZRN_VideoSceneElementOverlay* element, bool selected) {
    ZRN_Lock lock(m_lock);
    auto it = std::find(m_selection.begin(), m_selection.end(), element);
    if (selected && it == m_selection.end()) m_selection.push_back(element);
    if (!selected && it != m_selection.end()) m_selection.erase(it);
}

void ZRN_VideoSceneEdit::SetElementSelected(ZRN_VideoSceneElementOverlay* element, bool selected) {
    ZRN_Lock lock(m_lock);
    element->SetSelected(selected);
    UpdateSelectionList(element, selected);
}

size_t ZRN_VideoSceneEdit::GetSelectionCount() {
    ZRN_Lock lock(m_lock);
    return m_selection.size();
}

ZRN_VideoSceneElementOverlay* ZRN_VideoSceneEdit::GetSelectedElement(size_t index) {
    ZRN_Lock lock(m_lock);
    return index < m_selection.size() ? m_selection[index] : nullptr;
}

bool ZRN_VideoSceneEdit::IsDragging() {
    ZRN_Lock lock(m_lock);
    // Non-empty drag bounds are the drag state itself: MouseMove fills them once the threshold is
    // passed, MouseUp and CancelMode empty them.
    return !m_dragBounds.IsEmpty();
}

void ZRN_VideoSceneEdit::ClearSelectionLocked() {
    while (!m_selection.empty()) {
        m_selection.front()->SetSelected(false);
        m_selection.pop_front();
    }
}

ZRN_Status ZRN_VideoSceneEdit::ClearSelection() {
    ZRN_Lock lock(m_lock);
    ClearSelectionLocked();
    return ZRN_STATUS_OK;
}

void ZRN_VideoSceneEdit::MouseDown(int32_t button, int32_t modifiers, int32_t x, int32_t y) {
    // An open text edit is ended before the selection can change, and for any button, including
    // the one ignored below.
    if (IsTextEditVisible()) EndTextEdit(true);
    bool changed = false;
    {
        ZRN_Lock lock(m_lock);
        if (button == 2) return;
        // With a selection present, button 1 on empty space or on a selected element leaves that
        // selection alone. On an unselected element it goes on and selects it like any other
        // press.
        if (button == 1 && !m_selection.empty()) {
            WindowToDisplay(x, y, m_anchorX, m_anchorY);
            const int32_t hit = HitTest(x, y, false);
            if (hit < 0 || m_overlayElements[size_t(hit)]->IsSelected()) return;
        }
        WindowToDisplay(x, y, m_anchorX, m_anchorY);
        // Lets MouseUp tell a plain click from a drag; MouseMove sets it once an element is
        // actually moved.
        m_moved = false;
        // Prefer an unselected element, so repeated clicks on a stack step through it. The second
        // search finds the selected element itself when nothing else lies there.
        int32_t hit = HitTest(x, y, true);
        if (hit < 0) hit = HitTest(x, y, false);
        ZRN_VideoSceneElementOverlay* target = hit >= 0 ? m_overlayElements[size_t(hit)] : nullptr;
        const bool targetWasSelected = target && target->IsSelected();
        const bool ctrl = (modifiers & ZRN_MK_CONTROL) != 0;
        // Ctrl toggles the target and leaves the others alone. Without Ctrl, a press on empty
        // space deselects everything, and a press on an unselected element selects it alone. A
        // press on an already selected element keeps the whole group, so that the group can be
        // dragged; MouseUp narrows it if no drag follows.
        for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) {
            bool selected = element->IsSelected();
            if (ctrl) {
                if (element == target) selected = !selected;
            } else if (!target) {
                selected = false;
            } else if (element == target) {
                selected = true;
            } else if (!targetWasSelected) {
                selected = false;
            }
            if (selected != element->IsSelected()) {
                element->SetSelected(selected);
                UpdateSelectionList(element, selected);
                changed = true;
            }
        }
    }
    if (changed) Invalidate(nullptr);
}

void ZRN_VideoSceneEdit::MouseMove(int32_t modifiers, int32_t x, int32_t y) {
    {
        ZRN_Lock lock(m_lock);
        if (!(modifiers & ZRN_MK_LBUTTON) || (modifiers & ZRN_MK_CONTROL)) return;
        int32_t px = 0, py = 0;
        WindowToDisplay(x, y, px, py);
        int32_t dx = px - m_anchorX, dy = py - m_anchorY;
        if (m_dragBounds.IsEmpty()) {
            const int32_t threshold = DragThreshold();
            // The drag starts when either axis exceeds the threshold: with 10, a move of (10, 10)
            // still waits and (11, 0) starts. The anchor stays put meanwhile, so the first step
            // covers the whole distance.
            if (std::abs(dx) <= threshold && std::abs(dy) <= threshold) return;
            // Starts inside out so that the first selected rectangle replaces all four edges; the
            // result is the union of the selected rectangles.
            ZRN_Rect bounds(0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000000), int32_t(0x80000000));
            for (ZRN_VideoSceneElementOverlay* element : m_selection) {
                const ZRN_Rect& r = element->GetRect();
                bounds.m_left = std::min(bounds.m_left, r.m_left);
                bounds.m_top = std::min(bounds.m_top, r.m_top);
                bounds.m_right = std::max(bounds.m_right, r.m_right);
                bounds.m_bottom = std::max(bounds.m_bottom, r.m_bottom);
            }
            m_dragBounds = bounds;
            SetSelectedElementsUpdateLocked(true);
            if (m_dragBounds.IsEmpty()) return;
        }
        // The union is clamped to the video rather than each element, which keeps the spacing
        // within a group. With a limit of 0 to 10000, bounds ending at 9900 and dx = 300, dx is
        // cut to 100.
        const ZRN_Rect& limit = m_liveVideo.GetRect();
        if (m_dragBounds.m_left + dx < limit.m_left)
            dx = limit.m_left - m_dragBounds.m_left;
        else if (m_dragBounds.m_right + dx >= limit.m_right)
            dx = limit.m_right - m_dragBounds.m_right;
        if (m_dragBounds.m_top + dy < limit.m_top)
            dy = limit.m_top - m_dragBounds.m_top;
        else if (m_dragBounds.m_bottom + dy >= limit.m_bottom)
            dy = limit.m_bottom - m_dragBounds.m_bottom;
        // A visible grid takes precedence over snapping to other objects, and Shift turns snapping
        // off for as long as it is held.
        int32_t mode = m_grid.IsVisible() ? ZRN_SNAP_GRID : ZRN_SNAP_OBJECTS;
        if (modifiers & ZRN_MK_SHIFT) mode = ZRN_SNAP_NONE;
        for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) {
            if (!element->IsSelected()) continue;
            m_moved = true;
            ZRN_Rect r = element->GetRect();
            r.Offset(dx, dy);
            // Snap adds its correction to dx and dy, so the elements later in this loop, the drag
            // bounds and the anchor all use the corrected distance.
            Snap(mode, r, dx, dy);
            element->SetRect(r);
        }
        m_dragBounds.Offset(dx, dy);
        // The anchor advances by the distance applied, not to the mouse position. If the mouse
        // moved 30 and clamping allowed 10, the other 20 remain in the next delta, so the elements
        // do not drift away from the pointer and slow movement can still leave a snap.
        m_anchorX += dx;
        m_anchorY += dy;
    }
    Invalidate(nullptr);
}

// Looks for an edge within less than SNAP_DISTANCE of a neighbour's edge or a grid line and adds
// the shift needed to dx and dy. The axes are handled independently, and the first match in order
// wins, not the nearest.
void ZRN_VideoSceneEdit::Snap(int32_t mode, ZRN_Rect& rect, int32_t& dx, int32_t& dy) {
    ZRN_Lock lock(m_lock);
    constexpr int32_t near = SNAP_DISTANCE - 1;
    auto close = [](int32_t a, int32_t b) { return std::abs(a - b) <= near; };
    if (mode == ZRN_SNAP_OBJECTS) {
        // Object snapping applies to a single selected element; a group moves freely.
        if (m_selection.size() != 1) return;
        bool snappedX = false, snappedY = false;
        for (ZRN_VideoSceneElementOverlay* other : m_overlayElements) {
            if (snappedX && snappedY) break;
            if (other->IsSelected()) continue;
            const ZRN_Rect& o = other->GetRect();
            if (!snappedX) {
                const int32_t l = rect.m_left, r = rect.m_right;
                int32_t shift = 0;
                // Like edges are tried before opposite ones: left to left, right to right, then
                // left to right and right to left. An edge already aligned counts as snapped with
                // a shift of 0, which stops later elements from pulling it away.
                if (close(l, o.m_left)) {
                    shift = o.m_left - l;
                    snappedX = true;
                } else if (close(r, o.m_right)) {
                    shift = o.m_right - r;
                    snappedX = true;
                } else if (close(l, o.m_right)) {
                    shift = o.m_right - l;
                    snappedX = true;
                } else if (close(r, o.m_left)) {
                    shift = o.m_left - r;
                    snappedX = true;
                }
                rect.m_left += shift;
                dx += shift;
            }
            if (!snappedY) {
                const int32_t t = rect.m_top, b = rect.m_bottom;
                int32_t shift = 0;
                if (close(t, o.m_top)) {
                    shift = o.m_top - t;
                    snappedY = true;
                } else if (close(b, o.m_bottom)) {
                    shift = o.m_bottom - b;
                    snappedY = true;
                } else if (close(t, o.m_bottom)) {
                    shift = o.m_bottom - t;
                    snappedY = true;
                } else if (close(b, o.m_top)) {
                    shift = o.m_top - b;
                    snappedY = true;
                }
                rect.m_top += shift;
                dy += shift;
            }
        }
    } else if (mode == ZRN_SNAP_GRID) {
        const ZRN_Rect ref = WindowToDisplayRect(m_grid.GetReferenceRect());
        const int32_t nx = m_grid.GetLinesX(), ny = m_grid.GetLinesY();
        if (nx >= 2) {
            for (int32_t i = 0; i < nx; ++i) {
                const int32_t x = ref.m_left + (i * ref.Width()) / (nx - 1);
                int32_t shift = 0;
                bool snapped = false;
                // The left edge is not matched with the last line, nor the right edge with the
                // first, since either would put the element outside the reference area. The
                // vertical axis follows the same rule.
                if (i < nx - 1 && close(rect.m_left, x)) {
                    shift = x - rect.m_left;
                    snapped = true;
                } else if (i > 0 && close(rect.m_right, x)) {
                    shift = x - rect.m_right;
                    snapped = true;
                }
                if (snapped) {
                    rect.m_left += shift;
                    dx += shift;
                    break;
                }
            }
        }
        if (ny >= 2) {
            for (int32_t i = 0; i < ny; ++i) {
                const int32_t y = ref.m_top + (i * ref.Height()) / (ny - 1);
                int32_t shift = 0;
                bool snapped = false;
                if (i < ny - 1 && close(rect.m_top, y)) {
                    shift = y - rect.m_top;
                    snapped = true;
                } else if (i > 0 && close(rect.m_bottom, y)) {
                    shift = y - rect.m_bottom;
                    snapped = true;
                }
                if (snapped) {
                    rect.m_top += shift;
                    dy += shift;
                    break;
                }
            }
        }
    }
}

void ZRN_VideoSceneEdit::MouseUp(int32_t button, int32_t modifiers, int32_t x, int32_t y) {
    bool changed = false;
    {
        ZRN_Lock lock(m_lock);
        if (button != 0) return;
        // Finishes the choice MouseDown left open: a click without a drag or Ctrl on a member of a
        // group reduces the selection to the element hit, or to nothing on empty space.
        if (!m_moved && m_selection.size() > 1) {
            const int32_t hit = HitTest(x, y, false);
            ZRN_VideoSceneElementOverlay* keep = hit >= 0 ? m_overlayElements[size_t(hit)] : nullptr;
            if (!(modifiers & ZRN_MK_CONTROL)) {
                // Iterates over a copy because UpdateSelectionList erases from m_selection, which
                // would invalidate the loop's iterators.
                std::deque<ZRN_VideoSceneElementOverlay*> selected = m_selection;
                for (ZRN_VideoSceneElementOverlay* element : selected) {
                    if (element == keep) continue;
                    element->SetSelected(false);
                    UpdateSelectionList(element, false);
                    changed = true;
                }
            }
        }
        m_dragBounds = ZRN_Rect();
        SetSelectedElementsUpdateLocked(false);
    }
    if (changed) Invalidate(nullptr);
}

void ZRN_VideoSceneEdit::DoubleClick(int32_t button, int32_t, int32_t x, int32_t y) {
    {
        ZRN_Lock lock(m_lock);
        if (button != 0 || !m_editMode) return;
        const int32_t hit = HitTest(x, y, false);
        if (hit < 0) return;
        ZRN_VideoSceneElementOverlay* element = m_overlayElements[size_t(hit)];
        // Text editing starts with exactly one element selected, so any other selection is
        // replaced by the element hit.
        if (!(m_selection.size() == 1 && m_selection.front() == element)) {
            ClearSelectionLocked();
            SetElementSelected(element, true);
        }
    }
    BeginTextEdit(0);
    Invalidate(nullptr);
}

void ZRN_VideoSceneEdit::KeyDown(int32_t key, int32_t) {
    // Shift is looked up just for Tab, where it reverses the direction.
    const bool shift = key == kKeyTab && ZRN_KeyboardState::IsShiftDown();
    switch (key) {
        case kKeyTab:
            if (GetOverlayElementCount() > 0) SelectNext(!shift);
            break;
        case kKeyEscape:
            ClearSelection();
            Invalidate(nullptr);
            break;
        case kKeyDelete:
            // Delete and F2 need edit mode, while Tab and Escape work without it.
            if (IsEditMode() && GetSelectionCount() > 0) DeleteSelected();
            break;
        case kKeyF2:
            if (IsEditMode() && GetSelectionCount() == 1 && !IsTextEditVisible()) BeginTextEdit(0);
            break;
        default:
            break;
    }
}

// Moves a single selection through the elements in list order, wrapping at both ends and starting
// from the one selected last. With no selection it picks the first element in either direction.
ZRN_Status ZRN_VideoSceneEdit::SelectNext(bool forward) {
    {
        ZRN_Lock lock(m_lock);
        if (m_overlayElements.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        size_t chosen = 0;
        if (!m_selection.empty()) {
            auto it = std::find(m_overlayElements.begin(), m_overlayElements.end(), m_selection.back());
            const size_t current = it == m_overlayElements.end() ? 0 : size_t(it - m_overlayElements.begin());
            const size_t n = m_overlayElements.size();
            // Adding n before subtracting keeps the unsigned value from wrapping below zero: with
            // 3 elements, going back from 0 gives (0 + 3 - 1) % 3 = 2.
            chosen = forward ? (current + 1) % n : (current + n - 1) % n;
        }
        const ZRN_Status st = ClearSelection();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        SetElementSelected(m_overlayElements[chosen], true);
    }
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

// Deletes the element and nulls the caller's pointer, but leaves m_selection alone, so the caller
// must deselect it first. Pass a separate variable, not a slot of m_overlayElements: the erase
// moves the next pointer into that slot, and that one would be deleted.
ZRN_Status ZRN_VideoSceneEdit::RemoveOverlayElement(ZRN_VideoSceneElementOverlay*& element) {
    ZRN_Lock lock(m_lock);
    auto it = std::find(m_overlayElements.begin(), m_overlayElements.end(), element);
    if (!element || it == m_overlayElements.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_overlayElements.erase(it);
    if (m_editedElement == element) m_editedElement = nullptr;
    delete element;
    element = nullptr;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::DeleteSelected() {
    ZRN_Status result = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        // Each pass pops an element before anything can fail, so the loop ends even on errors; the
        // first error is the one returned.
        while (!m_selection.empty()) {
            ZRN_VideoSceneElementOverlay* element = m_selection.front();
            element->SetSelected(false);
            m_selection.pop_front();
            // The object is fetched while the element still exists, because it is needed after the
            // element is gone, to remove it from the camera's overlay group.
            ZRN_VideoOverlayObject* object = element->GetObject();
            element->DetachObject();
            ZRN_Status st = RemoveOverlayElement(element);
            if (st != ZRN_STATUS_OK && result == ZRN_STATUS_OK) result = st;
            if (object && m_overlayGroup) {
                st = m_overlayGroup->RemoveObject(&object);
                if (st != ZRN_STATUS_OK) {
                    ZRN_FAIL(st);
                    if (result == ZRN_STATUS_OK) result = st;
                }
            }
        }
    }
    Invalidate(nullptr);
    return result;
}

// Ends a drag without undoing it: the elements stay where the last MouseMove put them.
void ZRN_VideoSceneEdit::CancelMode() {
    Invalidate(nullptr);
    ZRN_Lock lock(m_lock);
    m_dragBounds = ZRN_Rect();
    SetSelectedElementsUpdateLocked(false);
}

// Text alone and images alone have their own menus; a mix, or neither, gets the general one.
int32_t ZRN_VideoSceneEdit::GetContextMenuPopup() {
    ZRN_SelectionDetails details;
    GetSelectionDetails(details);
    if (details.m_hasText && !details.m_hasImage) return ZRN_POPUP_TEXT;
    if (details.m_hasImage && !details.m_hasText) return ZRN_POPUP_IMAGE;
    return ZRN_POPUP_GENERAL;
}

int32_t ZRN_VideoSceneEdit::ContextMenu(int32_t x, int32_t y, QWidget* owner, int32_t& menuX, int32_t& menuY) {
    menuX = x;
    menuY = y;
    // By Windows convention, (-1, -1) means the menu was opened from the keyboard, so there is no
    // mouse position. The menu then goes 5 pixels inside the video's top left corner, converted to
    // screen coordinates when an owner is given.
    if (x == -1 && y == -1) {
        const ZRN_Rect video = GetVideoRect();
        QPoint point(video.m_left + 5, video.m_top + 5);
        if (owner) point = owner->mapToGlobal(point);
        menuX = point.x();
        menuY = point.y();
    }
    return GetContextMenuPopup();
}

// Visibility also decides the snapping mode in MouseMove. Passing false for redraw lets a caller
// change several grid settings and repaint once.
ZRN_Status ZRN_VideoSceneEdit::SetGridVisible(bool visible, bool redraw) {
    {
        ZRN_Lock lock(m_lock);
        m_grid.SetVisible(visible);
    }
    if (redraw) Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

// The counts also define the snap positions; a count below 2 turns grid snapping off for that
// axis.
ZRN_Status ZRN_VideoSceneEdit::SetGridLines(int32_t x, int32_t y, bool redraw) {
    {
        ZRN_Lock lock(m_lock);
        m_grid.SetLines(x, y);
    }
    if (redraw) Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::SetSafeAreas(int32_t actionX, int32_t actionY, int32_t titleX, int32_t titleY,
                                            bool redraw) {
    {
        ZRN_Lock lock(m_lock);
        m_grid.SetActionSafe(actionX, actionY);
        m_grid.SetTitleSafe(titleX, titleY);
    }
    if (redraw) Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

// A mode out of range is logged and the grid keeps its current one; the returned status is OK in
// both cases.
ZRN_Status ZRN_VideoSceneEdit::SetGridBorderMode(int32_t mode, bool redraw) {
    if (mode < ZRN_VideoSceneGrid::ZRN_BORDER_NONE || mode > ZRN_VideoSceneGrid::ZRN_BORDER_TITLE_SAFE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Grid - Invalid border mode %d", mode);
    } else {
        ZRN_Lock lock(m_lock);
        m_grid.SetBorderMode(mode);
    }
    if (redraw) Invalidate(nullptr);
    return ZRN_STATUS_OK;
}
