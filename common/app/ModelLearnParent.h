#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include "app/EventSource.h"
#include "app/ModelEventSink.h"
#include "core/Status.h"

class ZRN_Camera;
class ZRN_Message;

// Runs at most one learn sequence and reports its results as learn-status events: one event per
// device found (the event owns the device until a sink takes it), then the final event, which
// owns the sequence. Start, Cancel and Detach are called on the UI thread; the sequence ends on
// the Worker.
class ZRN_ModelLearnParent {
public:
    using Source = ZRN_EventSourceT<ZRN_ModelEventSink>;
    // Takes the first device out of a finished sequence's found queue; null when none is left.
    using TakeFoundDevice = std::function<ZRN_Camera*(ZRN_Message* sequence)>;

    class ZRN_ModelLearnParentImp;

    ZRN_ModelLearnParent();
    // A learn still running is cancelled and waited for.
    ~ZRN_ModelLearnParent();
    ZRN_ModelLearnParent(const ZRN_ModelLearnParent&) = delete;
    ZRN_ModelLearnParent& operator=(const ZRN_ModelLearnParent&) = delete;

    bool IsRunning();
    // Adopts the sequence and starts it on the Worker. 201 while a learn runs (the sequence stays
    // the caller's), 101 when the implementation cannot be made.
    ZRN_Status Start(ZRN_Message* sequence, TakeFoundDevice takeFoundDevice);
    // Cancels the running learn; 201 when none runs.
    ZRN_Status Cancel();
    // Lets the running learn go and waits up to waitMs (-1: no limit) until it has finished after
    // a Cancel: 0, or 203 when the time ran out; 201 when none runs.
    ZRN_Status Detach(int32_t waitMs);
    void SetOwner(ZRN_QuorrelModel* model) { m_model = model; }
    ZRN_QuorrelModel* GetOwner() const { return m_model; }
    Source* GetEventSource() { return &m_source; }

private:
    friend class ZRN_ModelLearnParentImp;
    // From the implementation on the Worker: forgets it when it is still the running one.
    void OnImpFinished(const ZRN_ModelLearnParentImp* imp);

    ZRN_QuorrelModel* m_model = nullptr;
    Source m_source;
    std::mutex m_mutex;
    std::shared_ptr<ZRN_ModelLearnParentImp> m_imp;
};
