#pragma once
#include "app/EventSinkForwarderT.h"
#include "app/QuorrelModelAttachment.h"

// A window's attachment to the model: an attachment that forwards to its owning window of type
// T what T handles. The main view, the main frame, the tool bars and the panel dialogs each hold
// one.
template <class T>
class ZRN_QuorrelModelViewForwarderT : public ZRN_EventSinkForwarderT<ZRN_QuorrelModelAttachment, T> {
public:
    explicit ZRN_QuorrelModelViewForwarderT(T* owner = nullptr)
        : ZRN_EventSinkForwarderT<ZRN_QuorrelModelAttachment, T>(owner) {}
};
