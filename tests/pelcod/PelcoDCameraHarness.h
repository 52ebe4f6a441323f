#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "PelcoDFarCamera.h"
#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageCallback.h"
#include "comm/MessageFactory.h"
#include "comm/MessageSequence.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportSerial.h"
#include "core/Clock.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "pelcod/MessagePelcoD.h"
#include "support/CameraCompletion.h"
#include "support/WorkerDrain.h"

namespace pelcodtest {

// A camera object of the maker's line on a Pelco-D link, with the features a test gives it.
class PelcoDCamera : public ZRN_Camera {
public:
    explicit PelcoDCamera(int32_t modelType = 6) : ZRN_Camera(modelType, 3) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
    // The model's features: kept when the camera updates its flags.
    void AddFeatures(std::initializer_list<int32_t> features) {
        for (int32_t f : features) {
            m_modelFeatures.push_back(f);
            SetFeature(f, true);
        }
    }
    ZRN_Status UpdateFeatureFlags() override {
        ZRN_Camera::UpdateFeatureFlags();
        for (int32_t f : m_modelFeatures) SetFeature(f, true);
        return ZRN_STATUS_OK;
    }

private:
    std::vector<int32_t> m_modelFeatures;
};

// Waits for the end of one message: phase 1 at 100 percent for a codec message, the final
// report of a sequence.
class Completion : public ZRN_MessageCallback {
public:
    void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
        if (percent != 100 || phase == 0) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_status = status;
        }
        m_done.Release(1);
    }
    bool Wait(uint32_t ms) { return m_done.Wait(ms) == ZRN_STATUS_OK; }
    ZRN_Status Status() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_status;
    }

private:
    std::mutex m_mutex;
    ZRN_Status m_status = ZRN_STATUS_INTERNAL_ERROR;
    ZRN_Semaphore m_done{0, 1000};
};

// Returns once everything posted to the Worker so far has run.
using zrntest::DrainWorker;

// Records the camera's reports.
class CameraEvents : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t settingId) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings.push_back(settingId);
    }
    void OnOpenState(ZRN_Camera*, int32_t state, ZRN_Status status) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_openStates.push_back({state, status});
        }
        m_openChanged.Release(1);
    }
    void OnPropertyChanged(ZRN_Camera*, void*, int32_t) override {}
    // Waits for an open state report (up to the time).
    bool WaitOpenState(int32_t state, uint32_t ms) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const auto& s : m_openStates)
                    if (s.first == state || s.first == 0) return s.first == state;
            }
            if (m_openChanged.Wait(ms) != ZRN_STATUS_OK) return false;
        }
    }
    std::vector<std::pair<int32_t, ZRN_Status>> OpenStates() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_openStates;
    }

private:
    std::mutex m_mutex;
    std::vector<int32_t> m_settings;
    std::vector<std::pair<int32_t, ZRN_Status>> m_openStates;
    ZRN_Semaphore m_openChanged{0, 100000};
};

// A Pelco-D camera object linked to a far camera over UDP on loopback or over a pty pair.
class LinkedCamera {
public:
    // Replies of the far camera come within milliseconds, but a machine loaded with other test
    // programs may take a hundred or more to deliver one: tests that run the clock ten times
    // faster keep the real time-out of a reply at 300 ms.
    static constexpr uint32_t RESPONSE_TIMEOUT_MS = 3000;

    explicit LinkedCamera(int32_t modelType = 6) : m_camera(new PelcoDCamera(modelType)) {
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        m_camera->SetCallback(&m_events);
    }
    ~LinkedCamera() {
        m_camera->Close();
        DrainWorker();
        m_camera.reset();
        DrainWorker();
        ZRN_Clock::Reset();
    }

    bool LinkUdp(FarCamera& far, int32_t deviceId = 1) {
        if (!far.StartUdp()) return false;
        ZRN_Address address;
        const std::wstring text = L"127.0.0.1:" + std::to_wstring(far.Port()) + L";" + std::to_wstring(deviceId);
        if (address.Parse(text) != ZRN_STATUS_OK) return false;
        auto* transport = new ZRN_TransportEthernet;
        return Attach(transport, address);
    }
    // The line at 9600 baud, no parity; byte size and stop bits as given (0: one stop bit).
    bool LinkSerial(FarCamera& far, const std::string& farPath, const std::wstring& ourPath, int32_t deviceId = 1,
                    int32_t byteSize = 8, int32_t stopBits = 0) {
        if (!far.StartSerial(farPath)) return false;
        ZRN_Address address;
        if (address.Parse(ourPath) != ZRN_STATUS_OK) return false;
        address.SetBaudRate(9600);
        address.SetByteSize(byteSize);
        address.SetParity(0);
        address.SetStopBits(stopBits);
        address.SetDeviceId(deviceId);
        auto* transport = new ZRN_TransportSerial;
        return Attach(transport, address);
    }

    // The camera as it is once opened: model, defaults and properties known, every setting read,
    // so that its scheduler sends nothing on its own.
    void MarkOpened() {
        ZRN_CameraParameters* p = m_camera->GetCameraParameters();
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        p->m_modelType = m_camera->GetModelType();
        m_camera->GetDeviceProperties()->SetLoaded(1);
        m_camera->ResetState(ZRN_STATUS_OK);
        m_camera->ProcessPending();  // announces the open once
        WaitIdle();
    }

    // Queues the message on the camera and waits (up to the real time given) for its end; the
    // status it ended with.
    ZRN_Status Run(ZRN_Message* message, uint32_t waitMs = 60000) {
        Completion completion;
        message->SetCallback(&completion, 0, 0, 0, false);
        m_camera->QueueMessage(message);
        if (!completion.Wait(waitMs * ZRN_Clock::GetScale())) return ZRN_STATUS_INTERNAL_ERROR;
        zrntest::WaitForCameraCompletion(*m_camera, message);
        return completion.Status();
    }
    ZRN_Status Run(uint32_t id, std::vector<uint32_t> args = {}, uint32_t waitMs = 60000) {
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage(m_camera.get(), id, message);
        if (st != ZRN_STATUS_OK) return st;
        for (uint32_t a : args) message->AddArgUint(a);
        return Run(message, waitMs);
    }
    // Waits until the camera's scheduler has nothing left to do.
    bool WaitIdle(uint32_t ms = 60000) {
        for (uint32_t waited = 0; waited < ms; waited += 10) {
            DrainWorker();
            if (!m_camera->IsBusy() && m_camera->GetChildCount() == 0) return true;
            SleepMilliseconds(10);
        }
        return false;
    }

    PelcoDCamera& Camera() { return *m_camera; }
    ZRN_CameraParameters& Params() { return *m_camera->GetCameraParameters(); }
    CameraEvents& Events() { return m_events; }

private:
    bool Attach(ZRN_Transport* transport, const ZRN_Address& address) {
        ZRN_CameraCommParams* comm = m_camera->GetCommParams();
        comm->SetResponseTimeout(RESPONSE_TIMEOUT_MS);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return false;
        transport->Start();
        return true;
    }

    CameraEvents m_events;
    std::unique_ptr<PelcoDCamera> m_camera;
};

}  // namespace pelcodtest
