#pragma once
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "comm/MessageSimulator.h"
#include "core/Clock.h"
#include "core/Condition.h"
#include "core/Task.h"
#include "core/WorkerThread.h"

namespace cameratest {

// The link protocol of the recording codec: a number that no real protocol uses for messages.
constexpr int32_t kRecordingProtocol = 11;

class SignalTask : public ZRN_Task {
public:
    explicit SignalTask(ZRN_Condition& done) : m_done(done) {}
    ZRN_Status Run() override { return m_done.Set(); }

private:
    ZRN_Condition& m_done;
};

// Returns once everything posted to the Worker so far has run. The condition outlives the
// process's waiters on purpose: the Worker may still be inside Set when the waiter wakes.
inline bool DrainWorker() {
    static std::mutex serial;
    static ZRN_Condition& done = *new ZRN_Condition;
    std::lock_guard<std::mutex> lock(serial);
    done.Reset();
    ZRN_WorkerThread::Post(new SignalTask(done));
    return done.Wait(ZRN_INFINITE) == ZRN_STATUS_OK;
}

// Polls until the condition holds, for at most ten real seconds.
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        DrainWorker();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// One message as it went out.
struct Sent {
    uint32_t id = 0;
    std::vector<uint32_t> args;
    std::vector<std::wstring> texts;
    uint32_t tick = 0;
};

class RecordingMessage;

// What the recording codec answers: results and a status put on the message before it finishes.
using Answer = std::function<void(RecordingMessage& message)>;

// The recording codec's shared state: every message sent, the messages held back by the test,
// and the answer to give.
class Recorder {
public:
    static Recorder& Get() {
        static Recorder& recorder = *new Recorder;
        return recorder;
    }

    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.clear();
        m_hold = false;
        m_answer = nullptr;
        m_maxHeld = 0;
    }
    void SetHold(bool hold) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
    }
    void SetAnswer(Answer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(answer);
    }
    std::vector<Sent> Sends() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    std::vector<uint32_t> Ids() {
        std::vector<uint32_t> ids;
        for (const Sent& s : Sends()) ids.push_back(s.id);
        return ids;
    }
    void ClearSends() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.clear();
    }
    size_t HeldCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.size();
    }
    // The most messages that were ever held at once (one at a time means 1).
    size_t MaxHeld() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_maxHeld;
    }
    // Waits for a held message and finishes it with the answer; false when none came.
    bool ReleaseNext();
    // Stops holding and finishes everything held.
    void ReleaseAll();

    // Called by the codec on the Worker.
    void OnRun(RecordingMessage& message);
    void Complete(RecordingMessage& message);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Sent> m_sent;
    std::deque<RecordingMessage*> m_held;
    bool m_hold = false;
    size_t m_maxHeld = 0;
    Answer m_answer;
};

// A codec that sends nothing: it records what would go out and answers as the test says (by
// default a plausible value for every read), finishing through the framework like a link would.
class RecordingMessage : public ZRN_Message {
public:
    static ZRN_Status Create(ZRN_eMessageId, ZRN_Message*& out) {
        out = new (std::nothrow) RecordingMessage;
        return out ? ZRN_STATUS_OK : ZRN_STATUS_MALLOC_FAILED;
    }
    static void Register() {
        ZRN_MessageFactory::Unregister(kRecordingProtocol);
        const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(
            kRecordingProtocol, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST, &Create);
        ZRN_MessageFactory::Register(&row, 1);
    }
    ZRN_Status Run() override {
        Recorder::Get().OnRun(*this);
        return ZRN_STATUS_OK;
    }

    // The default answer: results that every read of the camera can store.
    static void DefaultAnswer(RecordingMessage& m) {
        const uint32_t id = m.GetMessageId();
        uint32_t index = 0;
        switch (id) {
            case ZRN_MESSID_MODEL_GET:
                m.AddResultUint(8);
                break;
            case ZRN_MESSID_PAN_LIMITS_GET:
            case ZRN_MESSID_TILT_LIMITS_GET:
                m.SetResultUint2(0, 35999);
                break;
            case ZRN_MESSID_ZOOM_RANGE_GET:
                m.SetResultUint2(100, 3500);
                break;
            case ZRN_MESSID_RED_GAIN_RANGE_GET:
            case ZRN_MESSID_BLUE_GAIN_RANGE_GET:
            case ZRN_MESSID_BRIGHTNESS_RANGE_GET:
            case ZRN_MESSID_PRESSURE_LIMITS_GET:
            case ZRN_MESSID_TEMPERATURE_LIMITS_GET:
                m.SetResultUint2(1, 99);
                break;
            case ZRN_MESSID_WHITE_BALANCE_GAIN_GET:
                m.SetResultUint2(40, 60);
                break;
            case ZRN_MESSID_PRESET_NAME_GET:
            case ZRN_MESSID_ID_LINE_TEXT_GET:
                m.GetArgUint(0, index);
                m.AddResultUint(index);
                m.AddResultWString(L"Text " + std::to_wstring(index));
                break;
            case ZRN_MESSID_TOUR_GET:
                m.GetArgUint(0, index);
                m.AddResultUint(index);
                break;
            case ZRN_MESSID_SERIAL_NUMBER_GET:
                m.AddResultWString(L"SN-READ");
                break;
            case ZRN_MESSID_MAX_DIGITAL_ZOOM_GET:
            case ZRN_MESSID_ZOOM_GET:
                m.AddResultUint(100);
                break;
            case ZRN_MESSID_CAMERA_PRESET_COUNT_GET:
                m.AddResultUint(8);
                break;
            case ZRN_MESSID_CURRENT_PRESET_GET:
            case ZRN_MESSID_DEVICE_MODE_GET:
            case ZRN_MESSID_ON_SCREEN_MENU_GET:  // the menu is hidden: motion goes out
                m.AddResultUint(0);
                break;
            default:
                m.AddResultUint(1);
                break;
        }
    }
};

