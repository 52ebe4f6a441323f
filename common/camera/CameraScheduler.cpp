// ZRN_Camera: the scheduler that starts the next read or write, the delay queue and the message queue.
#include "camera/Camera.h"
#include <algorithm>
#include <new>
#include <vector>
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "camera/TaskPositionReadAgain.h"
#include "camera/TaskSettingRead.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "comm/Transport.h"
#include "core/LogSite.h"
#include "core/ThreadDelayQueue.h"

// Decides what the camera sends next. The read and write states are the work list: callers mark a
// state kNotRead or kNotWritten and call ProcessPending, which takes the single permit and lets
// StartNextOperation start the first pending item in a fixed order. The permit stays taken while
// that message is out and is given back when nothing is pending or a pass fails. Reads that have
// to wait stand at kReadDelayed until the delay queue turns them into kNotRead and calls
// ProcessPending again. The camera lock guards the permit, the notes of states in flight and the
// delay queue.
ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

// =============================================================================== scheduler

bool ZRN_Camera::TakePermit() { return m_permit.Wait(0) == ZRN_STATUS_OK; }

// The count is checked first so that it does not rise above one: a second release in a row would
// let two chains run side by side. Check and release are two steps, so the camera lock has to be
// held around them.
void ZRN_Camera::ReleasePermit() {
    if (m_permit.GetCount() == 0) m_permit.Release();
}

// A count of zero means that a chain holds the permit. The lock keeps the answer from falling
// between a pass that takes the permit and the same pass giving it back.
bool ZRN_Camera::IsBusy() {
    ZRN_Lock lock(m_lock);
    return m_permit.GetCount() == 0;
}

// Callers mark their states before they call this. OK means that a pass was made or that a chain
// was already running, not that a message has been answered or even sent.
ZRN_Status ZRN_Camera::ProcessPending() {
    // The permit changes hands only under the camera lock, so that a completion always knows
    // whether a scheduler chain is running. What the pass starts becomes the camera's child under
    // the lock and is started once the lock is left: its write on an idle link (from this thread)
    // then never holds the lock that the link's thread takes for the answer.
    std::vector<ZRN_Message*> starts;
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        if (!TakePermit()) return ZRN_STATUS_OK;  // a chain runs: it reaches the pending states
        // StartChild collects into this local vector while the pointer is set. It has to be
        // cleared before the lock is left, or a later StartChild would write into a vector that no
        // longer exists.
        m_startsAfterUnlock = &starts;
        st = StartNextOperation();
        m_startsAfterUnlock = nullptr;
    }
    // This loop runs before the status is looked at: a message collected ahead of a failure is
    // already the camera's child and still has to be started.
    for (ZRN_Message* message : starts) message->Start(0);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Gives the permit back before the failure is passed on. Without that, later calls of
// ProcessPending would take the camera for busy and nothing would be sent any more.
ZRN_Status ZRN_Camera::EndPassWithFailure(ZRN_Status status) {
    ReleasePermit();
    m_opening = false;
    return ZRN_FAIL(status);
}

// An error state is not a pending one, so the next pass goes past it and does not try the same
// message in an endless loop. It takes a new request to mark the state again.
void ZRN_Camera::FailedToStart(std::atomic<ZRN_Status>& state, bool isRead, int32_t settingId) {
    state = isRead ? kReadError : kWriteError;
    FireSetting(settingId);
}

// Remembers where the state lives so that SettleStatesInFlight can find it when the message ends
// without having settled it. The address is kept, so the state has to outlive the message. Most
// callers mark before they create the message, because an answer may come as soon as it is
// started.
void ZRN_Camera::MarkInFlight(std::atomic<ZRN_Status>& state, ZRN_Status inProgress, int32_t settingId) {
    state = inProgress;
    m_statesInFlight.push_back({&state, settingId});
}

// Called when messages have ended. After a success the notes are just dropped, and after a failure
// whatever is still in progress becomes a read or write error, so that no state waits for an
// answer that will not come.
void ZRN_Camera::SettleStatesInFlight(bool failed) {
    // The notes go first: what a report sets off notes the states of its own messages afresh.
    std::vector<StateInFlight> states;
    states.swap(m_statesInFlight);
    if (!failed) return;
    std::vector<int32_t> reported;
    for (const StateInFlight& s : states) {
        // Both expected values are set anew for each state because a failed
        // compare_exchange_strong overwrites them. The exchange touches a state only while it is
        // still in progress: one that was answered, or marked for another read in the meantime,
        // keeps its value.
        ZRN_Status read = kReadInProgress;
        ZRN_Status write = kWriteInProgress;
        const bool settled =
            s.state->compare_exchange_strong(read, kReadError) || s.state->compare_exchange_strong(write, kWriteError);
        // States can share a setting id, as the two colour gains do, and the id is then reported
        // once. A negative id has no report.
        if (settled && s.settingId >= 0 && std::find(reported.begin(), reported.end(), s.settingId) == reported.end())
            reported.push_back(s.settingId);
    }
    // The reports wait until all states are settled, so a listener that looks at several of them
    // does not find one still in progress.
    for (int32_t settingId : reported) FireSetting(settingId);
}

// Takes over the message. When it cannot become a child it is released here, so a caller must not
// use or release it after a failure. A null message is refused with a status, which lets callers
// pass on what a create call gave them.
ZRN_Status ZRN_Camera::StartChild(ZRN_Message* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = AddChild(message);
    if (st != ZRN_STATUS_OK) {
        message->Release();
        return ZRN_FAIL(st);
    }
    // Inside a pass made by ProcessPending the start is put off until the camera lock is left.
    // Outside one the message starts right away.
    if (m_startsAfterUnlock) {
        m_startsAfterUnlock->push_back(message);
        return ZRN_STATUS_OK;
    }
    message->Start(0);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CreateAndStart(uint32_t id, ZRN_Message** started) {
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, id, message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The pointer is handed out before the start, so it is in place for anything that runs while
    // the message starts. It is taken back on failure, as StartChild has then released the
    // message.
    if (started) *started = message;
    st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        if (started) *started = nullptr;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Sets started once the message is accepted. A failure marks the state as a read error and is
// returned, which makes the calling pass end and give its permit back.
ZRN_Status ZRN_Camera::StartRead(uint32_t id, std::atomic<ZRN_Status>& readState, int32_t settingId, bool& started) {
    MarkInFlight(readState, kReadInProgress, settingId);
    ZRN_Status st = CreateAndStart(id);
    if (st != ZRN_STATUS_OK) {
        FailedToStart(readState, true, settingId);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

// Differs from StartDirectWrite in how it fails: the error is logged and stored in the setting,
// but the method returns OK with started unchanged, so the pass moves on to the next setting.
ZRN_Status ZRN_Camera::StartRecordWrite(uint32_t id, ZRN_CameraSetting& setting, int32_t settingId, bool& started) {
    MarkInFlight(setting.m_writeState, kWriteInProgress, settingId);
    ZRN_Message* message = nullptr;
    // The value is taken at this moment. If the setting was changed to 3 and then to 5 while it
    // waited, one message goes out and carries 5.
    ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(setting.m_writeValue.load()), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        // The pass goes on with the next setting; this one is reported as failed.
        ZRN_SITE.Error(st);
        FailedToStart(setting.m_writeState, false, settingId);
        return ZRN_STATUS_OK;
    }
    started = true;
    return ZRN_STATUS_OK;
}

// A failure here is returned to the pass, which then ends. The settings behind this one keep their
// pending states and wait for the next ProcessPending.
ZRN_Status ZRN_Camera::StartDirectWrite(uint32_t id, ZRN_CameraSetting& setting, int32_t settingId, bool& started) {
    MarkInFlight(setting.m_writeState, kWriteInProgress, settingId);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(setting.m_writeValue.load()), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        FailedToStart(setting.m_writeState, false, settingId);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

// Does the work of StartChild by hand, because the reads that follow from the write have to be
// marked between AddChild and Start: after it is certain that the message can go, and before an
// answer can arrive.
ZRN_Status ZRN_Camera::StartWhiteBalanceWrite(bool& started) {
    ZRN_CameraSetting& wb = m_settings[S_WHITE_BALANCE];
    MarkInFlight(wb.m_writeState, kWriteInProgress);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_WHITE_BALANCE_SET, static_cast<uint32_t>(wb.m_writeValue.load()),
                                   message);
    if (st == ZRN_STATUS_OK) st = AddChild(message);
    if (st != ZRN_STATUS_OK) {
        // The message is null when its creation failed and set when AddChild did, and in the
        // second case it still belongs to this method.
        if (message) message->Release();
        FailedToStart(wb.m_writeState, false, ZRN_SETTING_WHITE_BALANCE);
        return ZRN_FAIL(st);
    }
    // A different white balance can move both colour gains, so they are read again along with the
    // setting itself. Writing the value that was last read marks nothing.
    if (wb.m_writeValue.load() != wb.m_readValue.load()) {
        MarkReadIfSupported(ZRN_FEATURE_WHITE_BALANCE, wb.m_readState);
        MarkReadIfSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_RED].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_BLUE].m_readState);
    }
    message->Start(0);
    started = true;
    return ZRN_STATUS_OK;
}

