/*
 * Picks one camera's event tasks out of the UI thread's queue; the cast makes tasks of other types
 * fail the test, and a null camera matches nothing.
 */
#include "app/ModelEventTaskBase.h"
#include "core/UIThread.h"

bool ZRN_ModelEventTaskBase::IsForCamera(ZRN_Task* task, const ZRN_Camera* camera) {
    auto* modelTask = dynamic_cast<ZRN_ModelEventTaskBase*>(task);
    return modelTask && camera && modelTask->GetCamera() == camera;
}

void ZRN_ModelEventTaskBase::PurgeCamera(const ZRN_Camera* camera) {
    ZRN_UIThread::GetInstance()->Purge([camera](ZRN_Task* task) { return IsForCamera(task, camera); });
}
