#pragma once
#include <cstdint>
#include <string>
#include "core/Color.h"
#include "core/Rect.h"
#include "core/Size.h"
#include "core/Status.h"

// The text objects of a camera's video overlay as the camera model reaches them: the overlay
// lives with the configuration model above the camera, so the camera sees it through this
// interface. An object is handed out as an opaque handle (the overlay object itself, which is
// also what OnPropertyChanged names); a handle stays valid while the object is in the overlay.
// Rectangles are in the object's own frame (its native resolution).
class ZRN_ITextOverlays {
public:
    using Handle = void*;

    virtual ~ZRN_ITextOverlays() = default;

    // The overlay itself, the object that OnPropertyChanged names when a text object was added.
    virtual void* GetOverlayObject() = 0;
    // The text object with that index, or null. An object of another kind that holds the
    // index gives it up (its index becomes -1).
    virtual Handle FindText(int32_t index) = 0;
    // A new text object with that index, in the frame of an output resolution code (-1 keeps
    // the default frame), added to the overlay. 101 when it cannot be made.
    virtual ZRN_Status AddText(int32_t index, int32_t frameCode, Handle& object) = 0;

    virtual ZRN_Color GetTextColor(Handle object) = 0;
    virtual void SetTextColor(Handle object, const ZRN_Color& color) = 0;
    virtual std::wstring GetText(Handle object) = 0;
    virtual void SetText(Handle object, const std::wstring& text) = 0;
    // The visible phase of the object's show/hide cycle.
    virtual bool IsTextShown(Handle object) = 0;
    virtual void SetTextShown(Handle object, bool shown) = 0;
    virtual ZRN_Rect GetTextRect(Handle object) = 0;
    virtual void SetTextRect(Handle object, const ZRN_Rect& rect) = 0;
    // The object's frame (native resolution); 0 x 0 when unset.
    virtual ZRN_Size GetTextFrame(Handle object) = 0;
};
