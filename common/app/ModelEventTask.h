#pragma once
#include <new>
#include <type_traits>
#include <utility>
#include "app/EventSource.h"
#include "app/ModelCameraEvent.h"
#include "app/ModelEventSink.h"
#include "app/ModelEventTaskBase.h"
#include "core/UIThread.h"

// Carries a copy of one event to the UI thread, where it is fired on its source with no sink
// skipped. The source is not owned.
template <class E>
class ZRN_ModelEventTask : public ZRN_ModelEventTaskBase {
public:
    using Source = ZRN_EventSourceT<ZRN_ModelEventSink>;

    ZRN_ModelEventTask(Source* source, const E& event) : m_source(source), m_event(event) {}
    ZRN_ModelEventTask(Source* source, E&& event) : m_source(source), m_event(std::move(event)) {}

    ZRN_Status Run() override {
        return m_source ? static_cast<ZRN_Status>(m_source->Fire(m_event, nullptr)) : ZRN_STATUS_OK;
    }
    ZRN_Camera* GetCamera() const override {
        if constexpr (std::is_base_of_v<ZRN_ModelCameraEvent, E>) return m_event.m_camera;
        else return nullptr;
    }
    E& GetEvent() { return m_event; }

    // Hands the event to the UI thread: run before returning when called there, else queued.
    // A task that cannot be allocated is not posted: the event is dropped (the moved-from event
    // keeps nothing).
    static void Post(Source* source, E&& event) {
        auto* task = new (std::nothrow) ZRN_ModelEventTask(source, std::move(event));
        if (!task) return;
        ZRN_UIThread::GetInstance()->Post(task);
    }

protected:
    Source* m_source;
    E m_event;
};
