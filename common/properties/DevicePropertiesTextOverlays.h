#pragma once
#include "camera/ITextOverlays.h"

class ZRN_DeviceProperties;
class ZRN_DevicePropertiesVideoOverlay;

// The camera's view of the text objects in the overlay of a device-properties record's video
// group. It looks the overlay up on every call, so a record whose video group was read anew is
// seen as it is now. Handles are the ZRN_VideoOverlayObjectText objects themselves.
class ZRN_DevicePropertiesTextOverlays : public ZRN_ITextOverlays {
public:
    explicit ZRN_DevicePropertiesTextOverlays(ZRN_DeviceProperties& record) : m_record(record) {}

    // The record's overlay, or null without a video group or overlay.
    ZRN_DevicePropertiesVideoOverlay* GetOverlay();

    void* GetOverlayObject() override;
    Handle FindText(int32_t index) override;
    ZRN_Status AddText(int32_t index, int32_t frameCode, Handle& object) override;
    ZRN_Color GetTextColor(Handle object) override;
    void SetTextColor(Handle object, const ZRN_Color& color) override;
    std::wstring GetText(Handle object) override;
    void SetText(Handle object, const std::wstring& text) override;
    bool IsTextShown(Handle object) override;
    void SetTextShown(Handle object, bool shown) override;
    ZRN_Rect GetTextRect(Handle object) override;
    void SetTextRect(Handle object, const ZRN_Rect& rect) override;
    ZRN_Size GetTextFrame(Handle object) override;

private:
    ZRN_DeviceProperties& m_record;
};
