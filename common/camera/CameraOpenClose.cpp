// ZRN_Camera: open, reopen, reset, reboot, responders and close.
#include "camera/Camera.h"
#include <new>
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "camera/CameraResponder.h"
#include "camera/IDeviceProperties.h"
#include "camera/TaskResetChildThenRebootMyself.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "comm/Transport.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/TaskWorkerThreadForwarder.h"
#include "core/ThreadDelayQueue.h"
#include "core/WorkerThread.h"

ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

// ============================================================ open, reset, delayed tasks

ZRN_Status ZRN_Camera::Reopen(bool reverify) {
    {
        // The lock covers the marking of all the states as one change. It ends with the block, so
        // ProcessPending below starts without this scope's hold on it.
        ZRN_Lock lock(m_lock);
        ZRN_CameraParameters* p = m_parameters;
        if (p) {
            if (reverify) {
                // With reverify the model goes back to its constructed state, type -1 and still to
                // be read. Without it the known model type stays and only the defaults and values
                // are read again.
                p->m_modelToRead = true;
                p->m_modelType = -1;
            }
            p->m_defaultsToRead = true;
        }
        // Cleared for every protocol first. Protocols 2 to 6 set it to 1 again further down, and
        // for any other value it stays 0.
        if (m_deviceProperties) m_deviceProperties->SetLoaded(0);

        // These states go back to not read whatever features the camera has. Entries that depend
        // on the parameters object are null when there is none, and the loop below skips them.
        std::atomic<ZRN_Status>* reads[] = {
            p ? &p->m_zoomRangeState : nullptr,
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_ZOOM),
            p ? &p->m_autoFocus.m_readState : nullptr,
            p ? &p->m_autoIris.m_readState : nullptr,
            p ? &p->m_irType.m_readState : nullptr,
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_PAN),
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_TILT),
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_IRIS),
            &m_settings[S_BRIGHTNESS].m_readState,
            &m_settings[S_TEMPERATURE].m_readState,
            &m_settings[S_PRESSURE].m_readState,
            &m_settings[S_DEVICE_MODE].m_readState,
        };
        for (std::atomic<ZRN_Status>* read : reads)
            if (read) *read = kNotRead;

        // A state behind an unsupported feature keeps what it had, so this pass does not turn it
        // into a pending read.
        auto ifFeature = [this](int32_t feature, std::atomic<ZRN_Status>* read) {
            if (read && IsFeatureSupported(feature)) *read = kNotRead;
        };
        ifFeature(ZRN_FEATURE_WHITE_BALANCE, &m_settings[S_WHITE_BALANCE].m_readState);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, p ? &p->m_redGainRangeState : nullptr);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, p ? &p->m_blueGainRangeState : nullptr);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, &m_settings[S_GAIN_RED].m_readState);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, &m_settings[S_GAIN_BLUE].m_readState);
        ifFeature(ZRN_FEATURE_EXPOSURE_MODE, &m_settings[S_EXPOSURE_MODE].m_readState);
        ifFeature(ZRN_FEATURE_DEFOG, &m_settings[S_DEFOG].m_readState);
        ifFeature(ZRN_FEATURE_WIDE_DYNAMIC_RANGE, &m_settings[S_WDR].m_readState);
        ifFeature(ZRN_FEATURE_MAX_AGC, &m_settings[S_MAX_AGC].m_readState);
        ifFeature(ZRN_FEATURE_IRIS_POSITION, AxisReadState(ZRN_CameraParameters::ZRN_AXIS_IRIS));
        ifFeature(ZRN_FEATURE_SHUTTER_SPEED, &m_settings[S_SHUTTER_SPEED].m_readState);
        ifFeature(ZRN_FEATURE_GAIN_POSITION, AxisReadState(ZRN_CameraParameters::ZRN_AXIS_GAIN));
        ifFeature(ZRN_FEATURE_BLOCK_CAMERA_TYPE, &m_settings[S_BLOCK_CAMERA_TYPE].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_SLOW_SHUTTER, m_settings[S_SLOW_SHUTTER].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_PASS_THROUGH, m_settings[S_PASS_THROUGH].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_VIDEO_OUTPUT_FORMAT, m_settings[S_VIDEO_OUTPUT_FORMAT].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_BRIGHTNESS, m_settings[S_BRIGHTNESS].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_DAY_NIGHT_MODE, m_settings[S_DAY_NIGHT].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_IMAGE_STABILIZATION, m_settings[S_IMAGE_STABILIZATION].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_EIS_PAN_TILT, m_settings[S_EIS_PAN_TILT].m_readState);

        // The protocol branches must come after the marking above because they overrule parts of
        // it. For protocol 3, for example, m_zoomRangeState has just become not read and is now
        // set to OK.
        const int32_t protocol = GetProtocol();
        if (protocol == 2) {
            if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
            if (p) {
                // The digital zoom limit becomes a pending write of the "on" value, which is 1200
                // unless something has changed the field.
                p->m_maxDigitalZoom.m_writeValue = p->m_digitalZoomOn.load();
                p->m_maxDigitalZoom.m_writeState = kNotWritten;
                const int32_t model = GetModelType();
                // Magnifications are stored times 100, so 2300 is 23x. A model type that matches
                // none of the three tests keeps the tele magnification it already had.
                if (model == 1) p->m_zoomTeleMagnification = 2300;
                if (model == 2) p->m_zoomTeleMagnification = 3500;
                if (model == 11) p->m_zoomTeleMagnification = 2000;
            }
        } else if (protocol == 4 || protocol == 5) {
            if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
        } else if (protocol == 3 || protocol == 6) {
            if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
            if (p) {
                // The zoom range counts as read for protocols 3 and 6, with 35x at the tele end,
                // so the zoom conversions no longer answer "not read". The digital zoom limit
                // shows 100 (1x) but stays marked as still to be read.
                p->m_zoomRangeState = ZRN_STATUS_OK;
                p->m_zoomTeleMagnification = 3500;
                p->m_maxDigitalZoom.m_readValue = 100;
                p->m_maxDigitalZoom.m_readState = kNotRead;
                // A Pelco-D camera without exposure modes does not report auto focus and auto
                // iris: they are not asked for, and hold no value.
                if (protocol == 3 && !IsFeatureSupported(ZRN_FEATURE_EXPOSURE_MODE)) {
                    p->m_autoFocus.m_readValue = VALUE_UNSET;
                    p->m_autoFocus.m_readState = ZRN_STATUS_OK;
                    p->m_autoIris.m_readValue = VALUE_UNSET;
                    p->m_autoIris.m_readState = ZRN_STATUS_OK;
                }
                // IR type 0 is entered as both written and read with status OK, which leaves
                // neither a write nor a read of it pending.
                p->m_irType.m_writeValue = 0;
                p->m_irType.m_readValue = 0;
                p->m_irType.m_writeState = ZRN_STATUS_OK;
                p->m_irType.m_readState = ZRN_STATUS_OK;
            }
        }
        // Set under the same lock as the states, so a thread that takes the lock sees either none
        // of the reopening or all of it.
        m_opening = true;
    }
    return ProcessPending();
}

