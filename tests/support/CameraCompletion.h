#pragma once
#include "camera/Camera.h"
#include "comm/Message.h"
#include "core/Clock.h"
#include "core/CriticalSection.h"
#include "support/WorkerDrain.h"

namespace zrntest {

// Returns once the camera's completion of a message it queued has run to its end, after the
// message's own report of its end. The camera hears of the message on the Worker or on the
// thread of its link: its completion has begun once the message is no longer its child, and has
// ended once the camera's lock, under which it runs, is free again; what it posted to the Worker
// has run once the Worker is drained.
inline void WaitForCameraCompletion(ZRN_Camera& camera, const ZRN_Message* message) {
    for (int i = 0; i < 1000 && camera.GetFirstChild() == message; ++i) SleepMilliseconds(1);
    { ZRN_Lock hold(camera.GetLock()); }
    DrainWorker();
}

}  // namespace zrntest
