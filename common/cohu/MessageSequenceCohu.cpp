#include "cohu/MessageSequenceCohu.h"
#include <new>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/MessageIds.h"
#include "cohu/MessageCohu.h"
#include "cohu/MessageSequenceCohuCameraPassThroughSet.h"
#include "cohu/MessageSequenceCohuCameraPowerSet.h"
#include "cohu/MessageSequenceCohuCameraSettingsReset.h"
#include "cohu/MessageSequenceCohuCommProtocolSet.h"
#include "cohu/MessageSequenceCohuDefaultsGet.h"
#include "cohu/MessageSequenceCohuImageStabilizationGet.h"
#include "cohu/MessageSequenceCohuImageStabilizationSet.h"
#include "cohu/MessageSequenceCohuMenuMove.h"
#include "cohu/MessageSequenceCohuModelGet.h"
#include "cohu/MessageSequenceCohuPositionListSet.h"
#include "cohu/MessageSequenceCohuPresetGotoSave.h"
#include "cohu/MessageSequenceCohuReset.h"
#include "cohu/MessageSequenceCohuTourGet.h"
#include "cohu/MessageSequenceCohuTourSet.h"
#include "cohu/MessageSequenceCohuVideoOutputFormatSet.h"
#include "cohu/MessageSequenceCohuWhiteBalanceGainSet.h"
#include "cohu/MessageSequenceCohuWiperSet.h"
#include "cohu/MessageSequenceCohuZoomSpeedSet.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/MessagePhysical.h"
#include "core/LogSite.h"

// Provides what the multi-step camera operations share: a factory that picks the sequence class
// for a message id, helpers that build and adjust child messages, and a ready-made step machine
// for functions the camera can only toggle. A sequence hands out one child at a time through
// StepDone and continues from m_step when it is called again. Waiting across calls uses m_counter
// and m_stepTimer together. The small getters give a fallback value when the camera or link
// parameters are absent.
ZRN_SOURCE_FILE();

ZRN_MessageSequenceCohu::ZRN_MessageSequenceCohu() = default;

ZRN_MessageSequenceCohu::~ZRN_MessageSequenceCohu() = default;