inline bool Recorder::ReleaseNext() {
    RecordingMessage* message = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return !m_held.empty(); })) return false;
        message = m_held.front();
        m_held.pop_front();
    }
    Complete(*message);
    return true;
}

inline void Recorder::ReleaseAll() {
    std::deque<RecordingMessage*> held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = false;
        held.swap(m_held);
    }
    for (RecordingMessage* message : held) Complete(*message);
}

inline void Recorder::OnRun(RecordingMessage& message) {
    Sent sent;
    sent.id = message.GetMessageId();
    sent.tick = ZRN_Clock::GetTickCount();
    uint32_t count = 0;
    message.GetArgCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        ZRN_Variant v;
        message.GetArg(i, v);
        int32_t n = 0;
        std::wstring text;
        if (v.GetInt32(n) == ZRN_STATUS_OK) sent.args.push_back(static_cast<uint32_t>(n));
        if (v.GetUnicode(text) == ZRN_STATUS_OK) sent.texts.push_back(text);
    }
    bool hold = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(sent);
        hold = m_hold;
        if (hold) {
            m_held.push_back(&message);
            if (m_held.size() > m_maxHeld) m_maxHeld = m_held.size();
        }
    }
    if (hold) {
        m_cv.notify_all();
        return;
    }
    Complete(message);
}

inline void Recorder::Complete(RecordingMessage& message) {
    Answer answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        answer = m_answer;
    }
    RecordingMessage::DefaultAnswer(message);
    if (answer) answer(message);
    message.Finish();
}

// Records what the camera tells its owner.
class CallbackRecorder : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t settingId) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings.push_back(settingId);
    }
    void OnOpenState(ZRN_Camera*, int32_t state, ZRN_Status status) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openStates.push_back({state, status});
    }
    void OnPropertyChanged(ZRN_Camera*, void*, int32_t propertyId) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_properties.push_back(propertyId);
    }
    struct CommandFailure {
        uint32_t operation;
        ZRN_Status status;
        std::wstring detail;
        bool operator==(const CommandFailure& o) const {
            return operation == o.operation && status == o.status && detail == o.detail;
        }
    };
    void OnCommandFailed(ZRN_Camera*, uint32_t operation, ZRN_Status status, const std::wstring& detail,
                         const std::wstring&) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commandFailures.push_back({operation, status, detail});
    }
    std::vector<CommandFailure> CommandFailures() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commandFailures;
    }
    std::vector<std::pair<int32_t, ZRN_Status>> OpenStates() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_openStates;
    }
    std::vector<int32_t> Settings() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_settings;
    }
    std::vector<int32_t> Properties() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_properties;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int32_t, ZRN_Status>> m_openStates;
    std::vector<int32_t> m_settings;
    std::vector<int32_t> m_properties;
    std::vector<CommandFailure> m_commandFailures;
};

// A camera of the maker's line as far as these tests need one: its parameters, a model check
// that accepts the expected model, and the features a test gives it.
class TestCamera : public ZRN_Camera {
public:
    explicit TestCamera(int32_t protocol, int32_t model = 8) : ZRN_Camera(model, protocol) {
        SetCameraParameters(new ZRN_CameraParametersCorvane());
        SetCallback(&m_callback);
    }
    ~TestCamera() override {
        StopDeveloperTests();
        Close();
        SetCallback(nullptr);
    }

    ZRN_Status VerifyModelReply(ZRN_Message* reply) override {
        uint32_t model = 0;
        ZRN_Status st = reply->GetResultUint(0, model);
        if (st != ZRN_STATUS_OK) return st;
        return static_cast<int32_t>(model) == m_acceptedModel ? ZRN_STATUS_OK : ZRN_STATUS_CAMERA_MODEL_INCORRECT;
    }
    ZRN_Status UpdateFeatureFlags() override {
        ZRN_Camera::UpdateFeatureFlags();
        for (int32_t feature : m_testFeatures) SetFeature(feature, true);
        return ZRN_STATUS_OK;
    }
    void GiveFeatures(std::vector<int32_t> features) {
        m_testFeatures = std::move(features);
        UpdateFeatureFlags();
    }
    // Idle: no scheduler chain and no message in flight.
    bool IsIdle() { return !IsBusy() && GetChildCount() == 0; }

    CallbackRecorder m_callback;
    int32_t m_acceptedModel = 8;
    std::vector<int32_t> m_testFeatures;
};

// Runs the clock faster for the life of the object (delayed re-reads come a second later).
class ScopedClockScale {
public:
    explicit ScopedClockScale(uint32_t scale) { ZRN_Clock::SetScale(scale); }
    ~ScopedClockScale() { ZRN_Clock::Reset(); }
    ScopedClockScale(const ScopedClockScale&) = delete;
    ScopedClockScale& operator=(const ScopedClockScale&) = delete;
};

// Registers the factory rows the camera tests use; Register is idempotent.
inline void RegisterProtocols() {
    ZRN_MessageSimulator::Register();
    ZRN_MessageSequenceUnsupported::Register();
    RecordingMessage::Register();
}

}  // namespace cameratest
