#pragma once
#include "scene/VideoSceneWindowHost.h"

// The window-host adapter a window holds for its scene: every call goes to the owning window's
// GetNativeWindow, StartTimer, StopTimer and Invalidate.
template <typename T>
class ZRN_VideoSceneWindowHostForwarderT : public ZRN_VideoSceneWindowHost {
public:
    explicit ZRN_VideoSceneWindowHostForwarderT(T* owner) : m_owner(owner) {}
    void* GetWindow() override { return m_owner->GetNativeWindow(); }
    void StartTimer(int32_t& id, uint32_t milliseconds) override { m_owner->StartTimer(id, milliseconds); }
    void StopTimer(int32_t id) override { m_owner->StopTimer(id); }
    void Invalidate(const ZRN_Rect* rect) override { m_owner->Invalidate(rect); }

private:
    T* m_owner;
};
