// ZRN_Camera: the response dispatcher that files each finished child message.
#include "camera/Camera.h"
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "core/BufferRam.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/StringHelpers.h"

ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

namespace {

bool IsAxisModeIdle(int32_t mode) { return mode == 0 || mode == 1; }

// The operations a user (or a controller on the device side) gives as commands: moves, preset,
// tour and zone work, every setting written and the reboot (a reset that succeeds opens the camera
// again; one that fails is told as a command the camera did not carry out). Other operations that
// open the camera again (protocol, time, refresh, settings reset) and file transfers report their
// ends their own way.
bool IsCommandOperation(uint32_t op) {
    switch (op) {
        case ZRN_MESSID_PAN_SET: case ZRN_MESSID_PAN_SPEED_SET: case ZRN_MESSID_TILT_SET:
        case ZRN_MESSID_TILT_SPEED_SET: case ZRN_MESSID_ZOOM_SET: case ZRN_MESSID_ZOOM_SPEED_SET:
        case ZRN_MESSID_ZOOM_TELE: case ZRN_MESSID_ZOOM_WIDE: case ZRN_MESSID_ZOOM_STOP:
        case ZRN_MESSID_MAX_DIGITAL_ZOOM_SET: case ZRN_MESSID_IRIS_MOVE_OPEN: case ZRN_MESSID_IRIS_MOVE_CLOSE:
        case ZRN_MESSID_IRIS_STOP: case ZRN_MESSID_IRIS_ENABLED_SET: case ZRN_MESSID_FOCUS_FAR:
        case ZRN_MESSID_FOCUS_NEAR: case ZRN_MESSID_FOCUS_STOP: case ZRN_MESSID_AUTO_FOCUS_ENABLED_SET:
        case ZRN_MESSID_POSITION_LIST_SET: case ZRN_MESSID_PRESET_SAVE: case ZRN_MESSID_PRESET_GOTO:
        case ZRN_MESSID_PRESET_NAME_SET: case ZRN_MESSID_TOUR_SET: case ZRN_MESSID_TOUR_START:
        case ZRN_MESSID_TOUR_STOP: case ZRN_MESSID_ZONE_DELETE: case ZRN_MESSID_ZONE_LEFT_EDGE_SET:
        case ZRN_MESSID_ZONE_RIGHT_EDGE_SET: case ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET:
        case ZRN_MESSID_SECTOR_ID_ENABLE_SET: case ZRN_MESSID_SECTOR_ID_TEXT_SET: case ZRN_MESSID_IR_TYPE_SET:
        case ZRN_MESSID_BRIGHTNESS_SET: case ZRN_MESSID_CAMERA_POWER_SET: case ZRN_MESSID_VIDEO_OUTPUT_SET:
        case ZRN_MESSID_WHITE_BALANCE_SET: case ZRN_MESSID_NORTH_OFFSET_SET: case ZRN_MESSID_DIRECTION_LABEL_SET:
        case ZRN_MESSID_POSITION_LABEL_SET: case ZRN_MESSID_ID_LINE_TEXT_SET: case ZRN_MESSID_ID_LINE_MODE_SET:
        case ZRN_MESSID_ID_LINE_ALARM_BLINK_SET: case ZRN_MESSID_ID_LINE_POSITION_SET:
        case ZRN_MESSID_IMAGE_STABILIZATION_SET: case ZRN_MESSID_MAX_AGC_SET: case ZRN_MESSID_SHUTTER_SPEED_SET:
        case ZRN_MESSID_DAY_SHUTTER_SPEED_SET: case ZRN_MESSID_NIGHT_SHUTTER_SPEED_SET:
        case ZRN_MESSID_DAY_NIGHT_MODE_SET: case ZRN_MESSID_LIGHT_LEVEL_SET: case ZRN_MESSID_PRESSURE_LIMITS_SET:
        case ZRN_MESSID_TEMPERATURE_LIMITS_SET: case ZRN_MESSID_SERIAL_NUMBER_SET: case ZRN_MESSID_WIPER_SET:
        case ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET: case ZRN_MESSID_ON_SCREEN_MENU_SET:
        case ZRN_MESSID_ON_SCREEN_MENU_COMMAND: case ZRN_MESSID_WHITE_BALANCE_GAIN_SET:
        case ZRN_MESSID_EXPOSURE_MODE_SET: case ZRN_MESSID_MAINTENANCE_MODE_SET: case ZRN_MESSID_ID_LINE_GROUPING_SET:
        case ZRN_MESSID_EIS_PAN_TILT_SET: case ZRN_MESSID_DEFOG_MODE_SET: case ZRN_MESSID_WDR_MODE_SET:
        case ZRN_MESSID_SLOW_SHUTTER_MODE_SET: case ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED:
        case ZRN_MESSID_PASS_THROUGH_SET: case ZRN_MESSID_CAMERA_PRESET_SAVE: case ZRN_MESSID_CAMERA_PRESET_LOAD:
        case ZRN_MESSID_CAMERA_PRESET_RESET: case ZRN_MESSID_RESET:
            return true;
        default:
            return false;
    }
}

// The axes a position read asks for (-1: none).
void PositionReadAxes(uint32_t op, int32_t (&axes)[2]) {
    axes[0] = axes[1] = -1;
    switch (op) {
        case ZRN_MESSID_PAN_GET: axes[0] = ZRN_CameraParameters::ZRN_AXIS_PAN; break;
        case ZRN_MESSID_TILT_GET: axes[0] = ZRN_CameraParameters::ZRN_AXIS_TILT; break;
        case ZRN_MESSID_ZOOM_GET: axes[0] = ZRN_CameraParameters::ZRN_AXIS_ZOOM; break;
        case ZRN_MESSID_PAN_TILT_GET:
            axes[0] = ZRN_CameraParameters::ZRN_AXIS_PAN;
            axes[1] = ZRN_CameraParameters::ZRN_AXIS_TILT;
            break;
        default: break;
    }
}

}  // namespace

// ===================================================================== response dispatcher

ZRN_Status ZRN_Camera::KeepStoreFailure(ZRN_Message* message, ZRN_Status status, bool staysSuccess) {
    if (status == ZRN_STATUS_OK) return ZRN_STATUS_OK;
    if (staysSuccess || message->GetStatus() == ZRN_STATUS_OK) return ZRN_STATUS_OK;
    return status;
}

