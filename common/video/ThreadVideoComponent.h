#pragma once
#include "core/Thread.h"

class ZRN_VideoComponent;

// The "Video Component" thread of one component: the component's OnThreadStarted, then its
// Process until the thread is asked to stop.
class ZRN_ThreadVideoComponent : public ZRN_Thread {
public:
    explicit ZRN_ThreadVideoComponent(ZRN_VideoComponent* component)
        : ZRN_Thread(L"Video Component"), m_component(component) {}
    ZRN_Status Run() override;

private:
    ZRN_VideoComponent* m_component;
};