// One message carries both colours. Their states are marked in flight further down, once the
// message exists, which is why the failure path can still tell from kNotWritten which colour was
// waiting.
ZRN_Status ZRN_Camera::StartWhiteBalanceGainWrite(bool& started) {
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, ZRN_MESSID_WHITE_BALANCE_GAIN_SET, message);
    if (st == ZRN_STATUS_OK) st = AddChild(message);
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        // A colour that was not waiting keeps its state, so a failed blue write does not turn a
        // finished red one into an error.
        for (int32_t index : {S_GAIN_RED, S_GAIN_BLUE}) {
            if (m_settings[index].m_writeState == kNotWritten)
                FailedToStart(m_settings[index].m_writeState, false, ZRN_SETTING_WHITE_BALANCE_GAIN);
        }
        return ZRN_FAIL(st);
    }
    const bool gainFeature = IsFeatureSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN);
    struct Colour {
        ZRN_CameraSetting& setting;
        std::atomic<int32_t>& mode;
    } colours[2] = {{m_settings[S_GAIN_RED], m_gainModeRed}, {m_settings[S_GAIN_BLUE], m_gainModeBlue}};
    for (Colour& c : colours) {
        const int32_t mode = c.mode.load();
        // A mode of -1 leaves the colour out of the message. With red at -1 and blue at mode 4
        // with the value 120, the arguments are just 4 and 120.
        if (mode == -1) continue;
        message->AddArgUint(static_cast<uint32_t>(mode));
        message->AddArgUint(static_cast<uint32_t>(c.setting.m_writeValue.load()));
        MarkInFlight(c.setting.m_writeState, kWriteInProgress);
        // Mode 4 is the one whose result is read back, and that needs the gain feature. Other
        // modes leave the read state alone.
        if (gainFeature && mode == 4) c.setting.m_readState = kNotRead;
    }
    message->Start(0);
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartSerialNumberWrite(bool& started) {
    ZRN_CameraSetting& serial = m_settings[S_SERIAL_NUMBER];
    MarkInFlight(serial.m_writeState, kWriteInProgress);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, ZRN_MESSID_SERIAL_NUMBER_SET, message);
    if (st == ZRN_STATUS_OK) st = message->AddArgWString(m_serialNumberToWrite);
    if (st == ZRN_STATUS_OK) {
        st = StartChild(message);
        // StartChild owns the message from here on whatever it answers. Clearing the pointer keeps
        // the failure path below from releasing it a second time, while a message whose text could
        // not be added is still released there.
        message = nullptr;
    }
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        FailedToStart(serial.m_writeState, false, -1);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

