#pragma once
#include <cstdint>
#include "app/ModelEvent.h"

class ZRN_ModelLogQueue;

// Log news: code 0 with a batch of new entries (read them during the call), 1 the log settings
// changed, 2 the log was cleared. The event holds a counted reference on its batch.
class ZRN_ModelLogEvent : public ZRN_ModelEvent {
public:
    enum : int32_t { ZRN_CODE_ENTRIES = 0, ZRN_CODE_SETTINGS_CHANGED = 1, ZRN_CODE_CLEARED = 2 };

    ZRN_ModelLogEvent() = default;
    ZRN_ModelLogEvent(int32_t code, ZRN_ModelLogQueue* batch);  // takes a reference of its own
    ~ZRN_ModelLogEvent() override;
    ZRN_ModelLogEvent(const ZRN_ModelLogEvent& other);
    ZRN_ModelLogEvent& operator=(const ZRN_ModelLogEvent& other);

    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnLog(*this); }

    int32_t m_code = 0;
    ZRN_ModelLogQueue* m_batch = nullptr;
};
