#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "HitachiFarCamera.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersHitachi454R.h"
#include "cameras/CameraParametersHitachi654R.h"
#include "cameras/CameraParametersHitachiDisc220.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/TransportSerial.h"
#include "core/Clock.h"
#include "core/Semaphore.h"
#include "hitachi/MessageHitachi454R.h"
#include "pelcod/PelcoDCameraHarness.h"
#include "support/CameraCompletion.h"
#include "support/PeerProcess.h"

namespace hitachitest {

using pelcodtest::CameraEvents;
using pelcodtest::Completion;
using pelcodtest::DrainWorker;

// The zoom limits of the far camera, as a camera that has read its zoom range keeps them.
constexpr int32_t kWideLimit = 10000;
constexpr int32_t kTeleLimit = 2600;

// A camera object on a link of protocol 2 with the parameters of its model type (1 the x23,
// 2 the x35, 11 the HD x20; any other the x23's).
class HitachiCamera : public ZRN_Camera {
public:
    explicit HitachiCamera(int32_t modelType = 1)
        : ZRN_Camera(modelType, ZRN_MessageHitachi454R::ZRN_PROTOCOL_HITACHI) {
        if (modelType == 2)
            SetCameraParameters(new ZRN_CameraParametersHitachi654R);
        else if (modelType == 11)
            SetCameraParameters(new ZRN_CameraParametersHitachiDisc220);
        else
            SetCameraParameters(new ZRN_CameraParametersHitachi454R);
        // A block camera has no remote properties to fetch.
        GetDeviceProperties()->SetLoaded(1);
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

private:
    std::vector<int32_t> m_modelFeatures;
};

// How a message ended: its status and its results.
struct Outcome {
    ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
    std::vector<uint32_t> results;
};

// Runs single messages for a camera outside the camera's scheduler: the parent of each message,
// which keeps its outcome before it releases it.
class Runner : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        Outcome outcome;
        outcome.status = child->GetStatus();
        uint32_t count = 0;
        if (outcome.status == ZRN_STATUS_OK && child->GetResultCount(count) == ZRN_STATUS_OK) {
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t value = 0;
                child->GetResultUint(i, value);
                outcome.results.push_back(value);
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_last = outcome;
        }
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }
    // Starts the message and waits (real time, scaled with the clock) for its end.
    Outcome Run(ZRN_Message* message, uint32_t waitMs = 60000) {
        AddChild(message);
        message->Start(0);
        if (m_done.Wait(waitMs * ZRN_Clock::GetScale()) != ZRN_STATUS_OK) return Outcome{};
        DrainWorker();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

private:
    std::mutex m_mutex;
    Outcome m_last;
    ZRN_Semaphore m_done{0, 1000};
};

// A camera object of protocol 2 on one end of a pty pair and a far block camera on the other.
class LinkedCamera {
public:
    // Replies of the far camera come within milliseconds; tests that run the clock ten times
    // faster keep the real time-out of a reply at 500 ms, so that a loaded machine does not
    // time out a reply that is on its way (it would then answer the next request).
    static constexpr uint32_t RESPONSE_TIMEOUT_MS = 5000;

    explicit LinkedCamera(int32_t modelType = 1) : m_camera(new HitachiCamera(modelType)) {
        ZRN_MessageHitachi454R::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        m_camera->SetCallback(&m_events);
    }
    ~LinkedCamera() {
        m_camera->Close();
        DrainWorker();
        m_camera.reset();
        DrainWorker();
        m_far.Stop();
        ZRN_Clock::Reset();
    }

    bool Link() {
        if (!m_pair.Start() || !m_far.Start(m_pair.B())) return false;
        ZRN_Address address;
        if (address.Parse(m_pair.WideA()) != ZRN_STATUS_OK) return false;
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(0);
        auto* transport = new ZRN_TransportSerial;
        m_camera->GetCommParams()->SetResponseTimeout(RESPONSE_TIMEOUT_MS);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return false;
        transport->Start();
        return true;
    }

    // The camera as it is once opened: every setting read, the defaults of its protocol and the
    // zoom range of the far camera known, so that its scheduler sends nothing on its own.
    void MarkOpened() {
        ZRN_CameraParameters& p = Params();
        p.m_modelToRead = false;
        p.m_defaultsToRead = false;
        p.m_modelType = m_camera->GetModelType();
        m_camera->GetDeviceProperties()->SetLoaded(1);
        m_camera->ResetState(ZRN_STATUS_OK);
        m_camera->SetHitachiCameraDefaults();
        const int32_t model = m_camera->GetModelType();
        p.m_zoomWidePosition = kWideLimit;
        p.m_zoomTelePosition = kTeleLimit;
        p.m_zoomWideMagnification = 100;
        p.m_zoomTeleMagnification = model == 2 ? 3500 : model == 11 ? 2000 : 2300;
        p.m_zoomRangeState = ZRN_STATUS_OK;
        m_camera->ProcessPending();  // announces the open once
        WaitIdle();
    }

    // A message for the camera with unsigned arguments, run outside the camera's scheduler.
    Outcome RunAlone(uint32_t id, std::vector<uint32_t> args = {}, uint32_t waitMs = 60000) {
        ZRN_Message* message = nullptr;
        Outcome failed;
        failed.status = CreateMessage(m_camera.get(), id, message);
        if (failed.status != ZRN_STATUS_OK) return failed;
        for (uint32_t a : args) message->AddArgUint(a);
        return m_runner.Run(message, waitMs);
    }
    // A message queued on the camera: its dispatcher files the outcome. The status it ended with.
    ZRN_Status Queue(uint32_t id, std::vector<uint32_t> args = {}, uint32_t waitMs = 60000) {
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage(m_camera.get(), id, message);
        if (st != ZRN_STATUS_OK) return st;
        for (uint32_t a : args) message->AddArgUint(a);
        Completion completion;
        message->SetCallback(&completion, 0, 0, 0, false);
        m_camera->QueueMessage(message);
        if (!completion.Wait(waitMs * ZRN_Clock::GetScale())) return ZRN_STATUS_INTERNAL_ERROR;
        zrntest::WaitForCameraCompletion(*m_camera, message);
        WaitIdle();
        return completion.Status();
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

    HitachiCamera& Camera() { return *m_camera; }
    ZRN_CameraParameters& Params() { return *m_camera->GetCameraParameters(); }
    FarBlockCamera& Far() { return m_far; }
    CameraEvents& Events() { return m_events; }
    // The parent of the messages run alone: cancelling it aborts the message that runs.
    Runner& AloneRunner() { return m_runner; }

private:
    SocatPtyPair m_pair;
    FarBlockCamera m_far;
    CameraEvents m_events;
    Runner m_runner;
    std::unique_ptr<HitachiCamera> m_camera;
};

}  // namespace hitachitest
