#pragma once
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "JavelinFarCamera.h"
#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageCallback.h"
#include "comm/MessageFactory.h"
#include "comm/TransportSerial.h"
#include "core/Clock.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "javelin/MessageJavelin.h"
#include "support/CameraCompletion.h"
#include "support/PeerProcess.h"
#include "support/WorkerDrain.h"

namespace javelintest {

inline std::vector<uint8_t> Bytes(const ZRN_MessagePhysical& m) {
    return std::vector<uint8_t>(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount());
}

// Camera parameters with the model conversions left neutral.
class PlainParameters : public ZRN_CameraParameters {
public:
    ZRN_Status IrTypeToRegister(int32_t, int32_t& reg) override { reg = 0; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToIrType(int32_t, int32_t& type) override { type = 0; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& b) override { b = reg; return ZRN_STATUS_OK; }
    ZRN_Status BrightnessToRegister(int32_t b, int32_t& reg) override { reg = b; return ZRN_STATUS_OK; }
};

// The context of codec messages on a Javelin link: an address with a device id, no scheduler.
class CodecCamera : public ZRN_CameraContext {
public:
    explicit CodecCamera(int32_t deviceId = 1) {
        ZRN_Address address;
        address.Parse(L"127.0.0.1:55001");
        address.SetDeviceId(deviceId);
        m_comm.SetAddress(address);
    }
    ZRN_CameraCommParams* GetCommParams() override { return &m_comm; }
    ZRN_CameraParameters* GetCameraParameters() override { return &m_params; }
    int32_t GetProtocol() override { return ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return m_params.m_modelType; }

    ZRN_CameraCommParams m_comm;
    PlainParameters m_params;
};

// A camera object on a Javelin link.
class JavelinCamera : public ZRN_Camera {
public:
    explicit JavelinCamera(int32_t modelType = 6) : ZRN_Camera(modelType, ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN) {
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

// Records the camera's open reports.
class CameraEvents : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t) override {}
    void OnOpenState(ZRN_Camera*, int32_t state, ZRN_Status) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_openStates.push_back(state);
        }
        m_openChanged.Release(1);
    }
    void OnPropertyChanged(ZRN_Camera*, void*, int32_t) override {}
    // Waits (up to the time) for an open state report; false on a failed open (state 0).
    bool WaitOpenState(int32_t state, uint32_t ms) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (int32_t s : m_openStates)
                    if (s == state || s == 0) return s == state;
            }
            if (m_openChanged.Wait(ms) != ZRN_STATUS_OK) return false;
        }
    }

private:
    std::mutex m_mutex;
    std::vector<int32_t> m_openStates;
    ZRN_Semaphore m_openChanged{0, 100000};
};

// A read answered without a link: the message finishes at once with one result, which the
// camera's dispatcher stores like any reply to the read.
class StoredRead : public ZRN_Message {
public:
    StoredRead(uint32_t id, uint32_t value) : m_value(value) { SetMessageId(id); }
    ZRN_Status Run() override {
        SetResultUint(m_value);
        return Finish();
    }

private:
    uint32_t m_value;
};

// Holds the Worker until it is released (or the object goes).
class WorkerHold {
public:
    WorkerHold() {
        struct Wait : ZRN_Task {
            Wait(ZRN_Condition& release, ZRN_Condition& held) : m_release(release), m_held(held) {}
            ZRN_Status Run() override {
                m_held.Set();
                m_release.Wait(60000);
                return ZRN_STATUS_OK;
            }
            ZRN_Condition& m_release;
            ZRN_Condition& m_held;
        };
        ZRN_WorkerThread::Post(new Wait(m_release, m_held));
        m_held.Wait(60000);
    }
    ~WorkerHold() { Release(); DrainWorker(); }
    void Release() { m_release.Set(); }

private:
    ZRN_Condition m_release;
    ZRN_Condition m_held;
};

