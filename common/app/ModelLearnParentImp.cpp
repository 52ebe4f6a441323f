/*
 * Turns the end of a learn sequence into events. OnChildDone unhooks the sequence, empties its
 * found queue and decides from the status whether the devices are reported or deleted. It then
 * posts one event per reported device and, whatever the status, a final event that carries the
 * sequence.
 */
#include "app/ModelLearnParentImp.h"
#include <chrono>
#include <thread>
#include <vector>
#include "app/ModelEventTask.h"
#include "app/ModelLearnStatusEvent.h"
#include "camera/Camera.h"
#include "comm/Message.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_ModelLearnParent::ZRN_ModelLearnParentImp::ZRN_ModelLearnParentImp(ZRN_ModelLearnParent* parent,
                                                                       TakeFoundDevice takeFoundDevice)
    : m_parent(parent), m_takeFoundDevice(std::move(takeFoundDevice)) {}

ZRN_ModelLearnParent::ZRN_ModelLearnParentImp::~ZRN_ModelLearnParentImp() = default;

ZRN_Status ZRN_ModelLearnParent::ZRN_ModelLearnParentImp::OnChildDone(ZRN_Message* child) {
    // Held until the end of this call: the learn parent may already have let go.
    std::shared_ptr<ZRN_ModelLearnParentImp> keep = std::move(m_self);
    ZRN_Message* removed = RemoveChild(child);
    if (removed != child) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The learn received a response for a message that it did not send!!!");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // When no child was removed, the reported message itself supplies the status and the
        // devices.
        if (!removed) removed = child;
    }
    ZRN_Status status = removed ? removed->GetStatus() : ZRN_STATUS_UNEXPECTED_NULL_POINTER;

    std::vector<ZRN_Camera*> found;
    if (removed && m_takeFoundDevice) {
        while (ZRN_Camera* device = m_takeFoundDevice(removed)) found.push_back(device);
    }
    bool report = status == ZRN_STATUS_OK;
    // An aborted learn that found something counts as a success: ABORT with 2 devices posts both
    // and returns OK, while ABORT with none returns ABORT and posts only the final event.
    if (status == ZRN_STATUS_ABORT && !found.empty()) {
        status = ZRN_STATUS_OK;
        report = true;
    }
    if (!report) {
        // Without an event to own them, the devices must be deleted here; clearing the list keeps
        // the loop below from posting deleted cameras.
        for (ZRN_Camera* device : found) delete device;
        found.clear();
    }
    Source* source = &m_parent->m_source;
    for (ZRN_Camera* device : found) {
        // Owns its device but not the sequence, which the device events share with the final one;
        // owning it here would release it too early.
        ZRN_ModelLearnStatusEvent event(removed, ZRN_ModelLearnStatusEvent::ZRN_KIND_DEVICE_FOUND, device, true, false);
        event.m_model = GetOwner();
        ZRN_ModelEventTask<ZRN_ModelLearnStatusEvent>::Post(source, std::move(event));
    }
    // The slot is emptied before the final event is posted, so a sink that handles that event can
    // already start another learn.
    m_parent->OnImpFinished(this);
    // The final event owns the sequence: it is deleted once the event has been delivered.
    ZRN_ModelLearnStatusEvent last(removed, ZRN_ModelLearnStatusEvent::ZRN_KIND_FINISHED, nullptr, true, true);
    last.m_model = GetOwner();
    ZRN_ModelEventTask<ZRN_ModelLearnStatusEvent>::Post(source, std::move(last));
    ChildDone(nullptr);
    return status;
}
