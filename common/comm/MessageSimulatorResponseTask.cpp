/*
 * Plays the part of the camera for a simulator message. Run makes a response message for the same
 * camera and operation, Answer reads or changes the one shared device and fills in the results,
 * and the response then becomes the message's child before the parent is told. A failure at any of
 * these steps ends in the message's status instead, and the parent is told just the same.
 */
#include "comm/MessageSimulatorResponseTask.h"
#include "comm/MessageFactory.h"
#include "comm/MessageSimulator.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSimulatorResponseTask::ZRN_stDevice& ZRN_MessageSimulatorResponseTask::GetDevice() {
    // Built on the first call and kept until the process ends, so positions and lens settings
    // carry over from one message, and one camera, to the next.
    static ZRN_stDevice device;
    return device;
}

namespace {

int32_t Clamp(int32_t value, int32_t minimum, int32_t maximum) {
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

// Atomics cannot be copied as a whole struct, so each field is loaded and stored by itself;
// another thread looking on during the copy may see old and new fields mixed.
void CopyLens(ZRN_MessageSimulatorResponseTask::ZRN_stLens& to, const ZRN_MessageSimulatorResponseTask::ZRN_stLens& from) {
    to.m_autoFocus = from.m_autoFocus.load();
    to.m_autoIris = from.m_autoIris.load();
    to.m_irType = from.m_irType.load();
}

}  // namespace

ZRN_Status ZRN_MessageSimulatorResponseTask::Answer(ZRN_Message* response, const wchar_t*& logText) {
    ZRN_stDevice& d = GetDevice();
    const ZRN_eMessageId id = m_message->GetMessageId();
    uint32_t arg = 0;
    // Cases that need an argument call this before they touch the device, so a missing argument
    // leaves the device as it was.
    auto readArg = [&]() {
        const ZRN_Status st = m_message->GetArgUint(0, arg);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    };
    ZRN_Status st = ZRN_STATUS_OK;
    logText = nullptr;
    switch (id) {
        case 16:
            response->SetResultUint2(static_cast<uint32_t>(d.m_model.load()), static_cast<uint32_t>(d.m_model.load()));
            logText = L"Simulator <-- ModelGet";
            break;
        case 32:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            d.m_pan = static_cast<int32_t>(arg);
            response->SetResultUint(arg);
            logText = L"Simulator <-- PanSet";
            break;
        case 33:
            response->SetResultUint(static_cast<uint32_t>(d.m_pan.load()));
            logText = L"Simulator <-- PanGet";
            break;
        case 34:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // Only the sign of the speed counts, and each message moves the position by one. The
            // cast brings the sign back: 0xFFFFFFFF is -1, so pan 10 becomes 9, while a speed of
            // 500 at 35999 gives 36000, which is clamped back to 35999.
            d.m_pan = Clamp(d.m_pan + (static_cast<int32_t>(arg) > 0 ? 1 : -1), PAN_MIN, PAN_MAX);
            logText = L"Simulator <-- PanSpeedSet";
            break;
        case 48:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            d.m_tilt = static_cast<int32_t>(arg);
            response->SetResultUint(arg);
            logText = L"Simulator <-- TiltSet";
            break;
        case 49:
            response->SetResultUint(static_cast<uint32_t>(d.m_tilt.load()));
            logText = L"Simulator <-- TiltGet";
            break;
        case 50:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            d.m_tilt = Clamp(d.m_tilt + (static_cast<int32_t>(arg) > 0 ? 1 : -1), TILT_MIN, TILT_MAX);
            logText = L"Simulator <-- TiltSpeedSet";
            break;
        case 64:
            logText = L"Simulator <-- ZoomRangeGet";
            break;
        case 80:
            logText = L"Simulator <-- IrisMoveOpen";
            break;
        case 81:
            logText = L"Simulator <-- IrisMoveClose";
            break;
        case 82:
            logText = L"Simulator <-- IrisStop";
            break;
        case 83:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            d.m_lens.m_autoIris = arg != 0;
            logText = L"Simulator <-- IrisEnabledSet";
            break;
        case 84:
            // On is answered as 8, not 1: setting 1 and then asking gives 8.
            response->SetResultUint(d.m_lens.m_autoIris ? 8u : 0u);
            logText = L"Simulator <-- IrisEnabledGet";
            break;
        case 99:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            d.m_lens.m_autoFocus = arg != 0;
            logText = L"Simulator <-- AutoFocusEnabledSet";
            break;
        case 100:
            response->SetResultUint(d.m_lens.m_autoFocus ? 8u : 0u);
            logText = L"Simulator <-- AutoFocusEnabledGet";
            break;
        case 128:
            // There is a single saved slot and no argument is read, so each save overwrites the
            // one before. Only the lens settings are kept, not pan or tilt.
            CopyLens(d.m_savedLens, d.m_lens);
            logText = L"Simulator <-- PresetSave";
            break;
        case 129:
            // Before any save the slot holds its defaults, so this turns auto focus and auto iris
            // off and sets the IR type to 0.
            CopyLens(d.m_lens, d.m_savedLens);
            logText = L"Simulator <-- PresetGoto";
            break;
        case 166:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            d.m_lens.m_irType = arg;
            logText = L"Simulator <-- IRTypeSet";
            break;
        case 167:
            response->SetResultUint(d.m_lens.m_irType.load());
            break;
        case 170:
            // The value is not used, yet the argument must be there or the operation fails.
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            logText = L"Simulator <-- BrightnessSet (Not Implemented)";
            break;
        case 171:
            response->SetResultUint(0);
            logText = L"Simulator <-- BrightnessGet (Not Implemented)";
            break;
        // An operation not listed still succeeds, with no results set and, as logText stays null,
        // no log line.
        default:
            break;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSimulatorResponseTask::Run() {
    if (!m_message) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_MessageSimulator* message = m_message;
    ZRN_Message* response = nullptr;
    ZRN_Status st = CreateMessage(message->GetCamera(), message->GetMessageId(), response);
    if (st == ZRN_STATUS_OK) {
        const wchar_t* logText = nullptr;
        st = Answer(response, logText);
        if (st == ZRN_STATUS_OK) {
            if (logText) ZRN_LOG(ZRN_LOG_INFO, L"%s", logText);
            // Once adopted, the response belongs to the message, so the success path returns
            // without reaching the Release below.
            st = message->AddChild(response);
            if (st == ZRN_STATUS_OK) {
                // The message is not touched after this call, since the parent may release it once
                // told.
                message->NotifyParent();
                return ZRN_STATUS_OK;
            }
        }
        response->Release();
    }
    // The camera waits for every message it started: a simulated operation that cannot be
    // answered completes with its failure.
    ZRN_SITE.Error(st);
    // Set before the parent is told, so that the parent finds the failure when it looks.
    message->SetStatus(st);
    message->NotifyParent();
    return st;
}
