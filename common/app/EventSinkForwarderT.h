#pragma once
#include <cstdint>
#include <type_traits>
#include "app/ModelApplicationEvent.h"
#include "app/ModelCameraCommDataEvent.h"
#include "app/ModelCameraCommandEvent.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelCameraOpenEvent.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "app/ModelEventHandlers.h"
#include "app/ModelLearnStatusEvent.h"
#include "app/ModelLogEvent.h"
#include "app/ModelSettingEvent.h"

// A sink (Base) that forwards every event operation to its owning window (T): the window takes
// the model's events through ZRN_ModelEventHandlers and overrides the handlers of the events it
// takes; the others answer 0 there, as the base sink does. The owner is reached through that
// interface only, so nothing here depends on whether T's class is complete where the forwarder's
// operations are compiled; making a forwarder needs the owner's class complete, and an owner that
// does not take the model's events does not build.
template <class Base, class T>
class ZRN_EventSinkForwarderT : public Base {
public:
    explicit ZRN_EventSinkForwarderT(T* owner = nullptr) : m_owner(owner), m_handlers(Handlers(owner)) {}
    void SetOwner(T* owner) {
        m_owner = owner;
        m_handlers = Handlers(owner);
    }
    T* GetOwner() const { return m_owner; }

#define ZRN_FORWARD_EVENT(Op, Event)                                  \
    int32_t Op(Event& event) override {                              \
        return m_handlers ? m_handlers->Op(event) : Base::Op(event); \
    }
    ZRN_FORWARD_EVENT(OnCameraCommData, ZRN_ModelCameraCommDataEvent)
    ZRN_FORWARD_EVENT(OnLearnStatus, ZRN_ModelLearnStatusEvent)
    ZRN_FORWARD_EVENT(OnCameraVideoState, ZRN_ModelCameraVideoStateEvent)
    ZRN_FORWARD_EVENT(OnCameraOpen, ZRN_ModelCameraOpenEvent)
    ZRN_FORWARD_EVENT(OnCameraFileState, ZRN_ModelCameraFileStateEvent)
    ZRN_FORWARD_EVENT(OnCameraProperty, ZRN_ModelCameraPropertyEvent)
    ZRN_FORWARD_EVENT(OnCameraSetting, ZRN_ModelCameraSettingEvent)
    ZRN_FORWARD_EVENT(OnLog, ZRN_ModelLogEvent)
    ZRN_FORWARD_EVENT(OnSetting, ZRN_ModelSettingEvent)
    ZRN_FORWARD_EVENT(OnApplication, ZRN_ModelApplicationEvent)
    ZRN_FORWARD_EVENT(OnCameraCommand, ZRN_ModelCameraCommandEvent)
#undef ZRN_FORWARD_EVENT

protected:
    static ZRN_ModelEventHandlers* Handlers(T* owner) {
        static_assert(std::is_base_of_v<ZRN_ModelEventHandlers, T>,
                      "the owner takes the model's events through ZRN_ModelEventHandlers");
        return owner;
    }

    T* m_owner;
    ZRN_ModelEventHandlers* m_handlers;
};