// Sets out only on success, so the caller's pointer is untouched when the id has no sequence or
// memory runs out. The two failures have different statuses. The id is not passed to the new
// object, which matters for the class that serves both preset save and preset goto.
ZRN_Status ZRN_MessageSequenceCohu::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    ZRN_Message* message = nullptr;
    switch (id) {
        case ZRN_MESSID_MODEL_GET: message = new (std::nothrow) ZRN_MessageSequenceCohuModelGet; break;
        case ZRN_MESSID_DEFAULTS_GET: message = new (std::nothrow) ZRN_MessageSequenceCohuDefaultsGet; break;
        case ZRN_MESSID_POSITION_LIST_SET: message = new (std::nothrow) ZRN_MessageSequenceCohuPositionListSet; break;
        case ZRN_MESSID_PRESET_SAVE:
        case ZRN_MESSID_PRESET_GOTO:
            message = new (std::nothrow) ZRN_MessageSequenceCohuPresetGotoSave;
            break;
        case ZRN_MESSID_TOUR_SET: message = new (std::nothrow) ZRN_MessageSequenceCohuTourSet; break;
        case ZRN_MESSID_TOUR_GET: message = new (std::nothrow) ZRN_MessageSequenceCohuTourGet; break;
        case ZRN_MESSID_CAMERA_POWER_SET: message = new (std::nothrow) ZRN_MessageSequenceCohuCameraPowerSet; break;
        case ZRN_MESSID_IMAGE_STABILIZATION_SET:
            message = new (std::nothrow) ZRN_MessageSequenceCohuImageStabilizationSet;
            break;
        case ZRN_MESSID_IMAGE_STABILIZATION_GET:
            message = new (std::nothrow) ZRN_MessageSequenceCohuImageStabilizationGet;
            break;
        case ZRN_MESSID_PROTOCOL_SET: message = new (std::nothrow) ZRN_MessageSequenceCohuCommProtocolSet; break;
        case ZRN_MESSID_RESET: message = new (std::nothrow) ZRN_MessageSequenceCohuReset; break;
        case ZRN_MESSID_WIPER_SET: message = new (std::nothrow) ZRN_MessageSequenceCohuWiperSet; break;
        case ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET:
            message = new (std::nothrow) ZRN_MessageSequenceCohuVideoOutputFormatSet;
            break;
        case ZRN_MESSID_ON_SCREEN_MENU_COMMAND: message = new (std::nothrow) ZRN_MessageSequenceCohuMenuMove; break;
        case ZRN_MESSID_WHITE_BALANCE_GAIN_SET:
            message = new (std::nothrow) ZRN_MessageSequenceCohuWhiteBalanceGainSet;
            break;
        case ZRN_MESSID_CAMERA_SETTINGS_RESET:
            message = new (std::nothrow) ZRN_MessageSequenceCohuCameraSettingsReset;
            break;
        case ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED: message = new (std::nothrow) ZRN_MessageSequenceCohuZoomSpeedSet; break;
        case ZRN_MESSID_PASS_THROUGH_SET:
            message = new (std::nothrow) ZRN_MessageSequenceCohuCameraPassThroughSet;
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // The nothrow form of new returns null instead of throwing, so one check here covers every
    // case above.
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

// Null when the attached camera is absent or of another type; callers have to test it.
ZRN_Camera* ZRN_MessageSequenceCohu::GetCameraObject() const { return dynamic_cast<ZRN_Camera*>(GetCamera()); }

// If adding the text fails, child already points to the created message. The caller must still
// deal with it, as RunLatchToggle does by passing child to StepDone along with the error.
ZRN_Status ZRN_MessageSequenceCohu::CreateCommand(const std::wstring& text, const std::wstring& label,
                                                  ZRN_Message*& child) {
    child = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageCohu::ZRN_MESSID_COHU_RAW_COMMAND, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = child->AddArgWString(text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    Label(child, label);
    return ZRN_STATUS_OK;
}

void ZRN_MessageSequenceCohu::Label(ZRN_Message* child, const std::wstring& text) {
    if (child) child->LogText() << text;
}

// Puts the sequence's text in front of the child's: "A" here and "B" there become "AB" in the
// child. The child's text is copied before the clear, which would otherwise lose it. With a null
// child the sequence's text is simply dropped.
void ZRN_MessageSequenceCohu::MoveLogTextTo(ZRN_Message* child) {
    if (child) {
        const std::wstring own = child->LogText().str();
        child->ClearLogText();
        child->LogText() << m_logText.str() << own;
    }
    ClearLogText();
}

// Does nothing for a child that is not a physical message, such as a nested sequence, and gives no
// sign of it.
void ZRN_MessageSequenceCohu::SetTimeoutOverride(ZRN_Message* child, uint32_t ms) {
    if (auto* physical = dynamic_cast<ZRN_MessagePhysical*>(child)) physical->SetTimeoutOverride(ms);
}

// Changes a copy of the child's address and stores it back only if device id 255 was accepted, so
// a failure leaves the child's address alone.
ZRN_Status ZRN_MessageSequenceCohu::AddressAllUnits(ZRN_Message* child) {
    if (!child) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Address address = child->GetAddress();
    ZRN_Status st = address.SetDeviceId(255);
    if (st == ZRN_STATUS_OK) st = child->SetAddress(address);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The marker names one wait. The first call with a new marker starts the timer and returns true
// whatever the limit; with a limit of 500, later calls return true up to 499 ms and false from 500
// on. Two waits in a row need different markers, or the second goes on with the first one's
// elapsed time.
bool ZRN_MessageSequenceCohu::KeepWaiting(int32_t marker, uint32_t limitMs) {
    if (m_counter != marker) {
        m_counter = marker;
        m_stepTimer.Start();
        return true;
    }
    return m_stepTimer.ElapsedMilliseconds() < limitMs;
}

// An OK status from Delay is taken as the abort, the reverse of how statuses read elsewhere; any
// other status means the time ran out normally.
bool ZRN_MessageSequenceCohu::DelayAborted(uint32_t ms) { return Delay(ms) == ZRN_STATUS_OK; }

// Gives -1 when there are no camera parameters. The type is loaded from an atomic.
int32_t ZRN_MessageSequenceCohu::GetIdentifiedModelType() const {
    ZRN_CameraParameters* params = GetCameraParameters();
    return params ? params->m_modelType.load() : -1;
}

uint32_t ZRN_MessageSequenceCohu::GetResponseDelay() const {
    ZRN_CameraCommParams* params = GetCommParams();
    return params ? params->GetExtraTime() : 0;
}

// Gives -1 without link parameters, which no one-byte device id can equal.
int32_t ZRN_MessageSequenceCohu::GetLinkDeviceId() const {
    ZRN_CameraCommParams* params = GetCommParams();
    return params ? params->GetAddress().GetDeviceId() : -1;
}

// The log sites of the toggles name the file of the sequence that runs them.
#define ZRN_TOGGLE_SITE ZRN_LogSite(file, __LINE__)
// Both macros use a variable called file, so they work only inside a function that has one; they
// are undefined again after it.
#define ZRN_TOGGLE_FAIL(status) static_cast<ZRN_Status>(ZRN_TOGGLE_SITE.Error(status))

// Reads the current state, then toggles only if it differs from the request. Each pass raises
// m_step first, so setting m_step to k makes step k + 1 run next. Steps that return a child end
// the call, and the following step sees that child's outcome. state and request are references
// because they must outlive the call, so the caller has to keep them between calls.
ZRN_Status ZRN_MessageSequenceCohu::RunLatchToggle(const ZRN_SourceFile& file, const LatchToggle& shape,
                                                   int32_t& state, int32_t& request) {
    for (;;) {
        ++m_step;
        ZRN_TOGGLE_SITE.Print(ZRN_LOG_MSGSEQ, shape.stepText, m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t value = 0;
                st = GetArgUint(0, value);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_TOGGLE_FAIL(st));
                request = static_cast<int32_t>(value);
                break;
            }
            case 2:
                st = CreateMessage(GetCamera(), ZRN_MESSID_COHU_LATCHED_STATUS, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_TOGGLE_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 3: {
                st = GetStatus();
                // Silence is not an error here: the state is assumed from the shape and the
                // sequence goes on to compare. Any other failure ends it.
                if (st == ZRN_STATUS_TIME_OUT) {
                    ZRN_TOGGLE_SITE.Print(ZRN_LOG_ERROR, L"%S", shape.noAnswerText);
                    state = shape.stateOnNoAnswer;
                    break;
                }
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_TOGGLE_FAIL(st));
                uint32_t count = 0;
                st = GetResultCount(count);
                // stateOf picks latch values by position, so a reply with another number of
                // results is refused instead of being read as zeros.
                if (st == ZRN_STATUS_OK && count != 5) st = ZRN_STATUS_COM_MESSAGE_BAD;
                uint32_t latch[5] = {};
                for (uint32_t i = 0; st == ZRN_STATUS_OK && i < 5; ++i) st = GetResultUint(i, latch[i]);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_TOGGLE_FAIL(st));
                state = shape.stateOf(latch);
                break;
            }
            case 4:
                if (const wchar_t* line = shape.alreadyThere(state, request)) {
                    ZRN_TOGGLE_SITE.Print(ZRN_LOG_MSGSEQ, L"%S", line);
                    // The increment at the top makes this step 7, which is the default branch: no
                    // toggle is sent and the sequence ends successfully.
                    m_step = 6;
                }
                break;
            case 5:
                st = CreateCommand(shape.toggleText, shape.toggleLabel, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_TOGGLE_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6:
                // When the shape does not count the toggle's status, a failed or unanswered toggle
                // is ignored and the sequence still goes on.
                if (shape.toggleStatusCounts) {
                    st = GetStatus();
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_TOGGLE_FAIL(st));
                }
                if (shape.waitAfterToggleMs != 0 && DelayAborted(shape.waitAfterToggleMs))
                    return StepDone(nullptr, false, ZRN_TOGGLE_FAIL(ZRN_STATUS_ABORT));
                // Some requests take two toggles. Going back to 4 runs step 5 next, so the second
                // toggle is sent without comparing states again. With repeatRequest 2 and
                // repeatBecomes 1, the steps run 5, 6, 5, 6, 7. repeatBecomes must differ from
                // repeatRequest, or this never ends; a negative repeatRequest turns it off.
                if (shape.repeatRequest >= 0 && request == shape.repeatRequest) {
                    request = shape.repeatBecomes;
                    m_step = 4;
                }
                break;
            default:
                ZRN_TOGGLE_SITE.Print(ZRN_LOG_MSGSEQ, shape.successText, m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}

#undef ZRN_TOGGLE_FAIL
#undef ZRN_TOGGLE_SITE
