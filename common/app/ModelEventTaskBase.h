#pragma once
#include "core/Task.h"

class ZRN_Camera;
class ZRN_UIThread;

// The part of every model event task that does not depend on the event type: the camera the
// event is about, so that removing a camera can discard its queued events and no other.
class ZRN_ModelEventTaskBase : public ZRN_Task {
public:
    virtual ZRN_Camera* GetCamera() const { return nullptr; }
    // Whether a queued UI-thread task is a model event task about this camera.
    static bool IsForCamera(ZRN_Task* task, const ZRN_Camera* camera);
    // On the UI thread: releases the queued event tasks of this camera without running them.
    static void PurgeCamera(const ZRN_Camera* camera);
};