// Both limits travel in one message and share one write state, so they succeed or fail together.
ZRN_Status ZRN_Camera::StartPressureLimitsWrite(bool& started) {
    ZRN_CameraSetting& limits = m_settings[S_PRESSURE_LIMITS];
    MarkInFlight(limits.m_writeState, kWriteInProgress);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage2(this, ZRN_MESSID_PRESSURE_LIMITS_SET, static_cast<uint32_t>(m_pressureLimitsWrite[0]),
                                   static_cast<uint32_t>(m_pressureLimitsWrite[1]), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        FailedToStart(limits.m_writeState, false, ZRN_SETTING_PRESSURE);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

// Runs with the permit taken and starts at most one operation. When a message was started the
// permit stays taken, and when nothing is left or the pass fails it is given back before the
// return. ProcessPending already holds m_lock on this thread, so the lock has to allow nesting.
ZRN_Status ZRN_Camera::StartNextOperation() {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = ZRN_STATUS_OK;

    // 1. A ready-made message queued on the camera.
    if (m_queue.GetCount() > 0) {
        ZRN_Message* message = nullptr;
        // A time of 0 takes what is there without waiting. If nothing usable comes out, the pass
        // goes on with the states below.
        if (m_queue.WaitPop(0, message) == ZRN_STATUS_OK && message) {
            st = StartChild(message);
            if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
            return ZRN_STATUS_OK;
        }
    }

    ZRN_CameraParameters* p = m_parameters;
    // 2. The model.
    if (p && p->m_modelToRead) {
        // A waiting menu write with the value 0 or 1 goes ahead of the model request. Other menu
        // values wait for their turn among the pending writes.
        ZRN_CameraSetting& menu = m_settings[S_ON_SCREEN_MENU];
        const int32_t menuValue = menu.m_writeValue;
        if (menu.m_writeState == kNotWritten && (menuValue == 0 || menuValue == 1)) {
            bool started = false;
            st = StartRecordWrite(ZRN_MESSID_ON_SCREEN_MENU_SET, menu, ZRN_SETTING_ON_SCREEN_MENU, started);
            // When the menu write could not be started, StartRecordWrite has marked it as an error
            // and started stays false, so the same pass goes on to ask for the model.
            if (started) return ZRN_STATUS_OK;
        }
        // The flag is left set here and is cleared by CompleteModelGet, so a model request that
        // could not be sent remains pending.
        st = CreateAndStart(ZRN_MESSID_MODEL_GET);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        return ZRN_STATUS_OK;
    }
    // 3. The protocol's defaults.
    if (p && p->m_defaultsToRead) {
        st = CreateAndStart(ZRN_MESSID_DEFAULTS_GET);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        return ZRN_STATUS_OK;
    }
    // 4. The device properties.
    if (m_deviceProperties && m_deviceProperties->GetLoaded() == 0) {
        st = SendPropertiesGet();
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        return ZRN_STATUS_OK;
    }
    // 5. The reads of the open.
    struct OpenRead {
        // The rows point into m_parameters, which may be null, so the table is built on each call
        // rather than kept static. Rows without a state are skipped.
        uint32_t id;
        std::atomic<ZRN_Status>* state;
        int32_t settingId;
    } openReads[] = {
        {ZRN_MESSID_DEVICE_MODE_GET, &m_settings[S_DEVICE_MODE].m_readState, ZRN_SETTING_DEFAULTS},
        {ZRN_MESSID_PAN_LIMITS_GET, p ? &p->m_panLimitsState : nullptr, ZRN_SETTING_PAN},
        {ZRN_MESSID_TILT_LIMITS_GET, p ? &p->m_tiltLimitsState : nullptr, ZRN_SETTING_TILT},
        {ZRN_MESSID_ZOOM_RANGE_GET, p ? &p->m_zoomRangeState : nullptr, -1},
        {ZRN_MESSID_RED_GAIN_RANGE_GET, p ? &p->m_redGainRangeState : nullptr, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {ZRN_MESSID_BLUE_GAIN_RANGE_GET, p ? &p->m_blueGainRangeState : nullptr, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {ZRN_MESSID_BRIGHTNESS_RANGE_GET, p ? &p->m_brightnessRangeState : nullptr, ZRN_SETTING_BRIGHTNESS},
    };
    // The first unread row that can be started ends the pass, and the others follow on later
    // passes. If the pan limits cannot be started they become an error and the tilt limits are
    // tried at once, whereas a failed start in RunPendingReads ends the pass.
    for (const OpenRead& read : openReads) {
        if (!read.state || read.state->load() != kNotRead) continue;
        MarkInFlight(*read.state, kReadInProgress, read.settingId);
        st = CreateAndStart(read.id);
        if (st == ZRN_STATUS_OK) return ZRN_STATUS_OK;
        // Logged at its site; the setting is reported as not readable and the pass goes on.
        FailedToStart(*read.state, true, read.settingId);
    }
    // 6. The announcement, once per camera.
    if (!m_readingAnnounced) {
        // Set before the report, so a pass that the report sets off does not announce again. The
        // call below then begins at the top, since the report may have queued work that ranks
        // higher, and the flag keeps it to one extra level.
        m_readingAnnounced = true;
        ZRN_LOG(ZRN_LOG_EVENT, L"Open camera succeeded.  Reading camera state.");
        FireOpenState(2, ZRN_STATUS_OK);
        return StartNextOperation();
    }
    // 7. Pending writes and the tours' writes, starts and stops, 8. pending reads, 9. the tours'
    // reads, 10. zones. What the user asks for waits for no read but the one in flight.
    bool started = false;
    // Started is shared by the steps below: a step that returns OK and leaves it false had nothing
    // to send, and the next one is tried.
    st = RunPendingWrites(started);
    if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
    if (started) return ZRN_STATUS_OK;
    if (m_toursPending) {
        st = StartTourWork(started, true);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        if (started) return ZRN_STATUS_OK;
    }
    st = RunPendingReads(started);
    if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
    if (started) return ZRN_STATUS_OK;
    if (m_toursPending) {
        st = StartTourWork(started, false);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        if (started) return ZRN_STATUS_OK;
    }
    if (m_zonesPending) {
        st = StartZoneWork(started);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        if (started) return ZRN_STATUS_OK;
    }
    // 11. Nothing pending.
    if (!m_readingFinished) {
        // Set the first time the camera runs out of work. Later passes that find nothing pending
        // go straight to the release and do not report open state 3 again.
        m_readingFinished = true;
        // Errors during the reading change the log line alone. The open state reported is the same
        // in both cases.
        if (m_openFailedWhileReading)
            ZRN_LOG(ZRN_LOG_EVENT, L"Finished reading camera state; the camera is connected with errors.");
        else
            ZRN_LOG(ZRN_LOG_EVENT, L"Open camera succeeded.  Finished reading camera state.");
        FireOpenState(3, ZRN_STATUS_OK);
    }
    m_opening = false;
    // The permit is released under the lock. A state marked while this pass was looking elsewhere
    // is therefore not lost: the caller's own ProcessPending waits for the lock and then finds the
    // permit free.
    ReleasePermit();
    return ZRN_STATUS_OK;
}

// Goes through the table from the top on every pass and stops at the first write it can start. The
// order is thus the priority: if auto focus is set while brightness is still waiting, auto focus
// goes out first. A new kind of write needs a row here to be sent at all.
ZRN_Status ZRN_Camera::RunPendingWrites(bool& started) {
    ZRN_CameraParameters* p = m_parameters;
    ZRN_Status st = ZRN_STATUS_OK;
    // DIRECT and RECORD send the same sort of message and differ in failure: DIRECT ends the pass,
    // RECORD lets it go on. The other kinds have states or arguments that do not fit a single
    // setting.
    enum Kind { DIRECT, RECORD, POSITION_LIST, ZOOM_SPEED, PRESETS, CAMERA_PRESETS, WHITE_BALANCE, GAINS, SERIAL,
                PRESSURE_LIMITS, ID_LINES };
    // The index is -1 where the case finds its states itself, and the id is 0 where the work is
    // left to a method that is not given one.
    struct Write {
        Kind kind;
        uint32_t id;
        int32_t index;
        int32_t settingId;
    };
    static const Write kWrites[] = {
        {DIRECT, ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, S_AUTO_FOCUS, ZRN_SETTING_AUTO_FOCUS},
        {DIRECT, ZRN_MESSID_IRIS_ENABLED_SET, S_AUTO_IRIS, ZRN_SETTING_AUTO_IRIS},
        {POSITION_LIST, ZRN_MESSID_POSITION_LIST_SET, -1, -1},
        {ZOOM_SPEED, ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED, -1, ZRN_SETTING_ZOOM_SPEED},
        {DIRECT, ZRN_MESSID_BRIGHTNESS_SET, S_BRIGHTNESS, ZRN_SETTING_BRIGHTNESS},
        {DIRECT, ZRN_MESSID_IR_TYPE_SET, S_IR_TYPE, ZRN_SETTING_IR_TYPE},
        {PRESETS, 0, -1, -1},
        {CAMERA_PRESETS, 0, -1, -1},
        {RECORD, ZRN_MESSID_CAMERA_POWER_SET, S_CAMERA_POWER, ZRN_SETTING_CAMERA_POWER},
        {RECORD, ZRN_MESSID_WIPER_SET, S_WIPER, ZRN_SETTING_WIPER},
        {RECORD, ZRN_MESSID_VIDEO_OUTPUT_SET, S_VIDEO_OUTPUT, ZRN_SETTING_VIDEO_OUTPUT},
        {RECORD, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, S_VIDEO_OUTPUT_FORMAT, ZRN_SETTING_VIDEO_OUTPUT_FORMAT},
        {WHITE_BALANCE, ZRN_MESSID_WHITE_BALANCE_SET, S_WHITE_BALANCE, ZRN_SETTING_WHITE_BALANCE},
        {GAINS, ZRN_MESSID_WHITE_BALANCE_GAIN_SET, -1, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {RECORD, ZRN_MESSID_EXPOSURE_MODE_SET, S_EXPOSURE_MODE, ZRN_SETTING_EXPOSURE_MODE},
        {RECORD, ZRN_MESSID_NORTH_OFFSET_SET, S_NORTH_OFFSET, -1},
        {DIRECT, ZRN_MESSID_DIRECTION_LABEL_SET, S_DIRECTION_LABEL, -1},
        {DIRECT, ZRN_MESSID_POSITION_LABEL_SET, S_POSITION_LABEL, -1},
        {RECORD, ZRN_MESSID_DAY_NIGHT_MODE_SET, S_DAY_NIGHT, ZRN_SETTING_DAY_NIGHT_MODE},
        {RECORD, ZRN_MESSID_LIGHT_LEVEL_SET, S_LIGHT_LEVEL, -1},
        {DIRECT, ZRN_MESSID_MAX_AGC_SET, S_MAX_AGC, ZRN_SETTING_MAX_AGC},
        {RECORD, ZRN_MESSID_SHUTTER_SPEED_SET, S_SHUTTER_SPEED, ZRN_SETTING_SHUTTER_SPEED},
        {RECORD, ZRN_MESSID_SLOW_SHUTTER_MODE_SET, S_SLOW_SHUTTER, ZRN_SETTING_SLOW_SHUTTER},
        {RECORD, ZRN_MESSID_DAY_SHUTTER_SPEED_SET, S_DAY_SHUTTER, ZRN_SETTING_DAY_SHUTTER_SPEED},
        {RECORD, ZRN_MESSID_NIGHT_SHUTTER_SPEED_SET, S_NIGHT_SHUTTER, ZRN_SETTING_NIGHT_SHUTTER_SPEED},
        {RECORD, ZRN_MESSID_IMAGE_STABILIZATION_SET, S_IMAGE_STABILIZATION, ZRN_SETTING_IMAGE_STABILIZATION},
        {DIRECT, ZRN_MESSID_EIS_PAN_TILT_SET, S_EIS_PAN_TILT, ZRN_SETTING_EIS_PAN_TILT},
        {RECORD, ZRN_MESSID_ON_SCREEN_MENU_SET, S_ON_SCREEN_MENU, ZRN_SETTING_ON_SCREEN_MENU},
        {RECORD, ZRN_MESSID_ON_SCREEN_MENU_COMMAND, S_ON_SCREEN_MENU_COMMAND, ZRN_SETTING_ON_SCREEN_MENU},
        {RECORD, ZRN_MESSID_MAINTENANCE_MODE_SET, S_MAINTENANCE_MODE, ZRN_SETTING_MAINTENANCE_MODE},
        {RECORD, ZRN_MESSID_DEFOG_MODE_SET, S_DEFOG, ZRN_SETTING_DEFOG},
        {RECORD, ZRN_MESSID_WDR_MODE_SET, S_WDR, ZRN_SETTING_WIDE_DYNAMIC_RANGE},
        {DIRECT, ZRN_MESSID_PASS_THROUGH_SET, S_PASS_THROUGH, ZRN_SETTING_PASS_THROUGH},
        {SERIAL, ZRN_MESSID_SERIAL_NUMBER_SET, S_SERIAL_NUMBER, -1},
        {DIRECT, ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, S_MAX_DIGITAL_ZOOM, ZRN_SETTING_MAX_DIGITAL_ZOOM},
        {PRESSURE_LIMITS, ZRN_MESSID_PRESSURE_LIMITS_SET, S_PRESSURE_LIMITS, ZRN_SETTING_PRESSURE},
        {ID_LINES, 0, -1, ZRN_SETTING_ID_LINES},
    };
    for (const Write& w : kWrites) {
        switch (w.kind) {
            case DIRECT:
            case RECORD: {
                ZRN_CameraSetting* setting = Setting(w.index);
                // A continue inside the switch goes on with the next row of the table and skips
                // the checks below the switch. A setting that is absent or has nothing to write is
                // passed over this way.
                if (!setting || setting->m_writeState != kNotWritten) continue;
                if (w.kind == DIRECT)
                    st = StartDirectWrite(w.id, *setting, w.settingId, started);
                else
                    st = StartRecordWrite(w.id, *setting, w.settingId, started);
                break;
            }
            case POSITION_LIST: {
                // Moves kept in m_earlierMoves count as well, so an axis whose own write state is
                // settled can still call for a position list. One waiting axis is enough.
                if (!p) continue;
                // Every axis counts, the shutter too: a shutter command alone would wait for good.
                bool pending = false;
                for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis)
                    if (p->GetAxis(axis).m_writeState == kNotWritten || !m_earlierMoves[axis].empty()) pending = true;
                if (!pending) continue;
                st = StartPositionList(started);
                break;
            }
            case ZOOM_SPEED: {
                if (!p) continue;
                ZRN_CameraAxisState& zoom = p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM);
                if (zoom.m_speedWriteState != kNotWritten) continue;
                // The zoom speed sits in the axis state rather than in a setting, so the steps of
                // StartDirectWrite are repeated here for it, including the return that ends the
                // pass on failure.
                MarkInFlight(zoom.m_speedWriteState, kWriteInProgress);
                ZRN_Message* message = nullptr;
                st = CreateMessage1(this, w.id, static_cast<uint32_t>(zoom.m_speedSetting.load()), message);
                if (st == ZRN_STATUS_OK) st = StartChild(message);
                if (st != ZRN_STATUS_OK) {
                    FailedToStart(zoom.m_speedWriteState, false, w.settingId);
                    return ZRN_FAIL(st);
                }
                started = true;
                break;
            }
            case PRESETS:
                // This flag stands for the whole table of presets and saves the search through its
                // rows when none of them waits. Camera presets and ID lines have flags of the same
                // sort.
                if (!m_presetsToWrite) continue;
                st = StartPresetWork(started);
                break;
            case CAMERA_PRESETS:
                if (!m_cameraPresetsToWrite) continue;
                st = StartCameraPresetWork(started);
                break;
            case WHITE_BALANCE:
                if (m_settings[S_WHITE_BALANCE].m_writeState != kNotWritten) continue;
                st = StartWhiteBalanceWrite(started);
                break;
            case GAINS:
                // The row is skipped when neither colour waits. One waiting colour is enough,
                // since both go out in the same message.
                if (m_settings[S_GAIN_RED].m_writeState != kNotWritten &&
                    m_settings[S_GAIN_BLUE].m_writeState != kNotWritten)
                    continue;
                st = StartWhiteBalanceGainWrite(started);
                break;
            case SERIAL:
                if (m_settings[S_SERIAL_NUMBER].m_writeState != kNotWritten) continue;
                st = StartSerialNumberWrite(started);
                break;
            case PRESSURE_LIMITS:
                if (m_settings[S_PRESSURE_LIMITS].m_writeState != kNotWritten) continue;
                st = StartPressureLimitsWrite(started);
                break;
            case ID_LINES:
                if (!m_idLinesToWrite) continue;
                st = StartIdLineWork(started);
                break;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // Reaching the next row means that nothing was sent, either because a RECORD write failed
        // to start or because a work method found nothing to do.
        if (started) return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OK;
}

// Works like RunPendingWrites: the table order is the priority, and one read is started per pass.
// A state at kReadDelayed is not taken, so a read that waits in the delay queue does not hold up
// the rows behind it.
ZRN_Status ZRN_Camera::RunPendingReads(bool& started) {
    ZRN_CameraParameters* p = m_parameters;
    ZRN_Status st = ZRN_STATUS_OK;
    enum Kind { PLAIN, AXIS, GAIN_RED, GAIN_BLUE, PRESET_NAMES, ID_LINES };
    struct Read {
        Kind kind;
        uint32_t id;
        int32_t index;  // setting index, or axis
        int32_t settingId;
    };
    static const Read kReads[] = {
        {PLAIN, ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, S_BLOCK_CAMERA_TYPE, ZRN_SETTING_BLOCK_CAMERA_TYPE},
        {PLAIN, ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, S_AUTO_FOCUS, ZRN_SETTING_AUTO_FOCUS},
        {PLAIN, ZRN_MESSID_IRIS_ENABLED_GET, S_AUTO_IRIS, ZRN_SETTING_AUTO_IRIS},
        {AXIS, ZRN_MESSID_PAN_GET, ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_SETTING_PAN},
        {AXIS, ZRN_MESSID_TILT_GET, ZRN_CameraParameters::ZRN_AXIS_TILT, ZRN_SETTING_TILT},
        {AXIS, ZRN_MESSID_ZOOM_GET, ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_SETTING_ZOOM_POSITION},
        {AXIS, ZRN_MESSID_IRIS_POSITION_GET, ZRN_CameraParameters::ZRN_AXIS_IRIS, ZRN_SETTING_IRIS_POSITION},
        {AXIS, ZRN_MESSID_GAIN_POSITION_GET, ZRN_CameraParameters::ZRN_AXIS_GAIN, ZRN_SETTING_GAIN_POSITION},
        {PLAIN, ZRN_MESSID_BRIGHTNESS_GET, S_BRIGHTNESS, ZRN_SETTING_BRIGHTNESS},
        {PLAIN, ZRN_MESSID_IR_TYPE_GET, S_IR_TYPE, ZRN_SETTING_IR_TYPE},
        {PLAIN, ZRN_MESSID_CAMERA_POWER_GET, S_CAMERA_POWER, ZRN_SETTING_CAMERA_POWER},
        {PLAIN, ZRN_MESSID_VIDEO_OUTPUT_GET, S_VIDEO_OUTPUT, ZRN_SETTING_VIDEO_OUTPUT},
        {PLAIN, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, S_VIDEO_OUTPUT_FORMAT, ZRN_SETTING_VIDEO_OUTPUT_FORMAT},
        {PLAIN, ZRN_MESSID_WHITE_BALANCE_GET, S_WHITE_BALANCE, ZRN_SETTING_WHITE_BALANCE},
        {GAIN_RED, ZRN_MESSID_WHITE_BALANCE_GAIN_GET, S_GAIN_RED, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {GAIN_BLUE, ZRN_MESSID_WHITE_BALANCE_GAIN_GET, S_GAIN_BLUE, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {PLAIN, ZRN_MESSID_EXPOSURE_MODE_GET, S_EXPOSURE_MODE, ZRN_SETTING_EXPOSURE_MODE},
        {PLAIN, ZRN_MESSID_DEFOG_MODE_GET, S_DEFOG, ZRN_SETTING_DEFOG},
        {PLAIN, ZRN_MESSID_WDR_MODE_GET, S_WDR, ZRN_SETTING_WIDE_DYNAMIC_RANGE},
        {PLAIN, ZRN_MESSID_MAX_AGC_GET, S_MAX_AGC, ZRN_SETTING_MAX_AGC},
        {PLAIN, ZRN_MESSID_MAX_DIGITAL_ZOOM_GET, S_MAX_DIGITAL_ZOOM, ZRN_SETTING_MAX_DIGITAL_ZOOM},
        {PLAIN, ZRN_MESSID_IMAGE_STABILIZATION_GET, S_IMAGE_STABILIZATION, ZRN_SETTING_IMAGE_STABILIZATION},
        {PLAIN, ZRN_MESSID_EIS_PAN_TILT_GET, S_EIS_PAN_TILT, ZRN_SETTING_EIS_PAN_TILT},
        {PLAIN, ZRN_MESSID_SHUTTER_SPEED_GET, S_SHUTTER_SPEED, ZRN_SETTING_SHUTTER_SPEED},
        {PLAIN, ZRN_MESSID_SLOW_SHUTTER_MODE_GET, S_SLOW_SHUTTER, ZRN_SETTING_SLOW_SHUTTER},
        {PLAIN, ZRN_MESSID_DAY_SHUTTER_SPEED_GET, S_DAY_SHUTTER, ZRN_SETTING_DAY_SHUTTER_SPEED},
        {PLAIN, ZRN_MESSID_NIGHT_SHUTTER_SPEED_GET, S_NIGHT_SHUTTER, ZRN_SETTING_NIGHT_SHUTTER_SPEED},
        {PLAIN, ZRN_MESSID_DAY_NIGHT_MODE_GET, S_DAY_NIGHT, ZRN_SETTING_DAY_NIGHT_MODE},
        {PLAIN, ZRN_MESSID_LIGHT_LEVEL_GET, S_LIGHT_LEVEL, -1},
        {PLAIN, ZRN_MESSID_PRESSURE_LIMITS_GET, S_PRESSURE_LIMITS, ZRN_SETTING_PRESSURE},
        {PLAIN, ZRN_MESSID_PRESSURE_GET, S_PRESSURE, ZRN_SETTING_PRESSURE},
        {PLAIN, ZRN_MESSID_TEMPERATURE_LIMITS_GET, S_TEMPERATURE_LIMITS, ZRN_SETTING_TEMPERATURE},
        {PLAIN, ZRN_MESSID_TEMPERATURE_GET, S_TEMPERATURE, ZRN_SETTING_TEMPERATURE},
        {PLAIN, ZRN_MESSID_WIPER_GET, S_WIPER, ZRN_SETTING_WIPER},
        {PLAIN, ZRN_MESSID_ON_SCREEN_MENU_GET, S_ON_SCREEN_MENU, ZRN_SETTING_ON_SCREEN_MENU},
        {PLAIN, ZRN_MESSID_MAINTENANCE_MODE_GET, S_MAINTENANCE_MODE, ZRN_SETTING_MAINTENANCE_MODE},
        {PLAIN, ZRN_MESSID_PASS_THROUGH_GET, S_PASS_THROUGH, ZRN_SETTING_PASS_THROUGH},
        {PLAIN, ZRN_MESSID_SERIAL_NUMBER_GET, S_SERIAL_NUMBER, -1},
        {PRESET_NAMES, ZRN_MESSID_PRESET_NAME_GET, -1, ZRN_SETTING_PRESET_NAMES},
        {PLAIN, ZRN_MESSID_CURRENT_PRESET_GET, S_CURRENT_PRESET, ZRN_SETTING_CURRENT_PRESET},
        {PLAIN, ZRN_MESSID_CAMERA_PRESET_COUNT_GET, S_CAMERA_PRESET_COUNT, ZRN_SETTING_CAMERA_PRESET_COUNT},
        {ID_LINES, ZRN_MESSID_ID_LINE_TEXT_GET, -1, ZRN_SETTING_ID_LINES},
    };
    for (const Read& r : kReads) {
        switch (r.kind) {
            case PLAIN:
            case GAIN_RED:
            case GAIN_BLUE: {
                // Without the feature this state can stay at kNotRead, and the row would otherwise
                // ask for it on every pass.
                if (r.index == S_BLOCK_CAMERA_TYPE && !IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE)) continue;
                ZRN_CameraSetting* setting = Setting(r.index);
                if (!setting || setting->m_readState != kNotRead) continue;
                // One gain read answers both colours.
                if (r.kind == GAIN_RED && m_settings[S_GAIN_BLUE].m_readState == kNotRead)
                    MarkInFlight(m_settings[S_GAIN_BLUE].m_readState, kReadInProgress);
                st = StartRead(r.id, setting->m_readState, r.settingId, started);
                // StartRead has marked red as failed, but blue was put in progress along with it
                // and no message is out to answer it. It has to be failed by hand or it would stay
                // in progress.
                if (st != ZRN_STATUS_OK && r.kind == GAIN_RED &&
                    m_settings[S_GAIN_BLUE].m_readState == kReadInProgress)
                    m_settings[S_GAIN_BLUE].m_readState = kReadError;
                break;
            }
            case AXIS: {
                // The axes live in the camera parameters, so without those there is no position to
                // read.
                if (!p) continue;
                std::atomic<ZRN_Status>& state = p->GetAxis(r.index).m_readState;
                if (state != kNotRead) continue;
                st = StartRead(r.id, state, r.settingId, started);
                break;
            }
            case PRESET_NAMES:
                // This is the state of the list as a whole. While CompleteTextRead has it at
                // kReadDelayed, the names wait here until RunDelayedRead sets it to kNotRead.
                if (m_presetNamesToRead != kNotRead) continue;
                st = StartPresetNameRead(started);
                break;
            case ID_LINES:
                if (m_idLinesToRead != kNotRead) continue;
                st = StartIdLineRead(started);
                break;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (started) return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OK;
}

// ========================================================================= exposure group

int32_t ZRN_Camera::GetExposureGroup(ExposureMember (&members)[11]) {
    // Fills the caller's array and returns how many entries are valid: 11 with camera parameters
    // and 8 without, since auto iris and the iris and gain positions are kept there. The array has
    // no spare place, so one more add needs a larger bound here and in both callers.
    int32_t n = 0;
    auto add = [&](std::atomic<ZRN_Status>* read, std::atomic<ZRN_Status>* write, int32_t feature) {
        // A position has a read state but no write state in this group, so its write pointer is
        // null and has to be tested before use.
        if (read) members[n++] = {read, write, feature};
    };
    ZRN_CameraParameters* p = m_parameters;
    add(&m_settings[S_EXPOSURE_MODE].m_readState, &m_settings[S_EXPOSURE_MODE].m_writeState, ZRN_FEATURE_EXPOSURE_MODE);
    add(&m_settings[S_SHUTTER_SPEED].m_readState, &m_settings[S_SHUTTER_SPEED].m_writeState, ZRN_FEATURE_SHUTTER_SPEED);
    add(&m_settings[S_SLOW_SHUTTER].m_readState, &m_settings[S_SLOW_SHUTTER].m_writeState, ZRN_FEATURE_SLOW_SHUTTER);
    if (p) add(&p->m_autoIris.m_readState, &p->m_autoIris.m_writeState, ZRN_FEATURE_IRIS);
    if (p) add(AxisReadState(ZRN_CameraParameters::ZRN_AXIS_IRIS), nullptr, ZRN_FEATURE_IRIS_POSITION);
    add(&m_settings[S_MAX_AGC].m_readState, &m_settings[S_MAX_AGC].m_writeState, ZRN_FEATURE_MAX_AGC);
    add(&m_settings[S_BRIGHTNESS].m_readState, &m_settings[S_BRIGHTNESS].m_writeState, ZRN_FEATURE_BRIGHTNESS);
    add(&m_settings[S_DAY_NIGHT].m_readState, &m_settings[S_DAY_NIGHT].m_writeState, ZRN_FEATURE_DAY_NIGHT_MODE);
    if (p) add(AxisReadState(ZRN_CameraParameters::ZRN_AXIS_GAIN), nullptr, ZRN_FEATURE_GAIN_POSITION);
    add(&m_settings[S_DEFOG].m_readState, &m_settings[S_DEFOG].m_writeState, ZRN_FEATURE_DEFOG);
    add(&m_settings[S_WDR].m_readState, &m_settings[S_WDR].m_writeState, ZRN_FEATURE_WIDE_DYNAMIC_RANGE);
    return n;
}

// Asks for the whole exposure group to be read again. Members the camera does not support are
// settled by MarkReadIfSupported rather than queued.
void ZRN_Camera::MarkExposureReads() {
    ExposureMember members[11];
    const int32_t n = GetExposureGroup(members);
    for (int32_t i = 0; i < n; ++i) MarkReadIfSupported(members[i].m_feature, *members[i].m_read);
}

// Ends the writes of the group and puts off its reads. With a null message the write states stay
// as they are, and the pending reads are delayed all the same.
void ZRN_Camera::CompleteExposureGroup(ZRN_Message* message) {
    ExposureMember members[11];
    const int32_t n = GetExposureGroup(members);
    const ZRN_Status status = message ? message->GetStatus() : ZRN_STATUS_OK;
    for (int32_t i = 0; i < n; ++i) {
        // A write that is still kNotWritten belongs to a later message, so just those in progress
        // take this message's status.
        if (message && members[i].m_write && *members[i].m_write == kWriteInProgress) *members[i].m_write = status;
        ReadBack(*members[i].m_read);
    }
}

// Puts off a read that is due, giving the camera time to settle after a change. Calling it again
// while the read waits begins the wait anew, so several changes in a row end in one read after the
// last. States that are not waiting for a read are left alone.
void ZRN_Camera::ReadBack(std::atomic<ZRN_Status>& readState) {
    const ZRN_Status s = readState;
    if (s != kNotRead && s != kReadDelayed) return;
    // Set before the wait is scheduled, because RunDelayedRead does nothing for a state that is
    // not at kReadDelayed. It also hides the read from the passes made in the meantime.
    readState = kReadDelayed;
    ScheduleSettingRead(readState, READ_DELAY_MS);
    // A pan, tilt or zoom position read after a move is a poll.
    if (ZRN_CameraParameters* p = m_parameters) {
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM})
            if (&p->GetAxis(axis).m_readState == &readState) m_positionPollRetries[axis] = POSITION_POLL_RETRIES;
    }
}

void ZRN_Camera::MarkReadIfSupported(int32_t feature, std::atomic<ZRN_Status>& readState) {
    // Missing communication parameters count as not responding. The state then becomes OK, so that
    // no read is queued which the camera would not answer. For a camera that responds, a supported
    // feature is marked to be read, while an unsupported one becomes OK unless a read of it was
    // already waiting.
    const bool responding = m_commParams && m_commParams->IsResponding();
    if (!responding)
        readState = ZRN_STATUS_OK;
    else if (IsFeatureSupported(feature))
        readState = kNotRead;
    else if (readState != kNotRead)
        readState = ZRN_STATUS_OK;
}

// ============================================================================ delay queue

uint32_t ZRN_Camera::KeyOf(const void* state) {
    // Keys are 32 bits wide: each read state gets a small number of its own on first use.
    auto it = m_readKeys.find(state);
    // The same address gives the same key for as long as the entry exists, which is what lets a
    // later call find and restart the waiting task.
    if (it != m_readKeys.end()) return it->second;
    // The first state gets 1, the second 2, and so on, so 0 is not handed out. This relies on
    // entries not being erased: a smaller map would give out a number that is still in use.
    const uint32_t key = static_cast<uint32_t>(m_readKeys.size()) + 1;
    m_readKeys.emplace(state, key);
    return key;
}

// Called by the delay queue when it has had nothing to do. It takes two such calls without a use
// in between to end the queue. The queue is stopped and marked here but not deleted:
// EnsureDelayQueue does that once the queue has exited.
void ZRN_Camera::OnDelayQueueIdle(void* argument) {
    ZRN_Camera* camera = static_cast<ZRN_Camera*>(argument);
    ZRN_Lock lock(camera->m_lock);
    if (!camera->m_delayQueue || camera->m_delayQueueEnded) return;
    // A task added while the queue was deciding that it was idle must still run: keep the queue
    // for one more idle period after any use.
    if (camera->m_delayQueueUsedSinceIdle) {
        camera->m_delayQueueUsedSinceIdle = false;
        return;
    }
    camera->m_delayQueue->Stop();
    camera->m_delayQueueEnded = true;
}

// Has to be called with the camera lock held. After OK there is a started queue, and it counts as
// used, which protects a task about to be added from an idle call that comes at the same moment.
ZRN_Status ZRN_Camera::EnsureDelayQueue() {
    if (m_delayQueue && m_delayQueueEnded) {
        // It stopped itself after a quiet minute: nothing of it waits for this lock.
        if (m_delayQueue->WaitForExit(CLOSE_WAIT_MS) == ZRN_STATUS_OK) delete m_delayQueue;
        m_delayQueue = nullptr;
        m_delayQueueEnded = false;
    }
    if (!m_delayQueue) {
        // The new queue goes into m_delayQueue only after Start has succeeded, so the other
        // methods do not find one there that is not running.
        ZRN_ThreadDelayQueue* queue = new (std::nothrow) ZRN_ThreadDelayQueue(&ZRN_Camera::OnDelayQueueIdle, this);
        if (!queue) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        ZRN_Status st = queue->Start();
        if (st != ZRN_STATUS_OK) {
            delete queue;
            return ZRN_FAIL(st);
        }
        m_delayQueue = queue;
    }
    m_delayQueueUsedSinceIdle = true;
    return ZRN_STATUS_OK;
}

// Has the read made after the delay by way of RunDelayedRead. A state has one task at most: if one
// is waiting under its key, the wait starts over instead of a second task being added. Callers set
// the state to kReadDelayed first.
ZRN_Status ZRN_Camera::ScheduleSettingRead(std::atomic<ZRN_Status>& readState, uint32_t delayMs) {
    ZRN_Lock lock(m_lock);
    const uint32_t key = KeyOf(&readState);
    if (m_delayQueue && !m_delayQueueEnded && m_delayQueue->Reschedule(key, delayMs) == ZRN_STATUS_OK) {
        m_delayQueueUsedSinceIdle = true;
        return ZRN_STATUS_OK;
    }
    // The task is given the address of the state and not its value, so the state has to be there
    // when the wait ends.
    ZRN_TaskSettingRead* task = new (std::nothrow) ZRN_TaskSettingRead(this, &readState);
    if (!task) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = EnsureDelayQueue();
    if (st != ZRN_STATUS_OK) {
        delete task;
        return ZRN_FAIL(st);
    }
    // The key is tried once more on the queue that is now known to run, and the new task is
    // dropped if one is already waiting there.
    if (m_delayQueue->Reschedule(key, delayMs) == ZRN_STATUS_OK) {
        delete task;
        return ZRN_STATUS_OK;
    }
    st = m_delayQueue->AddTask(task, key, delayMs);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Starts the idle wait after which a failed pan, tilt or zoom position is tried again, or starts
// it over if it is already running. Frequent calls therefore keep pushing the retry back until the
// camera is left in peace.
ZRN_Status ZRN_Camera::SchedulePositionReadAgain() {
    ZRN_Lock lock(m_lock);
    // The address of this member serves as an identity for the key map. The three axes share it,
    // so there is one waiting task for all of them.
    const uint32_t key = KeyOf(&m_positionReadAgainNext);
    if (m_delayQueue && !m_delayQueueEnded &&
        m_delayQueue->Reschedule(key, POSITION_READ_AGAIN_IDLE_MS) == ZRN_STATUS_OK) {
        m_delayQueueUsedSinceIdle = true;
        return ZRN_STATUS_OK;
    }
    ZRN_TaskPositionReadAgain* task = new (std::nothrow) ZRN_TaskPositionReadAgain(this);
    if (!task) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = EnsureDelayQueue();
    if (st != ZRN_STATUS_OK) {
        delete task;
        return ZRN_FAIL(st);
    }
    st = m_delayQueue->AddTask(task, key, POSITION_READ_AGAIN_IDLE_MS);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Runs when the idle wait is over and gives one failed position another read. Trying a single axis
// at a time keeps the extra traffic small on a camera that may go on failing.
ZRN_Status ZRN_Camera::RunPositionReadAgain() {
    {
        ZRN_Lock lock(m_lock);
        ZRN_CameraParameters* p = m_parameters;
        // A camera that does not respond is not asked, and no new wait is started from here
        // either.
        if (!p || !m_commParams || !m_commParams->IsResponding()) return ZRN_STATUS_OK;
        const int32_t axes[3] = {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                                 ZRN_CameraParameters::ZRN_AXIS_ZOOM};
        bool failed = false;
        bool pending = false;
        for (int32_t axis : axes) {
            const ZRN_Status state = p->GetAxis(axis).m_readState;
            failed = failed || state == kReadError;
            pending = pending || IsPendingRead(state);
        }
        // With no position in error the retries end here, as nothing schedules the next one.
        if (!failed) return ZRN_STATUS_OK;
        // Not idle: a chain runs, or a position is still to be read (a poll waits). The camera
        // has to stand idle for the whole wait once more.
        if (m_permit.GetCount() == 0 || GetFirstChild() || pending) {
            const ZRN_Status st = SchedulePositionReadAgain();
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return ZRN_STATUS_OK;
        }
        for (int32_t i = 0; i < 3; ++i) {
            // The search begins behind the axis tried last, so one that keeps failing does not
            // keep the others from their turn. With pan, tilt and zoom numbered 0, 1 and 2 and the
            // start at 1, failed pan and zoom give zoom first, and the start moves to (2 + 1) % 3
            // = 0, which is pan. The axis numbers have to match their places in axes for this to
            // hold.
            const int32_t axis = axes[(m_positionReadAgainNext + i) % 3];
            std::atomic<ZRN_Status>& state = p->GetAxis(axis).m_readState;
            if (state != kReadError) continue;
            m_positionReadAgainNext = (axis + 1) % 3;
            ZRN_LOG(ZRN_LOG_DEV, L"Camera - Reading axis %d again while the camera is idle", axis);
            state = kNotRead;
            break;
        }
    }
    // Called after the block has left the lock. ProcessPending starts its messages outside the
    // lock, and a lock still held by this thread would undo that.
    return ProcessPending();
}

// Runs when the wait of a delayed read is over: the state becomes an ordinary pending read and a
// pass is asked for.
ZRN_Status ZRN_Camera::RunDelayedRead(std::atomic<ZRN_Status>* readState) {
    if (!readState) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status expected = kReadDelayed;
        // The state may have moved on during the wait, for instance because a status list answered
        // it. The exchange then fails and the read is dropped, so a fresh value is not asked for
        // again.
        if (!readState->compare_exchange_strong(expected, kNotRead)) return ZRN_STATUS_OK;
    }
    return ProcessPending();
}

// ============================================================================= the queue

ZRN_Status ZRN_Camera::QueueMessage(ZRN_Message* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (message->IsFlushQueues()) {
        // What waits is aborted, except messages that superseded the queue themselves (relays of
        // several requesters): those run one after another, in the order they came.
        if (m_commParams && m_commParams->GetTransport()) m_commParams->GetTransport()->AbortQueued();
        ZRN_Message* queued = nullptr;
        while (m_queue.RemoveIf([](ZRN_Message* const& m) { return !m || !m->IsFlushQueues(); }, &queued)) {
            if (!queued) continue;
            // The status is set before the callback runs, so the requester finds the message
            // aborted, and the release comes last because the callback still uses the message.
            queued->SetStatus(ZRN_STATUS_ABORT);
            queued->NotifyCallback(1, 100, ZRN_STATUS_ABORT);
            queued->Release();
        }
    }
    // Pushed after the clearing, behind any flushing messages that were left in the queue.
    m_queue.Push(message);
    ZRN_Status st = ProcessPending();
    // The message already belongs to the queue, so a failed pass is logged and not returned. A
    // failure status would tell the caller that the message had been refused.
    if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
    return ZRN_STATUS_OK;
}

// Counts what is still waiting or under way, and names it in the description if one is given. Zero
// means that the camera has no work left. A state newly added to the scheduler has to be added
// here too, or the camera would look idle while that state is pending.
int32_t ZRN_Camera::CountPendingStates(std::wstring* description) {
    ZRN_Lock lock(m_lock);
    int32_t n = 0;
    auto note = [&](const std::wstring& what, int32_t value) {
        ++n;
        // Entries are appended to the text one after another, each ending in a space: a tour 2
        // waiting to be started adds "tour 2 start=1 ".
        if (description) *description += what + L"=" + std::to_wstring(value) + L" ";
    };
    auto write = [&](const std::wstring& what, ZRN_Status s) {
        // Written and failed states do not count, as the scheduler has nothing more to do for
        // them.
        if (s == kNotWritten || s == kWriteInProgress) note(L"write " + what, s);
    };
    auto read = [&](const std::wstring& what, ZRN_Status s) {
        if (IsPendingRead(s)) note(L"read " + what, s);
    };
    auto flag = [&](const std::wstring& what, bool set) {
        if (set) note(what, 1);
    };
    for (int32_t i = 0; i < S_COUNT; ++i) {
        // Settings kept in the camera parameters may have no record, and those are passed over.
        ZRN_CameraSetting* s = Setting(i);
        if (!s) continue;
        const std::wstring name = L"setting " + std::to_wstring(i);
        write(name, s->m_writeState);
        // Settings that have no read of their own keep the state they were reset to.
        const bool unread = i == S_NORTH_OFFSET || i == S_DIRECTION_LABEL || i == S_POSITION_LABEL ||
                            i == S_ON_SCREEN_MENU_COMMAND || i == S_DEVICE_VALUE ||
                            (i == S_BLOCK_CAMERA_TYPE && !IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE));
        if (!unread) read(name, s->m_readState);
    }
    if (ZRN_CameraParameters* p = m_parameters) {
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            const std::wstring name = L"axis " + std::to_wstring(axis);
            write(name, a.m_writeState);
            // RunPendingReads has no row for focus and shutter, so their read states would stay
            // pending and the count would not reach zero. Their writes do count, since the
            // position list covers every axis.
            if (axis != ZRN_CameraParameters::ZRN_AXIS_FOCUS && axis != ZRN_CameraParameters::ZRN_AXIS_SHUTTER)
                read(name, a.m_readState);
        }
        write(L"zoom speed", p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedWriteState);
        read(L"zoom range", p->m_zoomRangeState);
        read(L"pan limits", p->m_panLimitsState);
        read(L"tilt limits", p->m_tiltLimitsState);
        read(L"red gain range", p->m_redGainRangeState);
        read(L"blue gain range", p->m_blueGainRangeState);
        read(L"brightness range", p->m_brightnessRangeState);
        flag(L"model to read", p->m_modelToRead);
        flag(L"defaults to read", p->m_defaultsToRead);
    }
    // Rows are counted whether or not the camera has that many presets, so unused rows must not be
    // left in a pending state.
    for (int32_t i = 0; i < MAX_PRESETS; ++i) {
        const PresetRow& r = m_presets[i];
        const std::wstring name = L"preset " + std::to_wstring(i);
        write(name + L" save", r.m_saveState);
        write(name + L" goto", r.m_gotoState);
        write(name + L" name", r.m_nameWriteState);
        read(name + L" name", r.m_nameReadState);
    }
    for (int32_t i = 0; i < MAX_CAMERA_PRESETS; ++i) {
        const CameraPresetRow& r = m_cameraPresets[i];
        const std::wstring name = L"camera preset " + std::to_wstring(i);
        write(name + L" save", r.m_saveState);
        write(name + L" load", r.m_loadState);
        write(name + L" reset", r.m_resetState);
    }
    for (int32_t i = 0; i < MAX_ID_LINES; ++i) {
        const IdLineRow& r = m_idLines[i];
        const std::wstring name = L"ID line " + std::to_wstring(i);
        write(name + L" text", r.m_textWriteState);
        write(name + L" mode", r.m_modeWriteState);
        write(name + L" blink", r.m_alarmBlinkWriteState);
        read(name + L" text", r.m_textReadState);
    }
    write(L"ID line position", m_idLinePositionWriteState);
    write(L"ID line grouping", m_idLineGroupingWriteState);
    // A tour can wait for a start or a stop while its steps are neither read nor written, so those
    // flags count separately from its states.
    for (int32_t i = 0; i < MAX_TOURS; ++i) {
        const TourRow& t = m_tours[i];
        const std::wstring name = L"tour " + std::to_wstring(i);
        write(name, t.m_writeState);
        read(name, t.m_readState);
        flag(name + L" start", t.m_startPending);
        flag(name + L" stop", t.m_stopPending);
    }
    for (int32_t i = 0; i < MAX_ZONES; ++i) {
        // Most zone changes are kept as flags and count as soon as they are set. The label has a
        // write state instead and also counts while its write is in progress.
        const ZoneRow& z = m_zones[i];
        const std::wstring name = L"zone " + std::to_wstring(i);
        flag(name + L" delete", z.m_deletePending);
        flag(name + L" left", z.m_leftPending);
        flag(name + L" right", z.m_rightPending);
        flag(name + L" privacy", z.m_privacyPending);
        flag(name + L" label shown", z.m_labelShownPending);
        write(name + L" label", z.m_labelWriteState);
    }
    // These flags count in addition to the rows they stand for. A single preset waiting to be
    // saved gives 2 with its flag, so the result tells idle from busy but is not the number of
    // messages to come.
    flag(L"presets to write", m_presetsToWrite);
    flag(L"camera presets to write", m_cameraPresetsToWrite);
    flag(L"ID lines to write", m_idLinesToWrite);
    flag(L"tours pending", m_toursPending);
    flag(L"zones pending", m_zonesPending);
    read(L"preset names", m_presetNamesToRead);
    read(L"ID lines", m_idLinesToRead);
    flag(L"queued messages", m_queue.GetCount() != 0);
    // The same condition that makes StartNextOperation ask for the device properties, so the
    // request counts before it has been sent.
    flag(L"properties to read", m_deviceProperties && m_deviceProperties->GetLoaded() == 0);
    return n;
}
