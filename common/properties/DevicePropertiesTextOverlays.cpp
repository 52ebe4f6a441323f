/*
 * Adapts the overlay of a device-properties record to the camera's text-overlay interface.
 * FindText and AddText reach the overlay through the record's video group and hand out handles;
 * the remaining accessors cast a handle back to its text object and forward the call. The overlay
 * owns the objects, so a handle is usable only as long as the overlay keeps its object.
 */
#include "properties/DevicePropertiesTextOverlays.h"
#include <new>
#include "core/LogSite.h"
#include "overlay/VideoOverlayObjectText.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideoOverlay.h"

ZRN_SOURCE_FILE();

namespace {

// The cast is unchecked. A handle must come from FindText, which tests the type, or from AddText,
// which creates a text object, and must not be null.
ZRN_VideoOverlayObjectText* Text(ZRN_ITextOverlays::Handle object) {
    return static_cast<ZRN_VideoOverlayObjectText*>(object);
}

}  // namespace

ZRN_DevicePropertiesVideoOverlay* ZRN_DevicePropertiesTextOverlays::GetOverlay() {
    ZRN_DevicePropertiesVideo* video = m_record.GetVideo();
    return video ? video->GetOverlay() : nullptr;
}

void* ZRN_DevicePropertiesTextOverlays::GetOverlayObject() { return GetOverlay(); }

ZRN_ITextOverlays::Handle ZRN_DevicePropertiesTextOverlays::FindText(int32_t index) {
    ZRN_DevicePropertiesVideoOverlay* overlay = GetOverlay();
    if (!overlay) return nullptr;
    // Held for the walk over the list and released on return, so it does not cover later use of
    // the handle.
    ZRN_Lock lock(overlay->GetLock());
    for (ZRN_VideoOverlayObject* object : overlay->GetObjects()) {
        if (!object || object->GetPublicIndex() != index) continue;
        // With an object of another kind and a text object both at index 2, in that order, the
        // first is set to -1 and the search goes on to return the second.
        if (object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_TEXT) return object;
        // Only text objects answer to an index here: another kind gives it up.
        object->SetPublicIndex(-1);
    }
    return nullptr;
}

ZRN_Status ZRN_DevicePropertiesTextOverlays::AddText(int32_t index, int32_t frameCode, Handle& object) {
    // Cleared first, so the caller gets a null handle on each failure path.
    object = nullptr;
    ZRN_DevicePropertiesVideoOverlay* overlay = GetOverlay();
    if (!overlay) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    auto* text = new (std::nothrow) ZRN_VideoOverlayObjectText();
    if (!text) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The index and resolution are set before AddObject, so the overlay receives a finished
    // object. A negative frame code keeps the resolution the object was constructed with.
    text->SetPublicIndex(index);
    if (frameCode >= 0) text->SetNativeResolutionByType(frameCode);
    // The overlay owns the object from here on, even when it reports a failure.
    const ZRN_Status st = overlay->AddObject(text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    object = text;
    return ZRN_STATUS_OK;
}

ZRN_Color ZRN_DevicePropertiesTextOverlays::GetTextColor(Handle object) { return Text(object)->GetForeColor(); }

void ZRN_DevicePropertiesTextOverlays::SetTextColor(Handle object, const ZRN_Color& color) {
    Text(object)->SetForeColor(color);
}

std::wstring ZRN_DevicePropertiesTextOverlays::GetText(Handle object) { return Text(object)->GetText(); }

void ZRN_DevicePropertiesTextOverlays::SetText(Handle object, const std::wstring& text) {
    // Passed as a C string, so text after an embedded null character is dropped.
    Text(object)->SetText(text.c_str());
}

bool ZRN_DevicePropertiesTextOverlays::IsTextShown(Handle object) { return Text(object)->IsVisible(); }

void ZRN_DevicePropertiesTextOverlays::SetTextShown(Handle object, bool shown) { Text(object)->SetVisible(shown); }

ZRN_Rect ZRN_DevicePropertiesTextOverlays::GetTextRect(Handle object) { return Text(object)->GetRect(); }

void ZRN_DevicePropertiesTextOverlays::SetTextRect(Handle object, const ZRN_Rect& rect) { Text(object)->SetRect(rect); }

ZRN_Size ZRN_DevicePropertiesTextOverlays::GetTextFrame(Handle object) { return Text(object)->GetNativeResolution(); }
