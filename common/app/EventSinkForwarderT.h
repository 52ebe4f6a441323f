#pragma once
#include <cstdint>
#include "app/ModelApplicationEvent.h"
#include "app/ModelCameraCommDataEvent.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelCameraOpenEvent.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "app/ModelLearnStatusEvent.h"
#include "app/ModelLogEvent.h"
#include "app/ModelSettingEvent.h"

// A sink (Base) that forwards to its owning window (T) the event operations that T handles (a
// member of the same name taking the event), and the attach and detach notifications (T's
// OnAttach and OnDetach, when it has them) after the base's own handling.
template <class Base, class T>
class ZRN_EventSinkForwarderT : public Base {
public:
    explicit ZRN_EventSinkForwarderT(T* owner = nullptr) : m_owner(owner) {}
    void SetOwner(T* owner) { m_owner = owner; }
    T* GetOwner() const { return m_owner; }

#define ZRN_FORWARD_EVENT(Op, Event)                                              \
    int32_t Op(Event& event) override {                                          \
        if constexpr (requires(T& t, Event& e) { t.Op(e); }) {                   \
            if (m_owner) return static_cast<int32_t>(m_owner->Op(event));        \
        }                                                                        \
        return Base::Op(event);                                                  \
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
#undef ZRN_FORWARD_EVENT

    int32_t OnAttach(ZRN_QuorrelModel* model) override {
        int32_t result = Base::OnAttach(model);
        if constexpr (requires(T& t) { t.OnAttach(model); }) {
            if (m_owner) m_owner->OnAttach(model);
        }
        return result;
    }
    int32_t OnDetach(ZRN_QuorrelModel* model) override {
        int32_t result = Base::OnDetach(model);
        if constexpr (requires(T& t) { t.OnDetach(model); }) {
            if (m_owner) m_owner->OnDetach(model);
        }
        return result;
    }

protected:
    T* m_owner;
};
