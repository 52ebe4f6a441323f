#pragma once
#include <cstdint>
#include "app/ModelEvent.h"

class ZRN_Camera;
class ZRN_Message;

// A result of a learn: kind 0 a device found (m_device, the camera the learn built for it), 1 the
// learn finished (read its status from m_sequence), -1 none. The event may own the device and the
// sequence: destroying it deletes what it owns. A sink that keeps the device clears
// m_ownsDevice.
class ZRN_ModelLearnStatusEvent : public ZRN_ModelEvent {
public:
    enum : int32_t { ZRN_KIND_NONE = -1, ZRN_KIND_DEVICE_FOUND = 0, ZRN_KIND_FINISHED = 1 };

    ZRN_ModelLearnStatusEvent() = default;
    ZRN_ModelLearnStatusEvent(ZRN_Message* sequence, int32_t kind, ZRN_Camera* device, bool ownsDevice,
                              bool ownsSequence);
    ~ZRN_ModelLearnStatusEvent() override;
    // A copy shares the pointers and copies both flags, as assignment does; the poster of an
    // event hands it on by moving, which takes the ownership over.
    ZRN_ModelLearnStatusEvent(const ZRN_ModelLearnStatusEvent& other);
    ZRN_ModelLearnStatusEvent(ZRN_ModelLearnStatusEvent&& other) noexcept;
    // Deletes what this event owns, then copies all five fields including both flags.
    ZRN_ModelLearnStatusEvent& operator=(const ZRN_ModelLearnStatusEvent& other);
    ZRN_ModelLearnStatusEvent& operator=(ZRN_ModelLearnStatusEvent&& other) noexcept;

    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnLearnStatus(*this); }

    ZRN_Message* m_sequence = nullptr;
    int32_t m_kind = ZRN_KIND_NONE;
    ZRN_Camera* m_device = nullptr;
    bool m_ownsDevice = true;
    bool m_ownsSequence = true;

private:
    void DeleteOwned();
};
