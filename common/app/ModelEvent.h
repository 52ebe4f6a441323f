#pragma once
#include "app/Event.h"
#include "app/ModelEventSink.h"

// An event raised by the model.
class ZRN_ModelEvent : public ZRN_EventT<ZRN_ModelEventSink> {
public:
    ZRN_QuorrelModel* m_model = nullptr;
};
