#pragma once
#include <atomic>
#include <cstdint>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageParent.h"
#include "core/Semaphore.h"

// A link to one camera as a codec sees it: the protocol and model type it reports, the link's
// parameters, and a count of finished child messages with the status of the last one.
class ZRN_BenchLink : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    // address: the link's address text (none: an empty address).
    explicit ZRN_BenchLink(int32_t protocol, int32_t modelType = -1, const wchar_t* address = nullptr);

    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return m_protocol; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return m_modelType; }

    ZRN_Status OnChildDone(ZRN_Message* child) override;
    // As the camera object: its completion takes no lock another thread waits in and never ends
    // the link, so its messages skip the Worker as the camera's do.
    bool RunsChildrenOffTheWorker() const override { return true; }
    // Waits up to 10 s for the next finished child.
    ZRN_Status Wait() { return m_done.Wait(10000); }
    ZRN_Status LastStatus() const { return m_last.load(); }
    // Returns once the Worker has run everything posted before: a benchmark that stopped its
    // transport calls it so that no finished message outlives its link.
    static void DrainWorker();

    ZRN_CameraCommParams m_params;

private:
    const int32_t m_protocol;
    const int32_t m_modelType;
    std::atomic<ZRN_Status> m_last{ZRN_STATUS_OK};
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
};