ZRN_Status ZRN_Camera::OnChildDone(ZRN_Message* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);

    // 1. The message leaves the children.
    if (!RemoveChild(message)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The camera received a response from a message that it did not send!!!");
        SleepMilliseconds(500);
    }
    // 2. Status and operation.
    ZRN_Status n = message->GetStatus();
    if (IsAborted()) n = ZRN_STATUS_ABORT;
    const uint32_t op = message->GetMessageId();

    enum Flow { STORE, SCHEDULE, END };
    Flow flow = STORE;
    // 3. and 4. Classify the status.
    // A scheduled reboot lets its own reset fail (the motor board may restart before it answers);
    // a reset the user asks for later is told when it fails.
    const bool acceptReset = op == ZRN_MESSID_RESET && m_acceptMotorBoardReset.exchange(false);
    if (op == ZRN_MESSID_RESET && n != ZRN_STATUS_OK && acceptReset) {
        ZRN_LOG(ZRN_LOG_SYSTEM, L"Reset motor board returned status of %S", GetStatusName(n));
        n = ZRN_STATUS_OK;
    } else {
        switch (n) {
            case ZRN_STATUS_OK:
                m_consecutiveTimeouts = 0;
                break;
            case ZRN_STATUS_ABORT:
                ZRN_LOG(ZRN_LOG_DEV, L"Camera received abort signal");
                ZRN_SITE.Error(n);
                flow = END;
                break;
            case ZRN_STATUS_CAMERA_INCORRECT_MODE:
                if (op == ZRN_MESSID_ZOV_FILE_INSTALL)
                    n = ZRN_STATUS_OK;
                else
                    flow = SCHEDULE;
                break;
            case ZRN_STATUS_NOT_IMPLEMENTED:
            case ZRN_STATUS_COM_CAMERA_RETURNED_ERROR:
                n = ZRN_STATUS_OK;
                break;
            case ZRN_STATUS_COM_MESSAGE_BAD:
                ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Ignoring bad comm message");
                n = ZRN_STATUS_OK;
                break;
            case ZRN_STATUS_TIME_OUT: {
                const int32_t timeouts = ++m_consecutiveTimeouts;
                if (!m_readingAnnounced) {
                    ZRN_SITE.Error(n);
                    flow = END;
                    break;
                }
                ZRN_CameraParameters* p = m_parameters;
                switch (op) {
                    case ZRN_MESSID_PAN_SET:
                        if (p) p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_readState = kNotRead;
                        flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_TILT_SET:
                        if (p) p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_TILT).m_readState = kNotRead;
                        flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_ZOOM_SET:
                    case ZRN_MESSID_ZOOM_SPEED_SET:
                        if (p) p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_readState = kNotRead;
                        flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_POSITION_LIST_SET:
                        if (p) {
                            // A move the list refused before the time-out is not sent again.
                            DropRefusedMoves();
                            for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
                                ZRN_CameraAxisState& a = p->GetAxis(axis);
                                if (a.m_writeState == kWriteInProgress) a.m_writeState = kNotWritten;
                                // An earlier command that timed out stays the first to go out.
                                m_earlierMoveInFlight[axis] = false;
                            }
                        }
                        if (timeouts < POSITION_LIST_ATTEMPTS) {
                            ZRN_LOG(ZRN_LOG_DEV, L"SendPositionList failed - attempt %u / 10",
                                    static_cast<uint32_t>(timeouts + 1));
                            n = ZRN_STATUS_OK;
                        } else {
                            PositionListTimeout(true);
                            flow = SCHEDULE;
                        }
                        break;
                    case ZRN_MESSID_PRESET_NAME_GET:
                        ZRN_LOG(ZRN_LOG_DEV, L"TEMP HACK: The Corvane does not respond to GetPresetName Request if "
                                             L"the name has never been set.");
                        ZRN_LOG(ZRN_LOG_DEV, L"Ignoring timeout.");
                        n = ZRN_STATUS_OK;
                        break;
                    case ZRN_MESSID_PASS_THROUGH:
                        // A pass-through that waits for no reply cannot time out.
                        if (message->GetResponseCount() == 0)
                            n = ZRN_STATUS_OK;
                        else
                            flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_COHU_LATCHED_STATUS:
                    case ZRN_MESSID_COHU_DSP_STATUS:
                        break;  // its handler counts the time-out as success
                    default:
                        flow = SCHEDULE;
                        break;
                }
                break;
            }
            case ZRN_STATUS_COM_READ_STATUS_NOT_READ:
            case ZRN_STATUS_COM_READ_STATUS_READ_ERROR:
                // A position list that refused a move whose position was not read from the camera:
                // the refused move is dropped, what went out ends with its answer. The list is
                // still told as a command that failed.
                if (op == ZRN_MESSID_POSITION_LIST_SET) PositionListRefused(message);
                ZRN_SITE.Error(n);
                flow = END;
                break;
            case ZRN_STATUS_COM_MESSAGE_NOT_SENT:
                if (m_readingAnnounced) {
                    ZRN_LOG(ZRN_LOG_DEV, L"Ignoring message %d (0x%X) that was not sent.", static_cast<int32_t>(op), op);
                    flow = SCHEDULE;
                } else {
                    ZRN_SITE.Error(n);
                    flow = END;
                }
                break;
            default:
                ZRN_SITE.Error(n);
                flow = END;
                break;
        }
    }

    // 5. A device that does not respond: only the model, defaults and properties replies count.
    // A position list that went out to it is over all the same: its moves are not sent again.
    if (flow == STORE && m_commParams && !m_commParams->IsResponding() && op != ZRN_MESSID_MODEL_GET &&
        op != ZRN_MESSID_DEFAULTS_GET && op != ZRN_MESSID_PROPERTIES_GET) {
        ZRN_LOG(ZRN_LOG_DEV, L"Camera - Not processing empty response message");
        if (op == ZRN_MESSID_POSITION_LIST_SET) {
            const ZRN_Status st = CompletePositionList(message, n);
            if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
        }
        flow = SCHEDULE;
    }
    // A position list that failed otherwise (the link did not send it, the camera or the agent
    // refused it, an abort) leaves none of its moves pending: the next command sends only itself.
    if (flow != STORE && n != ZRN_STATUS_OK && op == ZRN_MESSID_POSITION_LIST_SET) DropMovesInFlight();
    // A recall that got no answer (or was not sent) leaves the camera at no preset an answer named.
    if (flow != STORE && n != ZRN_STATUS_OK && op == ZRN_MESSID_PRESET_GOTO) {
        ForgetCurrentPreset();
        FireSetting(ZRN_SETTING_CURRENT_PRESET);
    }
    // 6. Store by operation.
    if (flow == STORE) {
        bool endsAsFailure = false;
        const ZRN_Status stored = Dispatch(message, op, endsAsFailure);
        if (stored != ZRN_STATUS_OK) {
            ZRN_SITE.Error(stored);
            n = stored;
        } else if (n == ZRN_STATUS_TIME_OUT) {
            n = ZRN_STATUS_OK;  // a time-out that its handler counted as success
        }
        flow = (stored != ZRN_STATUS_OK && endsAsFailure) ? END : SCHEDULE;
    }
    // 7. The next operation, when no other child is in flight. Once the camera is open a failure
    // runs the scheduler too: the work asked for while the failed message was in flight goes out,
    // and what that message held in progress is marked as failed first, so that it neither stays
    // in progress nor goes out again at once. Before the open, the open's failure handling decides;
    // the open's own steps (model, defaults, properties), which would only go out again at once,
    // still end the pass.
    const bool idle = !GetFirstChild();
    if (idle) {
        SettleStatesInFlight(n != ZRN_STATUS_OK);
    } else if (n != ZRN_STATUS_OK && m_parameters) {
        // A position read goes out only from the scheduler, one at a time: an axis of a failed one
        // that is still in progress is its own, also while a message started beside the
        // scheduler (a preset saved, a reset) is in flight. It fails now, and gets the polls it
        // has left below as on an idle camera, rather than staying in progress.
        static const int32_t kSettings[] = {ZRN_SETTING_PAN, ZRN_SETTING_TILT, ZRN_SETTING_ZOOM_POSITION};
        int32_t axes[2];
        PositionReadAxes(op, axes);
        for (int32_t axis : axes) {
            if (axis < 0) continue;
            ZRN_Status inProgress = kReadInProgress;
            if (m_parameters->GetAxis(axis).m_readState.compare_exchange_strong(inProgress, kReadError))
                FireSetting(kSettings[axis]);
        }
    }
    ForgetFailedPositions();
    PollAgainAfterFailedRead(op);
    const bool openStep =
        op == ZRN_MESSID_MODEL_GET || op == ZRN_MESSID_DEFAULTS_GET || op == ZRN_MESSID_PROPERTIES_GET;
    const bool goOnAfterFailure = flow == END && n != ZRN_STATUS_ABORT && m_readingAnnounced && !openStep;
    bool schedulerRan = false;
    if ((flow == SCHEDULE || goOnAfterFailure) && idle) {
        // A completion continues the running chain; a message started beside the scheduler
        // (a reset, a refresh) starts a chain of its own when none runs.
        TakePermit();
        schedulerRan = true;
        const ZRN_Status st = StartNextOperation();
        if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
    }
    // 8. A failure stops the chain and reports an open in progress.
    if (n != ZRN_STATUS_OK) {
        // The permit stays with a chain that still has a message in flight: one message at a
        // time, also after a failure. A chain that the scheduler continued or ended has set it.
        if (!schedulerRan && !GetFirstChild()) ReleasePermit();
        // A command the open camera did not carry out is told to the owner, for the user; a
        // stop (abort, shutdown) and a message the link did not send are not failures of it.
        // Nor is it a failure of the open when it came while the camera's state was read: the
        // reads tell whether the camera opens.
        const bool command = m_readingAnnounced && IsCommandOperation(op);
        if (!command) OpenFailure(n, message->GetFailureReason());
        if (command && n != ZRN_STATUS_ABORT && n != ZRN_STATUS_SHUTTING_DOWN && n != ZRN_STATUS_COM_MESSAGE_NOT_SENT)
            FireCommandFailed(op, n, message->GetFailureDetail(), message->GetFailureReason());
    }
    const ZRN_Status done = ChildDone(nullptr);
    // 9. The message, no longer the camera's, goes once the lock is left: its release (back to
    // its pool, with its responses) holds up no thread that queues the next one.
    lock.Unlock();
    message->Release();
    return done;
}

