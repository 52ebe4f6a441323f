#pragma once
#include <atomic>
#include "app/EventSource.h"
#include "app/ModelEventSink.h"

// An adapter of the model to a callback interface of the lower layers: it turns the reports it
// receives into events of its own source, on behalf of its owning model.
template <class I>
class ZRN_BaseModelCallbackT : public I {
public:
    using Source = ZRN_EventSourceT<ZRN_ModelEventSink>;

    void SetOwner(ZRN_QuorrelModel* model) { m_model.store(model); }
    ZRN_QuorrelModel* GetOwner() const { return m_model.load(); }
    Source* GetEventSource() { return &m_source; }

protected:
    std::atomic<ZRN_QuorrelModel*> m_model{nullptr};
    Source m_source;
};