// A Javelin camera object linked to a far camera over a socat pty pair.
class LinkedCamera {
public:
    // Replies of the far camera come within milliseconds, but a machine loaded with other test
    // programs may take a hundred or more to deliver one: tests that run the clock ten times
    // faster keep the real time-out of a reply at 300 ms.
    static constexpr uint32_t RESPONSE_TIMEOUT_MS = 3000;

    explicit LinkedCamera(int32_t modelType = 6) : m_camera(new JavelinCamera(modelType)) {
        ZRN_MessageJavelin::RegisterFactoryRows();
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

    // Starts the pty pair and the far camera on its far end, and links the camera to the near end.
    bool Link(FarCamera& far, int32_t deviceId = 1) {
        if (!m_pair.Start() || !far.StartSerial(m_pair.B())) return false;
        ZRN_Address address;
        if (address.Parse(m_pair.WideA()) != ZRN_STATUS_OK) return false;
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(0);
        address.SetDeviceId(deviceId);
        auto* transport = new ZRN_TransportSerial;
        m_camera->GetCommParams()->SetResponseTimeout(RESPONSE_TIMEOUT_MS);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return false;
        transport->Start();
        return true;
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

    // Queues the message on the camera and waits (up to the clock time given) for its end; the
    // status it ended with.
    ZRN_Status Run(ZRN_Message* message, uint32_t waitMs = 300000) {
        Completion completion;
        message->SetCallback(&completion, 0, 0, 0, false);
        m_camera->QueueMessage(message);
        if (!completion.Wait(waitMs)) return ZRN_STATUS_INTERNAL_ERROR;
        zrntest::WaitForCameraCompletion(*m_camera, message);
        return completion.Status();
    }
    ZRN_Status Run(uint32_t id, std::vector<uint32_t> args = {}, uint32_t waitMs = 300000) {
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage(m_camera.get(), id, message);
        if (st != ZRN_STATUS_OK) return st;
        for (uint32_t a : args) message->AddArgUint(a);
        return Run(message, waitMs);
    }
    // Runs the message for the camera but outside its queue: the camera's dispatcher does not
    // see the end (no reopen after a reset, no read-back); the status it ended with.
    ZRN_Status RunOutsideQueue(uint32_t id, std::vector<uint32_t> args = {}) {
        struct Owner : ZRN_MessageParent {
            ZRN_Status OnChildDone(ZRN_Message* child) override {
                status = child->GetStatus();
                ChildDone(child);
                child->Release();
                done.Release(1);
                return ZRN_STATUS_OK;
            }
            ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
            ZRN_Semaphore done{0, 10};
        } owner;
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage(m_camera.get(), id, message);
        if (st != ZRN_STATUS_OK) return st;
        for (uint32_t a : args) message->AddArgUint(a);
        owner.AddChild(message);
        message->Start(0);
        if (owner.done.Wait(300000) != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
        DrainWorker();
        return owner.status;
    }
    // Stores a value as the camera's answer to the read 'id'. With 'next', the message runs right
    // after the stored read, before anything that the stored value makes the camera do; its
    // status.
    ZRN_Status StoreRead(uint32_t id, uint32_t value, ZRN_Message* next = nullptr) {
        Completion completion;
        if (next) next->SetCallback(&completion, 0, 0, 0, false);
        {
            WorkerHold hold;
            auto* stored = new StoredRead(id, value);
            stored->SetCamera(m_camera.get());
            m_camera->QueueMessage(stored);
            if (next) m_camera->QueueMessage(next);
        }
        if (next && !completion.Wait(300000)) return ZRN_STATUS_INTERNAL_ERROR;
        WaitIdle();
        return next ? completion.Status() : ZRN_STATUS_OK;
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

    JavelinCamera& Camera() { return *m_camera; }
    ZRN_CameraParameters& Params() { return *m_camera->GetCameraParameters(); }
    CameraEvents& Events() { return m_events; }

private:
    SocatPtyPair m_pair;
    CameraEvents m_events;
    std::unique_ptr<JavelinCamera> m_camera;
};

}  // namespace javelintest