void ZRN_Camera::PollAgainAfterFailedRead(uint32_t op) {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return;
    int32_t axes[2];
    PositionReadAxes(op, axes);
    if (axes[0] < 0) return;
    for (int32_t axis : axes) {
        if (axis < 0) continue;
        std::atomic<ZRN_Status>& state = p->GetAxis(axis).m_readState;
        if (state != kReadError) continue;
        // Every failed poll uses up a retry, whatever the answer lacked: an axis the answers do
        // not give (an optional one the camera does not have, or one left out while it recalls a
        // preset) ends at read error as one that got no answer does, and the camera is idle
        // again. Such an axis is read again at the idle pace, until an answer gives it.
        int32_t& retries = m_positionPollRetries[axis];
        if (retries <= 0) continue;
        --retries;
        ZRN_LOG(ZRN_LOG_DEV, L"Camera - Reading axis %d again at the next poll", axis);
        state = kReadDelayed;
        ScheduleSettingRead(state, READ_DELAY_MS);
    }
    // A position left at read error (this one, or another that this answer did not bring back)
    // is read again once the camera has stood idle.
    for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                         ZRN_CameraParameters::ZRN_AXIS_ZOOM}) {
        if (p->GetAxis(axis).m_readState != kReadError) continue;
        const ZRN_Status st = SchedulePositionReadAgain();
        if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
        break;
    }
}

std::wstring ZRN_Camera::GetOpenFailureReason() {
    ZRN_Lock lock(m_lock);
    return m_openFailureReason;
}

void ZRN_Camera::OpenFailure(ZRN_Status status, const std::wstring& reason) {
    m_openFailureReason = reason;
    if (m_readingAnnounced) {
        if (m_opening && !m_readingFinished) {
            m_opening = false;
            m_openFailedWhileReading = true;
            // The camera answered the open: what failed is a reading of its state, which goes on.
            ZRN_LOG(ZRN_LOG_ERROR, L"Open camera failed while reading the camera state (%S%s%s); it stays connected with "
                                   L"errors.",
                    GetStatusName(status), reason.empty() ? L"" : L": ", reason.c_str());
            FireOpenState(0, status);
        }
        return;
    }
    if (status == ZRN_STATUS_CAMERA_MODEL_INCORRECT) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Open camera failed.  The wrong model number was reported by the camera.  Please "
                               L"select the correct model and try again.");
        FireOpenState(0, status);
        return;
    }
    if (m_openAttempts == 0 && m_commParams && m_commParams->NextBaudRateIndex() == ZRN_STATUS_OK) {
        Reopen(true);
        return;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"Open camera failed.    Check the camera connection and try again.");
    FireOpenState(0, status);
    int32_t baud = 0;
    if (m_commParams) m_commParams->GetAddress().GetBaudRate(baud);
    if (m_openAttempts != 0) --m_openAttempts;
    if ((m_openAttempts != 0 || baud == 0) && m_commParams) m_commParams->NextBaudRateIndex();
}

void ZRN_Camera::LogBanner(const wchar_t* text) {
    static const wchar_t* kStars = L"     **********************************";
    static const wchar_t* kEdge = L"     ***                            ***";
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kEdge);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", text);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kEdge);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
}

