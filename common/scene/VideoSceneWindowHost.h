#pragma once
#include <cstdint>

class ZRN_Rect;

// The window that shows a scene, as the scene reaches it.
class ZRN_VideoSceneWindowHost {
public:
    virtual ~ZRN_VideoSceneWindowHost() = default;
    // The window's native handle.
    virtual void* GetWindow() = 0;
    // Stores the host's own timer id in id, stops a running timer of that id and starts it with
    // the period; the window then calls the scene's OnTimer.
    virtual void StartTimer(int32_t& id, uint32_t milliseconds) = 0;
    virtual void StopTimer(int32_t id) = 0;
    // Asks for a repaint of a rectangle of the client area (null: all of it) without erasing.
    virtual void Invalidate(const ZRN_Rect* rect) = 0;
};