// The cached state is dropped before the command is created, so it is gone even when the message
// cannot be created or started. The message is not released here on failure, because StartChild is
// treated as taking it over whatever it returns.
ZRN_Status ZRN_Camera::ResetCameraSettings(uint32_t argument) {
    ResetState(kNotRead);
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_CAMERA_SETTINGS_RESET, argument, message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Sends the reset with the flag as argument 1 or 0. The cached device mode is forgotten only once
// the message has started, so a failed start leaves the last known mode in place.
ZRN_Status ZRN_Camera::SendReset(bool flag) {
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_RESET, flag ? 1u : 0u, message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_settings[S_DEVICE_MODE].m_readValue = -1;
    m_settings[S_DEVICE_MODE].m_readState = kNotRead;
    return ZRN_STATUS_OK;
}

// A delay of 0 sends the reset at once in the caller's thread, and its failure reaches the caller.
// Any other delay puts a task on the delay queue, and the result then tells only whether the task
// was queued.
ZRN_Status ZRN_Camera::ScheduleReboot(uint32_t delayMs) {
    // Set before either path is tried, so it already holds when the reset goes out.
    m_acceptMotorBoardReset = true;
    ZRN_LOG(ZRN_LOG_SYSTEM, L"Corvane resetting in %d ms", static_cast<int32_t>(delayMs));
    if (delayMs == 0) {
        ZRN_Status st = SendReset(false);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }
    ZRN_Task* reset = new (std::nothrow) ZRN_TaskResetChildThenRebootMyself(this);
    if (!reset) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The forwarder wraps the reset task. Until it exists the reset task must be released on its
    // own; afterwards releasing the forwarder stands for both.
    ZRN_Task* forwarder = new (std::nothrow) ZRN_TaskWorkerThreadForwarder(reset);
    if (!forwarder) {
        reset->Release();
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    // The tasks are built before the lock is taken. The queue pointer needs the lock because Close
    // detaches m_delayQueue under it.
    ZRN_Lock lock(m_lock);
    ZRN_Status st = EnsureDelayQueue();
    if (st != ZRN_STATUS_OK) {
        forwarder->Release();
        return ZRN_FAIL(st);
    }
    st = m_delayQueue->AddTask(forwarder, 0, delayMs);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::Refresh() {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CreateAndStart(ZRN_MESSID_REFRESH);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Only sends the request. No field of the camera is changed here, so a failure leaves nothing to
// undo.
ZRN_Status ZRN_Camera::SendProtocolChange(int32_t protocol) {
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_PROTOCOL_SET, static_cast<uint32_t>(protocol), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetDeviceTime(const ZRN_Timestamp& time) {
    std::wstring text;
    // The time is turned into text before the lock is taken, so a time that cannot be formatted
    // fails without touching the camera.
    ZRN_Status st = time.Format(text, ZRN_Timestamp::ZRN_FORM_LOG);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    st = CreateMessage(this, ZRN_MESSID_DEVICE_TIME_SET, message);
    if (st == ZRN_STATUS_OK) st = message->AddArgWString(text);
    if (st == ZRN_STATUS_OK) {
        st = StartChild(message);
        // StartChild has taken the message, whether it succeeded or not. Clearing the pointer
        // limits the release below to a message that was created but failed to take its argument.
        message = nullptr;
    }
    if (message) message->Release();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SendConsoleCommand(const std::wstring& text) {
    const int32_t model = GetModelType();
    // Console commands exist only for these four model types. The test comes first, so a refused
    // call has allocated nothing.
    if (model != 6 && model != 9 && model != 10 && model != 12) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    std::string bytes;
    ZRN_Status st = WideToAscii(text.c_str(), bytes, ZRN_CONVERT_REPLACE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_BufferRam* buffer = new (std::nothrow) ZRN_BufferRam();
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    st = buffer->Write(bytes.data(), length);
    if (st != ZRN_STATUS_OK) {
        delete buffer;
        return ZRN_FAIL(st);
    }
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    st = CreateMessage(this, ZRN_MESSID_ZOV_CONSOLE_COMMAND, message);
    if (st == ZRN_STATUS_OK) st = message->AddArgObject(buffer);
    if (st != ZRN_STATUS_OK) {
        // The message goes before the buffer, since it may already refer to the buffer as its
        // argument.
        if (message) message->Release();
        delete buffer;
        return ZRN_FAIL(st);
    }
    // The camera keeps the buffer until the command has finished.
    m_consoleBuffers[message] = buffer;
    // The buffer is on record before the start, so it can be found however early the command
    // finishes. From that entry on, the map and not this method keeps the buffer.
    st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        // The message serves only as the map key here and is not dereferenced, because StartChild
        // may already have let go of it.
        m_consoleBuffers.erase(message);
        delete buffer;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetMode(int32_t mode) {
    ZRN_Lock lock(m_lock);
    // Tested and set under the same lock, so of two concurrent callers only one gets through. The
    // later call changes nothing and fails.
    if (m_modeSet) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SetMode should be called only once during the boot process.");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Timestamp now;
    now.SetUtcNow();
    m_modeTime = now;
    m_deviceTime = now;
    // Months of 31 days and years of 372 days, in milliseconds modulo 2^32.
    const uint64_t seconds = static_cast<uint64_t>(now.m_month) * 2678400u + static_cast<uint64_t>(now.m_day) * 86400u +
                             static_cast<uint64_t>(now.m_hour) * 3600u + static_cast<uint64_t>(now.m_minute) * 60u +
                             static_cast<uint64_t>(now.m_second);
    // The sum needs 64 bits, as each year alone adds 32,140,800,000 ms. It is not a calendar
    // count: going from day 30 to day 1 of the next month adds 2678400 - 29 * 86400 = 172800
    // seconds, two days.
    const uint64_t ms = seconds * 1000u + static_cast<uint64_t>(now.m_millisecond) +
                        static_cast<uint64_t>(now.m_year) * 372u * 86400u * 1000u;
    // The cast keeps the low 32 bits. A sum of 5,616,010,000 ms, for example, is stored as
    // 5,616,010,000 - 4,294,967,296 = 1,321,042,704.
    m_modeTick = static_cast<uint32_t>(ms);
    m_mode = mode;
    m_modeSet = true;
    return ZRN_STATUS_OK;
}

// The camera owns the responder from here on, and StopResponders deletes it. The list is not
// checked for duplicates, so a responder must be allocated with new and added only once.
ZRN_Status ZRN_Camera::AddResponder(ZRN_CameraResponder* responder) {
    if (!responder) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    m_responders.push_back(responder);
    return ZRN_STATUS_OK;
}

size_t ZRN_Camera::GetResponderCount() {
    ZRN_Lock lock(m_lock);
    return m_responders.size();
}

// Only asks and does not wait, and the list stays as it is, so repeated calls are possible.
// RequestStop runs under the camera lock and must therefore not wait for a responder that may need
// that lock.
ZRN_Status ZRN_Camera::RequestRespondersStop() {
    ZRN_Lock lock(m_lock);
    for (ZRN_CameraResponder* responder : m_responders) responder->RequestStop();
    return ZRN_STATUS_OK;
}

// All responders are asked to stop before the first wait, so they wind down side by side. A
// responder that misses its time is logged and does not change the result.
ZRN_Status ZRN_Camera::StopResponders() {
    const ZRN_Status result = RequestRespondersStop();
    std::vector<ZRN_CameraResponder*> responders;
    {
        ZRN_Lock lock(m_lock);
        // The swap empties the member list, so a second call finds nothing to wait for or delete.
        responders.swap(m_responders);
    }
    // Waited for without the camera lock: a responder may still be calling into the camera.
    int32_t left = static_cast<int32_t>(responders.size());
    // Each responder gets the full limit in turn, so with three of them the waiting can last up to
    // three times CLOSE_WAIT_MS.
    for (ZRN_CameraResponder* responder : responders) {
        ZRN_LOG(ZRN_LOG_DEV, L"Waiting for %d responders to stop", left);
        if (responder->WaitUntilStopped(CLOSE_WAIT_MS) != ZRN_STATUS_OK)
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - A responder did not stop in %u ms", CLOSE_WAIT_MS);
        --left;
    }
    for (ZRN_CameraResponder* responder : responders) delete responder;
    return result;
}

// The order matters: what can start new work ends first, then the work already started is waited
// for, and the transport stops last. Waits that run out are only logged and closing goes on, while
// a failing transport stop is returned to the caller.
ZRN_Status ZRN_Camera::Close() {
    ZRN_Status st = RequestRespondersStop();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = StopResponders();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    ZRN_ThreadDelayQueue* queue = nullptr;
    {
        ZRN_Lock lock(m_lock);
        // Once detached under the lock, the queue can be reached only through this local pointer,
        // which lets it be stopped further down without the lock.
        queue = m_delayQueue;
        m_delayQueue = nullptr;
        m_delayQueueEnded = false;
        // The transport is only signalled here. Its full Stop comes at the end, after the wait for
        // the running messages.
        if (m_commParams && m_commParams->GetTransport()) m_commParams->GetTransport()->SignalStop();
        // Messages queued on the camera never started: they end here.
        ZRN_Message* queued = nullptr;
        // A timeout of 0 takes what is there without waiting, and the loop ends at the first pop
        // that yields nothing.
        while (m_queue.WaitPop(0, queued) == ZRN_STATUS_OK) {
            if (!queued) continue;
            // The status is set before the callback so that the callback sees the abort. The
            // release comes last because the callback still uses the message.
            queued->SetStatus(ZRN_STATUS_ABORT);
            queued->NotifyCallback(1, 100, ZRN_STATUS_ABORT);
            queued->Release();
        }
        // Started messages are only told to cancel here; WaitIdle below waits for them to finish.
        CancelChildren();
    }
    // The delay queue is stopped without the camera lock: a delayed read that runs now takes it.
    if (queue) {
        queue->Stop();
        // The queue is deleted only after its thread has exited. On a timeout the object is left
        // allocated, because the running thread still uses it.
        if (queue->WaitForExit(CLOSE_WAIT_MS) == ZRN_STATUS_OK)
            delete queue;
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Delay queue did not stop in %u ms; left running", CLOSE_WAIT_MS);
    }
    // A delayed read that the queue handed to the Worker before it stopped may still start a
    // message: the Worker runs what it holds first, so that the wait below sees that message too.
    if (ZRN_WorkerThread::WaitForPosted(CLOSE_WAIT_MS) != ZRN_STATUS_OK)
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The Worker did not reach the camera's close in %u ms", CLOSE_WAIT_MS);
    // Every started message finishes; the bound only guards the program's exit.
    if (WaitIdle(CLOSE_WAIT_MS) != ZRN_STATUS_OK)
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Closing with %u messages still running after %u ms",
                static_cast<uint32_t>(GetChildCount()), CLOSE_WAIT_MS);
    {
        // The last completion signals the drained event under the camera lock: once the lock is
        // free again, no thread is inside the camera any more.
        ZRN_Lock barrier(m_lock);
    }
    // A camera without parameters or transport has nothing left to stop and closes with OK.
    if (m_commParams && m_commParams->GetTransport()) {
        ZRN_Transport* transport = m_commParams->GetTransport();
        transport->SignalStop();
        st = transport->Stop();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}