ZRN_Status ZRN_Camera::ReadRule(ZRN_Message* message, uint32_t index, std::atomic<int32_t>& value,
                                std::atomic<ZRN_Status>& readState, int32_t settingId, bool scheduleDelayed) {
    uint32_t result = 0;
    ZRN_Status st = message->GetResultUint(index, result);
    if (st != ZRN_STATUS_OK) {
        readState = kReadError;
        FireSetting(settingId);
        return st;
    }
    ZRN_Status resultStatus = ZRN_STATUS_OK;
    message->GetResultStatus(index, resultStatus);
    value = static_cast<int32_t>(result);
    if (IsPendingRead(resultStatus)) {
        // The device has no value yet.
        if (scheduleDelayed) {
            readState = kReadDelayed;
            ScheduleSettingRead(readState, READ_DELAY_MS);
        } else {
            readState = kNotRead;
        }
    } else {
        readState = resultStatus;
    }
    FireSetting(settingId);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::RangeRule(ZRN_Message* message, std::atomic<int32_t>& minimum, std::atomic<int32_t>& maximum,
                                 std::atomic<ZRN_Status>& readState, int32_t settingId) {
    uint32_t a = 0, b = 0;
    ZRN_Status st = message->GetResultUint(0, a);
    if (st == ZRN_STATUS_OK) st = message->GetResultUint(1, b);
    if (st != ZRN_STATUS_OK) {
        readState = kReadError;
        FireSetting(settingId);
        return st;
    }
    minimum = static_cast<int32_t>(a);
    maximum = static_cast<int32_t>(b);
    readState = ZRN_STATUS_OK;
    FireSetting(settingId);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::WriteRule(ZRN_Message* message, std::atomic<ZRN_Status>& writeState,
                                 std::atomic<ZRN_Status>* readBack) {
    const ZRN_Status status = message->GetStatus();
    ZRN_Status result = ZRN_STATUS_OK;
    if (status != ZRN_STATUS_OK) {
        // A newer value that waits to be written (315) is kept.
        if (writeState == kWriteInProgress) writeState = kWriteError;
        if (status != ZRN_STATUS_TIME_OUT)
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Invalid response was ignored: %S; continuing", GetStatusName(status));
        result = status;
    } else if (writeState == kWriteInProgress) {
        writeState = ZRN_STATUS_OK;
    }
    if (readBack) ReadBack(*readBack);
    return result;
}

void ZRN_Camera::CompleteAxisWrite(int32_t axis, ZRN_Status status) {
    if (!m_parameters) return;
    ZRN_CameraAxisState& a = m_parameters->GetAxis(axis);
    if (a.m_writeState == kWriteInProgress) a.m_writeState = status;
}

void ZRN_Camera::CompleteAutoFocusWrite(ZRN_Status status) {
    if (!m_parameters) return;
    if (m_parameters->m_autoFocus.m_writeState == kWriteInProgress) m_parameters->m_autoFocus.m_writeState = status;
    ReadBack(m_parameters->m_autoFocus.m_readState);
}

void ZRN_Camera::ApplyMenuRule() {
    if (!m_parameters || m_settings[S_ON_SCREEN_MENU].m_readValue != 1) return;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = m_parameters->GetAxis(axis);
        DropEarlierMoves(axis);
        a.m_speed = 0;
        a.m_position = 0;
        if (a.m_mode != 1) {
            a.m_mode = 0;
            a.m_writeState = ZRN_STATUS_OK;
        }
        a.m_readState = ZRN_STATUS_OK;
    }
}

void ZRN_Camera::PositionListTimeout(bool /*giveUp*/) {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        // Nothing of the axis is left to go out, the commands that waited behind the move neither.
        DropEarlierMoves(axis);
        if (axis != ZRN_CameraParameters::ZRN_AXIS_SHUTTER && a.m_mode != 0) a.m_writeState = ZRN_STATUS_TIME_OUT;
        // The move given up holds no speed: the same press of the pad sends it again.
        a.m_mode = 0;
        a.m_speed = 0;
    }
    for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                         ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS})
        p->GetAxis(axis).m_readState = kNotRead;
    MarkReadIfSupported(ZRN_FEATURE_IRIS_POSITION, p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState);
    MarkReadIfSupported(ZRN_FEATURE_GAIN_POSITION, p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState);
}

void ZRN_Camera::DropRefusedMoves() {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        const ZRN_Status refused = a.m_moveRefused.exchange(ZRN_STATUS_OK);
        if (refused != ZRN_STATUS_OK && m_earlierMoveInFlight[axis]) {
            // An earlier command of the axis was refused: it is dropped, the axis's later ones wait.
            ZRN_LOG(ZRN_LOG_DEV, L"Camera - The move of axis %d was not sent (%S); it is dropped", axis,
                    GetStatusName(refused));
            EndEarlierMoveInFlight(axis);
            continue;
        }
        if (refused == ZRN_STATUS_OK || a.m_writeState != kWriteInProgress) continue;
        ZRN_LOG(ZRN_LOG_DEV, L"Camera - The move of axis %d was not sent (%S); it is dropped", axis,
                GetStatusName(refused));
        a.m_mode = 0;
        a.m_speed = 0;
        a.m_writeState = kWriteError;
    }
}

void ZRN_Camera::DropMovesInFlight() {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        a.m_moveRefused = ZRN_STATUS_OK;
        EndEarlierMoveInFlight(axis);
        if (a.m_writeState != kWriteInProgress) continue;
        a.m_mode = 0;
        a.m_speed = 0;
        a.m_writeState = kWriteError;
    }
}

void ZRN_Camera::PositionListRefused(ZRN_Message* message) {
    DropRefusedMoves();
    // Everything else in the list went out and was answered: the list ends for it as a list
    // that succeeded.
    const ZRN_Status st = CompletePositionList(message, ZRN_STATUS_OK);
    if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
}

void ZRN_Camera::ForgetCurrentPreset() {
    m_settings[S_CURRENT_PRESET].m_readValue = VALUE_UNSET;
    m_settings[S_CURRENT_PRESET].m_readState = kReadError;
}

void ZRN_Camera::ForgetFailedPositions() {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return;
    for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                         ZRN_CameraParameters::ZRN_AXIS_ZOOM}) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        if (a.m_readState == kReadError) a.m_positionRead = false;
    }
}

