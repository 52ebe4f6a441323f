// ZRN_Camera: the text objects of the device properties' overlay.
#include <algorithm>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "core/LogSite.h"

// Reads and changes the camera's text overlays, which are held by the device properties and
// addressed by index. The public calls reach their object through FindTextOverlay, which adds the
// object when the index has none yet, so even a getter can create one and announce it. Setters
// then write through the overlay interface and, if the caller asks, send the change notifications.
// Rectangles are stored in the pixels of the object's own frame and converted to and from the
// caller's display size.
ZRN_SOURCE_FILE();

namespace {

// The frame format of a new text object by model type (-1: the object's default).
int32_t FrameCodeForModel(int32_t modelType) {
    switch (modelType) {
        case 6:
        case 10:
        case 12:
            return 0;  // 720 x 480
        case 9:
            return 4;  // 1920 x 1080
        default:
            return -1;
    }
}

// Multiplies x by to/from width and y by to/from height, so going from 960 x 540 to 1920 x 1080
// doubles both. Both sides of `from` must be nonzero; callers check this first.
ZRN_Rect ScaleRect(const ZRN_Rect& rect, const ZRN_Size& from, const ZRN_Size& to) {
    ZRN_Rect scaled = rect;
    scaled.Scale(static_cast<double>(to.m_cx) / from.m_cx, static_cast<double>(to.m_cy) / from.m_cy);
    return scaled;
}

}  // namespace

// On success both out parameters are set and `object` is not null. Without device properties or an
// overlay interface it fails with ZRN_STATUS_OPERATION_FAILED and leaves `object` null.
ZRN_Status ZRN_Camera::FindTextOverlay(int32_t index, ZRN_ITextOverlays*& overlays,
                                       ZRN_ITextOverlays::Handle& object) {
    object = nullptr;
    overlays = m_deviceProperties ? m_deviceProperties->GetTextOverlays() : nullptr;
    if (!overlays) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Searched whatever the number of objects: an index is a name, not a position, and a
    // search cut at the count would add a second object for the same index on every call.
    object = overlays->FindText(index);
    if (object) return ZRN_STATUS_OK;
    // The model only matters here, at creation; an object that was found keeps the format it has.
    const ZRN_Status st = overlays->AddText(index, FrameCodeForModel(GetModelType()), object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Sent on creation whatever `notify` flag the setter was given, since that flag is not passed
    // down here.
    NotifyPropertyChanged(overlays->GetOverlayObject(), ZRN_PROPERTY_TEXT_OVERLAY_ADDED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetTextOverlay(int32_t index, ZRN_ITextOverlays::Handle& object) {
    ZRN_ITextOverlays* overlays = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The object's own change is sent between two notifications on the device properties, with the
// edit-done one last. With `notify` false none of the three goes out.
void ZRN_Camera::NotifyTextOverlayChanged(ZRN_ITextOverlays::Handle object, bool notify) {
    if (!notify) return;
    NotifyPropertyChanged(m_deviceProperties, ZRN_PROPERTY_DEVICE);
    NotifyPropertyChanged(object, ZRN_PROPERTY_TEXT_OVERLAY_CHANGED);
    NotifyPropertyChanged(m_deviceProperties, ZRN_PROPERTY_OVERLAY_EDIT_DONE);
}

ZRN_Status ZRN_Camera::SetTextOverlayColor(int32_t index, const ZRN_Color& color, bool notify) {
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    overlays->SetTextColor(object, color);
    NotifyTextOverlayChanged(object, notify);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetTextOverlayText(int32_t index, const std::wstring& text, bool notify) {
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    overlays->SetText(object, text);
    NotifyTextOverlayChanged(object, notify);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetTextOverlayShown(int32_t index, bool shown, bool notify) {
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    overlays->SetTextShown(object, shown);
    NotifyTextOverlayChanged(object, notify);
    return ZRN_STATUS_OK;
}

// `rect` is both input and output: it arrives in display coordinates and returns as the area
// really stored, after clamping.
ZRN_Status ZRN_Camera::SetTextOverlayRect(int32_t index, const ZRN_Size& display, ZRN_Rect& rect, bool notify) {
    // Checked before the lookup, so a bad size neither divides by zero nor adds an object.
    if (display.m_cx <= 0 || display.m_cy <= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Size frame = overlays->GetTextFrame(object);
    // With no usable frame size the display stands in for it, which makes the scale 1 and clamps
    // to the display.
    if (frame.m_cx <= 0 || frame.m_cy <= 0) frame = display;
    ZRN_Rect native = ScaleRect(rect, display, frame);
    // Left and top go first because they are the lower bounds for right and bottom; std::clamp
    // needs low <= high. Example: display 960 x 540, frame 1920 x 1080, left -10 and right 1000
    // scale to -20 and 2000, are stored as 0 and 1920, and return as 0 and 960.
    native.m_left = std::clamp(native.m_left, 0, frame.m_cx);
    native.m_top = std::clamp(native.m_top, 0, frame.m_cy);
    native.m_right = std::clamp(native.m_right, native.m_left, frame.m_cx);
    native.m_bottom = std::clamp(native.m_bottom, native.m_top, frame.m_cy);
    overlays->SetTextRect(object, native);
    rect = ScaleRect(native, frame, display);
    NotifyTextOverlayChanged(object, notify);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetTextOverlayColor(int32_t index, ZRN_Color& color) {
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    color = overlays->GetTextColor(object);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetTextOverlayText(int32_t index, std::wstring& text) {
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    text = overlays->GetText(object);
    return ZRN_STATUS_OK;
}

// Gives 1 for non-empty text and 0 for empty; `has` is left untouched on failure.
ZRN_Status ZRN_Camera::HasTextOverlayText(int32_t index, int32_t& has) {
    std::wstring text;
    const ZRN_Status st = GetTextOverlayText(index, text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    has = text.empty() ? 0 : 1;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::IsTextOverlayShown(int32_t index, int32_t& shown) {
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    shown = overlays->IsTextShown(object) ? 1 : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetTextOverlayRect(int32_t index, const ZRN_Size& display, ZRN_Rect& rect) {
    ZRN_ITextOverlays* overlays = nullptr;
    ZRN_ITextOverlays::Handle object = nullptr;
    const ZRN_Status st = FindTextOverlay(index, overlays, object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const ZRN_Rect native = overlays->GetTextRect(object);
    ZRN_Size frame = overlays->GetTextFrame(object);
    // Scaling needs both sizes to be positive. Otherwise the caller gets the stored rectangle
    // unscaled with an OK status, whereas SetTextOverlayRect rejects a bad display size.
    if (frame.m_cx <= 0 || frame.m_cy <= 0 || display.m_cx <= 0 || display.m_cy <= 0) {
        rect = native;
        return ZRN_STATUS_OK;
    }
    rect = ScaleRect(native, frame, display);
    return ZRN_STATUS_OK;
}
