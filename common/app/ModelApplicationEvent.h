#pragma once
#include <cstdint>
#include "app/ModelEvent.h"

// The program is about to close: code 0 asks whether it may (a sink sets m_veto to refuse), code 1
// announces it.
class ZRN_ModelApplicationEvent : public ZRN_ModelEvent {
public:
    enum : int32_t { ZRN_CODE_CLOSE_QUERY = 0, ZRN_CODE_CLOSING = 1 };
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnApplication(*this); }

    int32_t m_code = 0;
    bool m_veto = false;
};