ZRN_Status ZRN_Camera::CompletePositionList(ZRN_Message* message, ZRN_Status status) {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return ZRN_STATUS_OK;
    // Every axis that went out in the list is written, the gain and shutter axes included:
    // they would otherwise stay in progress for good. An earlier command that went out is done
    // with; the axis's next command goes out with the next list.
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        EndEarlierMoveInFlight(axis);
        if (a.m_writeState == kWriteInProgress) {
            a.m_writeState = status;
            // A move the camera answered with an error is not sent again with the next list.
            if (status != ZRN_STATUS_OK) {
                a.m_mode = 0;
                a.m_speed = 0;
            }
        }
        if (axis != ZRN_CameraParameters::ZRN_AXIS_SHUTTER) ReadBack(a.m_readState);
    }
    if (status == ZRN_STATUS_OK) {
        const bool idle = IsAxisModeIdle(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_mode) &&
                          IsAxisModeIdle(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_TILT).m_mode) &&
                          IsAxisModeIdle(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_mode);
        // Auto iris or auto focus not known to be on: the exposure is read again as for manual.
        const bool manualExposure = (IsFeatureSupported(ZRN_FEATURE_AUTO_IRIS) && p->m_autoIris.m_readValue != 1) ||
                                    (IsFeatureSupported(ZRN_FEATURE_AUTO_FOCUS) && p->m_autoFocus.m_readValue != 1);
        if (idle && manualExposure) {
            CompleteExposureGroup(message);
            CompleteAutoFocusWrite(status);
        }
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS,
                             ZRN_CameraParameters::ZRN_AXIS_IRIS, ZRN_CameraParameters::ZRN_AXIS_GAIN}) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            const int32_t mode = a.m_mode;
            if ((mode == 1 || mode == 2 || mode == 3 || mode == 5) && a.m_writeState == ZRN_STATUS_OK) {
                a.m_mode = 0;
                if (axis == ZRN_CameraParameters::ZRN_AXIS_FOCUS) CompleteAutoFocusWrite(status);
                if (axis == ZRN_CameraParameters::ZRN_AXIS_IRIS) CompleteExposureGroup(message);
            }
        }
    }
    ApplyMenuRule();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::Dispatch(ZRN_Message* message, uint32_t op, bool& endsAsFailure) {
    ZRN_CameraParameters* p = m_parameters;
    endsAsFailure = false;

    // Plain reads: the read rule into one setting.
    struct PlainRead {
        uint32_t id;
        int32_t index;
        int32_t settingId;
        bool staysSuccess;
    };
    static const PlainRead kReads[] = {
        {ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, S_AUTO_FOCUS, ZRN_SETTING_AUTO_FOCUS, false},
        {ZRN_MESSID_IRIS_ENABLED_GET, S_AUTO_IRIS, ZRN_SETTING_AUTO_IRIS, false},
        {ZRN_MESSID_IR_TYPE_GET, S_IR_TYPE, ZRN_SETTING_IR_TYPE, true},
        {ZRN_MESSID_BRIGHTNESS_GET, S_BRIGHTNESS, ZRN_SETTING_BRIGHTNESS, true},
        {ZRN_MESSID_CAMERA_POWER_GET, S_CAMERA_POWER, ZRN_SETTING_CAMERA_POWER, false},
        {ZRN_MESSID_VIDEO_OUTPUT_GET, S_VIDEO_OUTPUT, ZRN_SETTING_VIDEO_OUTPUT, false},
        {ZRN_MESSID_WHITE_BALANCE_GET, S_WHITE_BALANCE, ZRN_SETTING_WHITE_BALANCE, false},
        {ZRN_MESSID_IMAGE_STABILIZATION_GET, S_IMAGE_STABILIZATION, ZRN_SETTING_IMAGE_STABILIZATION, false},
        {ZRN_MESSID_MAX_AGC_GET, S_MAX_AGC, ZRN_SETTING_MAX_AGC, true},
        {ZRN_MESSID_SHUTTER_SPEED_GET, S_SHUTTER_SPEED, ZRN_SETTING_SHUTTER_SPEED, false},
        {ZRN_MESSID_DAY_SHUTTER_SPEED_GET, S_DAY_SHUTTER, ZRN_SETTING_DAY_SHUTTER_SPEED, false},
        {ZRN_MESSID_NIGHT_SHUTTER_SPEED_GET, S_NIGHT_SHUTTER, ZRN_SETTING_NIGHT_SHUTTER_SPEED, false},
        {ZRN_MESSID_DAY_NIGHT_MODE_GET, S_DAY_NIGHT, ZRN_SETTING_DAY_NIGHT_MODE, false},
        {ZRN_MESSID_LIGHT_LEVEL_GET, S_LIGHT_LEVEL, -1, false},
        {ZRN_MESSID_PRESSURE_GET, S_PRESSURE, ZRN_SETTING_PRESSURE, true},
        {ZRN_MESSID_TEMPERATURE_GET, S_TEMPERATURE, ZRN_SETTING_TEMPERATURE, true},
        {ZRN_MESSID_DEVICE_MODE_GET, S_DEVICE_MODE, ZRN_SETTING_DEFAULTS, true},
        {ZRN_MESSID_WIPER_GET, S_WIPER, ZRN_SETTING_WIPER, false},
        {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, S_VIDEO_OUTPUT_FORMAT, ZRN_SETTING_VIDEO_OUTPUT_FORMAT, false},
        {ZRN_MESSID_ON_SCREEN_MENU_GET, S_ON_SCREEN_MENU, ZRN_SETTING_ON_SCREEN_MENU, false},
        {ZRN_MESSID_EXPOSURE_MODE_GET, S_EXPOSURE_MODE, ZRN_SETTING_EXPOSURE_MODE, false},
        {ZRN_MESSID_MAINTENANCE_MODE_GET, S_MAINTENANCE_MODE, ZRN_SETTING_MAINTENANCE_MODE, false},
        {ZRN_MESSID_EIS_PAN_TILT_GET, S_EIS_PAN_TILT, ZRN_SETTING_EIS_PAN_TILT, false},
        {ZRN_MESSID_DEFOG_MODE_GET, S_DEFOG, ZRN_SETTING_DEFOG, false},
        {ZRN_MESSID_WDR_MODE_GET, S_WDR, ZRN_SETTING_WIDE_DYNAMIC_RANGE, false},
        {ZRN_MESSID_SLOW_SHUTTER_MODE_GET, S_SLOW_SHUTTER, ZRN_SETTING_SLOW_SHUTTER, false},
        {ZRN_MESSID_PASS_THROUGH_GET, S_PASS_THROUGH, ZRN_SETTING_PASS_THROUGH, false},
    };
    for (const PlainRead& r : kReads) {
        if (r.id != op) continue;
        ZRN_CameraSetting* s = Setting(r.index);
        if (!s) return ZRN_STATUS_OK;
        return KeepStoreFailure(message, ReadRule(message, 0, s->m_readValue, s->m_readState, r.settingId),
                                r.staysSuccess);
    }

    // Plain writes: the write rule, with the read-back or the exposure group.
    struct PlainWrite {
        uint32_t id;
        int32_t index;
        bool readBack;
        bool exposure;
        bool staysSuccess;
    };
    static const PlainWrite kWrites[] = {
        {ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, S_MAX_DIGITAL_ZOOM, true, false, false},
        {ZRN_MESSID_IR_TYPE_SET, S_IR_TYPE, false, false, true},
        {ZRN_MESSID_BRIGHTNESS_SET, S_BRIGHTNESS, false, true, true},
        {ZRN_MESSID_CAMERA_POWER_SET, S_CAMERA_POWER, true, false, false},
        {ZRN_MESSID_VIDEO_OUTPUT_SET, S_VIDEO_OUTPUT, true, false, false},
        {ZRN_MESSID_NORTH_OFFSET_SET, S_NORTH_OFFSET, false, false, false},
        {ZRN_MESSID_DIRECTION_LABEL_SET, S_DIRECTION_LABEL, false, false, false},
        {ZRN_MESSID_POSITION_LABEL_SET, S_POSITION_LABEL, false, false, false},
        {ZRN_MESSID_IMAGE_STABILIZATION_SET, S_IMAGE_STABILIZATION, true, false, false},
        {ZRN_MESSID_MAX_AGC_SET, S_MAX_AGC, false, true, true},
        {ZRN_MESSID_SHUTTER_SPEED_SET, S_SHUTTER_SPEED, false, true, false},
        {ZRN_MESSID_DAY_SHUTTER_SPEED_SET, S_DAY_SHUTTER, true, false, false},
        {ZRN_MESSID_NIGHT_SHUTTER_SPEED_SET, S_NIGHT_SHUTTER, true, false, false},
        {ZRN_MESSID_DAY_NIGHT_MODE_SET, S_DAY_NIGHT, false, true, false},
        {ZRN_MESSID_LIGHT_LEVEL_SET, S_LIGHT_LEVEL, true, false, false},
        {ZRN_MESSID_SERIAL_NUMBER_SET, S_SERIAL_NUMBER, true, false, true},
        {ZRN_MESSID_WIPER_SET, S_WIPER, false, false, false},
        {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, S_VIDEO_OUTPUT_FORMAT, true, false, false},
        {ZRN_MESSID_ON_SCREEN_MENU_SET, S_ON_SCREEN_MENU, true, false, false},
        {ZRN_MESSID_EXPOSURE_MODE_SET, S_EXPOSURE_MODE, false, true, false},
        {ZRN_MESSID_MAINTENANCE_MODE_SET, S_MAINTENANCE_MODE, true, false, false},
        {ZRN_MESSID_EIS_PAN_TILT_SET, S_EIS_PAN_TILT, true, false, false},
        {ZRN_MESSID_DEFOG_MODE_SET, S_DEFOG, false, true, false},
        {ZRN_MESSID_WDR_MODE_SET, S_WDR, false, true, false},
        {ZRN_MESSID_SLOW_SHUTTER_MODE_SET, S_SLOW_SHUTTER, false, true, false},
        {ZRN_MESSID_PASS_THROUGH_SET, S_PASS_THROUGH, true, false, false},
    };
    for (const PlainWrite& w : kWrites) {
        if (w.id != op) continue;
        ZRN_CameraSetting* s = Setting(w.index);
        if (!s) return ZRN_STATUS_OK;
        const ZRN_Status st = WriteRule(message, s->m_writeState, w.readBack ? &s->m_readState : nullptr);
        if (w.exposure) CompleteExposureGroup(message);
        return KeepStoreFailure(message, st, w.staysSuccess);
    }

    const int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
    const int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
    const int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;
    const int32_t kIris = ZRN_CameraParameters::ZRN_AXIS_IRIS;
    const int32_t kGain = ZRN_CameraParameters::ZRN_AXIS_GAIN;

    // An axis move: its position is read again a second later.
    // Pan, tilt and zoom are polled from a move until the camera says they stand still.
    auto polled = [&](int32_t axis, ZRN_Status readState) {
        if (axis > kZoom) return;
        if (readState == kReadDelayed)
            m_positionPollRetries[axis] = POSITION_POLL_RETRIES;
        else if (readState == ZRN_STATUS_OK)
            m_positionPollRetries[axis] = 0;
    };
    auto axisMoved = [&](int32_t axis) {
        if (!p) return ZRN_STATUS_OK;
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        a.m_readState = kNotRead;
        CompleteAxisWrite(axis, message->GetStatus());
        ReadBack(a.m_readState);
        return ZRN_STATUS_OK;
    };
    auto axisRead = [&](int32_t axis, int32_t settingId, uint32_t index, bool completeWrite) {
        if (!p) return ZRN_STATUS_OK;
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        const ZRN_Status st = ReadRule(message, index, a.m_readPosition, a.m_readState, settingId);
        if (st == ZRN_STATUS_OK) a.m_positionRead = true;
        polled(axis, a.m_readState);
        if (completeWrite) CompleteAxisWrite(axis, message->GetStatus());
        return KeepStoreFailure(message, st, false);
    };
    // A position query: the asked axis, then the other axes its answer carries whose last read
    // failed (they are no longer polled, and would keep the failure until the next move). Axes
    // that wait for a read of their own keep waiting: it may follow a move this answer predates.
    auto positionRead = [&](int32_t asked, int32_t settingId, bool completeWrite) {
        const ZRN_Status st = axisRead(asked, settingId, 0, completeWrite);
        uint32_t count = 0;
        if (st != ZRN_STATUS_OK || !p || message->GetResultCount(count) != ZRN_STATUS_OK ||
            count < CARRIED_POSITIONS_FIRST + 3)
            return st;
        static const int32_t kSettings[] = {ZRN_SETTING_PAN, ZRN_SETTING_TILT, ZRN_SETTING_ZOOM_POSITION};
        for (int32_t axis : {kPan, kTilt, kZoom}) {
            const uint32_t index = CARRIED_POSITIONS_FIRST + static_cast<uint32_t>(axis);
            ZRN_Status carried = kReadError;
            if (axis == asked || p->GetAxis(axis).m_readState != kReadError ||
                message->GetResultStatus(index, carried) != ZRN_STATUS_OK || carried == kReadError)
                continue;
            axisRead(axis, kSettings[axis], index, false);
        }
        return st;
    };
    // The rows that end as a failure when their store fails.
    auto endsOnFailure = [&](ZRN_Status st) {
        st = KeepStoreFailure(message, st, false);
        if (st != ZRN_STATUS_OK) endsAsFailure = true;
        return st;
    };

    switch (op) {
        case ZRN_MESSID_MODEL_GET: {
            const ZRN_Status st = CompleteModelGet(message);
            if (st != ZRN_STATUS_OK) endsAsFailure = true;
            return st;
        }
        case ZRN_MESSID_DEFAULTS_GET:
            if (p) p->m_defaultsToRead = false;
            m_defaultsReadDone = true;
            FireSetting(ZRN_SETTING_DEFAULTS);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PROPERTIES_GET:
            if (m_deviceProperties && m_deviceProperties->GetLoaded() == 0) m_deviceProperties->SetLoaded(1);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PAN_SET:
        case ZRN_MESSID_PAN_SPEED_SET:
            return axisMoved(kPan);
        case ZRN_MESSID_TILT_SET:
        case ZRN_MESSID_TILT_SPEED_SET:
            return axisMoved(kTilt);
        case ZRN_MESSID_ZOOM_SET:
        case ZRN_MESSID_ZOOM_SPEED_SET:
        case ZRN_MESSID_ZOOM_STOP:
            return axisMoved(kZoom);
        case ZRN_MESSID_ZOOM_TELE:
        case ZRN_MESSID_ZOOM_WIDE:
        case ZRN_MESSID_IRIS_MOVE_OPEN:
        case ZRN_MESSID_IRIS_MOVE_CLOSE:
        case ZRN_MESSID_IRIS_STOP:
        case ZRN_MESSID_FOCUS_FAR:
        case ZRN_MESSID_FOCUS_NEAR:
        case ZRN_MESSID_FOCUS_STOP:
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PAN_GET:
            return positionRead(kPan, ZRN_SETTING_PAN, true);
        case ZRN_MESSID_TILT_GET:
            return positionRead(kTilt, ZRN_SETTING_TILT, false);
        case ZRN_MESSID_ZOOM_GET:
            return positionRead(kZoom, ZRN_SETTING_ZOOM_POSITION, false);
        case ZRN_MESSID_IRIS_POSITION_GET:
            return axisRead(kIris, ZRN_SETTING_IRIS_POSITION, 0, true);
        case ZRN_MESSID_GAIN_POSITION_GET:
            return axisRead(kGain, ZRN_SETTING_GAIN_POSITION, 0, true);
        case ZRN_MESSID_PAN_TILT_GET: {
            const ZRN_Status a = axisRead(kPan, ZRN_SETTING_PAN, 0, false);
            const ZRN_Status b = axisRead(kTilt, ZRN_SETTING_TILT, 1, false);
            return a != ZRN_STATUS_OK ? a : b;
        }
        case ZRN_MESSID_PAN_LIMITS_GET:
            if (!p) return ZRN_STATUS_OK;
            RangeRule(message, p->m_panMin, p->m_panMax, p->m_panLimitsState, ZRN_SETTING_PAN);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_TILT_LIMITS_GET:
            if (!p) return ZRN_STATUS_OK;
            RangeRule(message, p->m_tiltMin, p->m_tiltMax, p->m_tiltLimitsState, ZRN_SETTING_TILT);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_ZOOM_RANGE_GET:
            if (!p) return ZRN_STATUS_OK;
            return KeepStoreFailure(message,
                                    RangeRule(message, p->m_zoomWideMagnification, p->m_zoomTeleMagnification,
                                              p->m_zoomRangeState, -1),
                                    false);
        case ZRN_MESSID_RED_GAIN_RANGE_GET:
            if (p) RangeRule(message, p->m_redGainMin, p->m_redGainMax, p->m_redGainRangeState,
                             ZRN_SETTING_WHITE_BALANCE_GAIN);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BLUE_GAIN_RANGE_GET:
            if (p) RangeRule(message, p->m_blueGainMin, p->m_blueGainMax, p->m_blueGainRangeState,
                             ZRN_SETTING_WHITE_BALANCE_GAIN);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BRIGHTNESS_RANGE_GET:
            if (p) RangeRule(message, p->m_brightnessMin, p->m_brightnessMax, p->m_brightnessRangeState,
                             ZRN_SETTING_BRIGHTNESS);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PRESSURE_LIMITS_GET:
        case ZRN_MESSID_TEMPERATURE_LIMITS_GET: {
            const bool pressure = op == ZRN_MESSID_PRESSURE_LIMITS_GET;
            std::atomic<int32_t> low{0}, high{0};
            ZRN_CameraSetting& s = m_settings[pressure ? S_PRESSURE_LIMITS : S_TEMPERATURE_LIMITS];
            if (RangeRule(message, low, high, s.m_readState,
                          pressure ? ZRN_SETTING_PRESSURE : ZRN_SETTING_TEMPERATURE) == ZRN_STATUS_OK) {
                int32_t* pair = pressure ? m_pressureLimitsRead : m_temperatureLimitsRead;
                pair[0] = low;
                pair[1] = high;
            }
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_WHITE_BALANCE_GAIN_GET: {
            ZRN_CameraSetting& red = m_settings[S_GAIN_RED];
            ZRN_CameraSetting& blue = m_settings[S_GAIN_BLUE];
            const ZRN_Status a = ReadRule(message, 0, red.m_readValue, red.m_readState, -1);
            const ZRN_Status b = ReadRule(message, 1, blue.m_readValue, blue.m_readState, -1);
            FireSetting(ZRN_SETTING_WHITE_BALANCE_GAIN);
            return KeepStoreFailure(message, a != ZRN_STATUS_OK ? a : b, false);
        }
        case ZRN_MESSID_MAX_DIGITAL_ZOOM_GET: {
            if (!p) return ZRN_STATUS_OK;
            const ZRN_Status st = ReadRule(message, 0, p->m_maxDigitalZoom.m_readValue,
                                           p->m_maxDigitalZoom.m_readState, ZRN_SETTING_MAX_DIGITAL_ZOOM);
            std::atomic<ZRN_Status>& zoomRead = p->GetAxis(kZoom).m_readState;
            if (zoomRead != kReadDelayed) zoomRead = kNotRead;
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_BLOCK_CAMERA_TYPE_GET: {
            ZRN_CameraSetting& s = m_settings[S_BLOCK_CAMERA_TYPE];
            const int32_t before = s.m_readValue;
            const ZRN_Status st = ReadRule(message, 0, s.m_readValue, s.m_readState, ZRN_SETTING_BLOCK_CAMERA_TYPE);
            if (st == ZRN_STATUS_OK && s.m_readValue != before) {
                if (p) p->m_defaultsToRead = true;
                UpdateFeatureFlags();
            }
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_CURRENT_PRESET_GET:
        case ZRN_MESSID_CAMERA_PRESET_COUNT_GET: {
            const bool current = op == ZRN_MESSID_CURRENT_PRESET_GET;
            ZRN_CameraSetting& s = m_settings[current ? S_CURRENT_PRESET : S_CAMERA_PRESET_COUNT];
            return endsOnFailure(ReadRule(message, 0, s.m_readValue, s.m_readState,
                                          current ? ZRN_SETTING_CURRENT_PRESET : ZRN_SETTING_CAMERA_PRESET_COUNT));
        }
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_SET:
            CompleteAutoFocusWrite(message->GetStatus());
            return ZRN_STATUS_OK;
        case ZRN_MESSID_IRIS_ENABLED_SET:
            CompleteExposureGroup(message);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED:
            if (p) {
                ZRN_CameraAxisState& zoom = p->GetAxis(kZoom);
                if (zoom.m_speedWriteState == kWriteInProgress) zoom.m_speedWriteState = message->GetStatus();
            }
            return ZRN_STATUS_OK;
        case ZRN_MESSID_POSITION_LIST_SET:
            return CompletePositionList(message, message->GetStatus());
        case ZRN_MESSID_PRESET_SAVE:
        case ZRN_MESSID_PRESET_GOTO:
        case ZRN_MESSID_PRESET_NAME_SET:
        case ZRN_MESSID_PRESET_NAME_GET: {
            uint32_t index = 0;
            if (message->GetArgUint(0, index) != ZRN_STATUS_OK || index >= static_cast<uint32_t>(MAX_PRESETS)) {
                endsAsFailure = true;
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            PresetRow& row = m_presets[index];
            if (op == ZRN_MESSID_PRESET_NAME_GET) return endsOnFailure(CompleteTextRead(message, true));
            ZRN_Status st = ZRN_STATUS_OK;
            if (op != ZRN_MESSID_PRESET_NAME_SET) {
                // The camera stands at the preset it saved or recalled once it answered so; a
                // recall that failed leaves it where no answer says.
                if (message->GetStatus() == ZRN_STATUS_OK) {
                    m_settings[S_CURRENT_PRESET].m_readValue = static_cast<int32_t>(index);
                    m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
                } else if (op == ZRN_MESSID_PRESET_GOTO) {
                    ForgetCurrentPreset();
                }
            }
            if (op == ZRN_MESSID_PRESET_SAVE) {
                st = WriteRule(message, row.m_saveState, nullptr);
                if (p) {
                    p->m_autoFocus.m_readState = kReadDelayed;
                    ScheduleSettingRead(p->m_autoFocus.m_readState, READ_DELAY_MS);
                }
                if (row.m_nameReadState != ZRN_STATUS_OK) m_presetNamesToRead = kNotRead;
            } else if (op == ZRN_MESSID_PRESET_GOTO) {
                st = WriteRule(message, row.m_gotoState, nullptr);
                if (p) {
                    for (int32_t axis : {kPan, kTilt, kZoom, static_cast<int32_t>(ZRN_CameraParameters::ZRN_AXIS_FOCUS)})
                        ReadBack(p->GetAxis(axis).m_readState);
                }
                CompleteExposureGroup(nullptr);
            } else {
                st = WriteRule(message, row.m_nameWriteState, nullptr);
                m_presetNamesToRead = kNotRead;
                row.m_nameReadState = kNotRead;
            }
            FireSetting(op == ZRN_MESSID_PRESET_NAME_SET ? ZRN_SETTING_PRESET_NAMES : ZRN_SETTING_CURRENT_PRESET);
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_TOUR_SET: {
            uint32_t tour = 0;
            if (message->GetArgUint(0, tour) == ZRN_STATUS_OK && tour < static_cast<uint32_t>(MAX_TOURS))
                WriteRule(message, m_tours[tour].m_writeState, nullptr);
            FireSetting(ZRN_SETTING_TOUR);
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_TOUR_GET:
            return endsOnFailure(CompleteTourRead(message));
        case ZRN_MESSID_TOUR_START:
        case ZRN_MESSID_TOUR_STOP:
        case ZRN_MESSID_ZONE_DELETE:
        case ZRN_MESSID_ZONE_LEFT_EDGE_SET:
        case ZRN_MESSID_ZONE_RIGHT_EDGE_SET:
        case ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET:
        case ZRN_MESSID_SECTOR_ID_ENABLE_SET:
            return ZRN_STATUS_OK;
        case ZRN_MESSID_SECTOR_ID_TEXT_SET: {
            uint32_t zone = 0;
            if (message->GetArgUint(0, zone) == ZRN_STATUS_OK && zone < static_cast<uint32_t>(MAX_ZONES))
                WriteRule(message, m_zones[zone].m_labelWriteState, nullptr);
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_BUFFER_WRITE:
            LogBanner(L"     ***   File Write Complete      ***");
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BUFFER_READ:
            LogBanner(L"     ***   File Read Complete       ***");
            return ZRN_STATUS_OK;
        case ZRN_MESSID_WHITE_BALANCE_SET: {
            ZRN_CameraSetting& wb = m_settings[S_WHITE_BALANCE];
            const ZRN_Status st = WriteRule(message, wb.m_writeState, &wb.m_readState);
            if (IsFeatureSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN)) {
                for (int32_t index : {S_GAIN_RED, S_GAIN_BLUE}) {
                    std::atomic<ZRN_Status>& read = m_settings[index].m_readState;
                    if (read != kReadDelayed) read = kNotRead;
                    ReadBack(read);
                }
            }
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_WHITE_BALANCE_GAIN_SET: {
            ZRN_Status first = ZRN_STATUS_OK;
            struct Colour {
                ZRN_CameraSetting& setting;
                std::atomic<int32_t>& mode;
            } colours[2] = {{m_settings[S_GAIN_RED], m_gainModeRed}, {m_settings[S_GAIN_BLUE], m_gainModeBlue}};
            for (Colour& c : colours) {
                if (c.setting.m_writeState == kWriteInProgress) {
                    const ZRN_Status st = WriteRule(message, c.setting.m_writeState, &c.setting.m_readState);
                    if (first == ZRN_STATUS_OK) first = st;
                }
                if (c.setting.m_writeState != kNotWritten) c.mode = -1;
            }
            return KeepStoreFailure(message, first, false);
        }
        case ZRN_MESSID_PRESSURE_LIMITS_SET: {
            ZRN_CameraSetting& s = m_settings[S_PRESSURE_LIMITS];
            WriteRule(message, s.m_writeState, nullptr);
            s.m_readState = kNotRead;
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_ON_SCREEN_MENU_COMMAND: {
            ZRN_CameraSetting& s = m_settings[S_ON_SCREEN_MENU_COMMAND];
            const ZRN_Status st = WriteRule(message, s.m_writeState, nullptr);
            if (s.m_writeState != kNotWritten) s.m_writeValue = -1;
            ApplyMenuRule();
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_ID_LINE_TEXT_SET:
        case ZRN_MESSID_ID_LINE_TEXT_GET:
        case ZRN_MESSID_ID_LINE_MODE_SET:
        case ZRN_MESSID_ID_LINE_ALARM_BLINK_SET: {
            uint32_t line = 0;
            if (message->GetArgUint(0, line) != ZRN_STATUS_OK || line >= static_cast<uint32_t>(MAX_ID_LINES)) {
                endsAsFailure = true;
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            IdLineRow& row = m_idLines[line];
            ZRN_Status st = ZRN_STATUS_OK;
            if (op == ZRN_MESSID_ID_LINE_TEXT_SET) {
                st = WriteRule(message, row.m_textWriteState, nullptr);
                // The row waits for the table's re-read a second later: rows are only read
                // while the table's flag asks for them, so the two cannot drift apart.
                row.m_textReadState = kNotRead;
                if (m_idLinesToRead != kReadDelayed) m_idLinesToRead = kNotRead;
                ReadBack(m_idLinesToRead);
                return KeepStoreFailure(message, st, false);
            }
            if (op == ZRN_MESSID_ID_LINE_TEXT_GET) {
                st = endsOnFailure(CompleteTextRead(message, false));
                FireSetting(ZRN_SETTING_ID_LINES);
                return st;
            }
            st = WriteRule(message, op == ZRN_MESSID_ID_LINE_MODE_SET ? row.m_modeWriteState : row.m_alarmBlinkWriteState,
                           nullptr);
            FireSetting(ZRN_SETTING_ID_LINES);
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_ID_LINE_POSITION_SET:
        case ZRN_MESSID_ID_LINE_GROUPING_SET: {
            const ZRN_Status st = WriteRule(
                message, op == ZRN_MESSID_ID_LINE_POSITION_SET ? m_idLinePositionWriteState : m_idLineGroupingWriteState,
                nullptr);
            FireSetting(ZRN_SETTING_ID_LINES);
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_PROTOCOL_SET:
        case ZRN_MESSID_RESET:
        case ZRN_MESSID_CAMERA_SETTINGS_RESET:
            Reopen(true);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_DEVICE_TIME_SET:
        case ZRN_MESSID_REFRESH:
            Reopen(false);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_DEVICE_TIME_GET: {
            std::wstring text;
            ZRN_Status st = message->GetResultWString(0, text);
            ZRN_Timestamp time;
            if (st == ZRN_STATUS_OK) st = time.Parse(text, ZRN_Timestamp::ZRN_FORM_LOG);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_deviceTime = time;
            FireSetting(ZRN_SETTING_DEVICE_TIME);
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_SERIAL_NUMBER_GET: {
            std::wstring text;
            const ZRN_Status st = message->GetResultWString(0, text);
            m_settings[S_SERIAL_NUMBER].m_readState = st;
            if (st == ZRN_STATUS_OK) {
                CapPeerText(text, MAX_SERIAL_NUMBER_LENGTH, L"serial number");
                m_serialNumberRead = std::move(text);
                NotifyPropertyChanged(nullptr, ZRN_PROPERTY_SERIAL_NUMBER);
            }
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_CAMERA_PRESET_SAVE:
        case ZRN_MESSID_CAMERA_PRESET_LOAD:
        case ZRN_MESSID_CAMERA_PRESET_RESET: {
            uint32_t slot = 0;
            if (message->GetArgUint(0, slot) != ZRN_STATUS_OK || slot >= static_cast<uint32_t>(MAX_CAMERA_PRESETS)) {
                endsAsFailure = true;
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            CameraPresetRow& row = m_cameraPresets[slot];
            std::atomic<ZRN_Status>& state = op == ZRN_MESSID_CAMERA_PRESET_SAVE   ? row.m_saveState
                                             : op == ZRN_MESSID_CAMERA_PRESET_LOAD ? row.m_loadState
                                                                                   : row.m_resetState;
            return endsOnFailure(WriteRule(message, state, nullptr));
        }
        case ZRN_MESSID_ZOV_PROPERTIES_LIST: {
            const ZRN_Status st = CompletePropertiesList(message);
            if (st != ZRN_STATUS_OK) endsAsFailure = true;
            return st;
        }
        case ZRN_MESSID_ZOV_CONSOLE_COMMAND: {
            auto it = m_consoleBuffers.find(message);
            if (it != m_consoleBuffers.end()) {
                delete it->second;
                m_consoleBuffers.erase(it);
            }
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_ZOV_VIDEO_PROPERTIES_SET:
        case ZRN_MESSID_PASS_THROUGH:
            return ZRN_STATUS_OK;
        case ZRN_MESSID_ZOV_FILE_INSTALL:
            LogBanner(L"     ***   File Install Complete    ***");
            Reopen(true);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_SERIAL_INSTALL:
            if (GetProtocol() != 10) Reopen(true);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PELCOD_STATUS_LIST:
        case ZRN_MESSID_COHU_STATUS_LIST:
            return CompleteStatusList(message);
        case ZRN_MESSID_COHU_LATCHED_STATUS:
        case ZRN_MESSID_COHU_DSP_STATUS:
            return CompleteCohuStatus(message, op == ZRN_MESSID_COHU_DSP_STATUS);
        default:
            break;
    }
    ZRN_LOG(ZRN_LOG_ABORT, L"Unknown Child messageId %d (0x%X)", static_cast<int32_t>(op), op);
    endsAsFailure = true;
    return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
}
