#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "CohuFarCamera.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "cohu/MessageCohu.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportSerial.h"
#include "core/Clock.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "pelcod/MessagePelcoD.h"
#include "pelcod/PelcoDCameraHarness.h"
#include "support/CameraCompletion.h"

namespace cohutest {

using pelcodtest::CameraEvents;
using pelcodtest::Completion;
using pelcodtest::DrainWorker;

// A camera object of the maker's line on a Cohu link, with the features a test gives it. It
// notes the status of every message that finishes as its child, before its dispatcher files it.
class CohuCamera : public ZRN_Camera {
public:
    explicit CohuCamera(int32_t modelType = 6, int32_t protocol = ZRN_MessageCohu::ZRN_PROTOCOL_COHU)
        : ZRN_Camera(modelType, protocol) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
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
    ZRN_Status OnChildDone(ZRN_Message* message) override {
        if (message) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.push_back({message->GetMessageId(), message->GetStatus()});
        }
        return ZRN_Camera::OnChildDone(message);
    }
    // {message id, status} of the messages finished so far.
    std::vector<std::pair<uint32_t, ZRN_Status>> Finished() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }

private:
    std::vector<int32_t> m_modelFeatures;
    std::mutex m_mutex;
    std::vector<std::pair<uint32_t, ZRN_Status>> m_finished;
};

// A Cohu camera object linked to a far camera over UDP on loopback or over a pty pair.
class LinkedCamera {
public:
    static constexpr uint32_t RESPONSE_TIMEOUT_MS = 1000;

    explicit LinkedCamera(int32_t modelType = 6) : m_camera(new CohuCamera(modelType)) {
        ZRN_MessageCohu::RegisterFactoryRows();
        ZRN_MessagePelcoD::RegisterFactoryRows();  // for a camera that changes to Pelco-D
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
        return Attach(new ZRN_TransportEthernet, address);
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
        return Attach(new ZRN_TransportSerial, address);
    }

    // The camera as it is once opened: every setting read (the positions of pan, tilt and zoom
    // too, as they stand), so that its scheduler sends nothing on its own.
    void MarkOpened() {
        ZRN_CameraParameters* p = m_camera->GetCameraParameters();
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        p->m_modelType = m_camera->GetModelType();
        m_camera->GetDeviceProperties()->SetLoaded(1);
        m_camera->ResetState(ZRN_STATUS_OK);
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM})
            p->GetAxis(axis).m_positionRead = true;
        m_camera->ProcessPending();
        WaitIdle();
    }

    // Queues the message on the camera and waits for its end; the status the transport or the
    // sequence reported.
    ZRN_Status Run(ZRN_Message* message, uint32_t waitMs = 60000) {
        Completion completion;
        Queue(message, completion);
        return Wait(message, completion, waitMs);
    }
    // Queues the message on the camera; Wait waits for its end.
    void Queue(ZRN_Message* message, Completion& completion) {
        message->SetCallback(&completion, 0, 0, 0, false);
        m_camera->QueueMessage(message);
    }
    ZRN_Status Wait(ZRN_Message* message, Completion& completion, uint32_t waitMs = 60000) {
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
    // The status with which the camera saw the last message finish (what its dispatcher got).
    ZRN_Status LastFinishedStatus() {
        const auto finished = m_camera->Finished();
        return finished.empty() ? ZRN_STATUS_INTERNAL_ERROR : finished.back().second;
    }
    uint32_t LastFinishedId() {
        const auto finished = m_camera->Finished();
        return finished.empty() ? 0 : finished.back().first;
    }
    bool WaitIdle(uint32_t ms = 60000) {
        for (uint32_t waited = 0; waited < ms; waited += 10) {
            DrainWorker();
            if (!m_camera->IsBusy() && m_camera->GetChildCount() == 0) return true;
            SleepMilliseconds(10);
        }
        return false;
    }

    CohuCamera& Camera() { return *m_camera; }
    ZRN_CameraParameters& Params() { return *m_camera->GetCameraParameters(); }
    CameraEvents& Events() { return m_events; }

private:
    bool Attach(ZRN_Transport* transport, const ZRN_Address& address) {
        m_camera->GetCommParams()->SetResponseTimeout(RESPONSE_TIMEOUT_MS);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return false;
        transport->Start();
        return true;
    }

    CameraEvents m_events;
    std::unique_ptr<CohuCamera> m_camera;
};

}  // namespace cohutest
