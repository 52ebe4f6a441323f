/*
 * Gives the Pelco-D step machines their common ground. A factory turns a generic operation id into
 * a new sequence object, and helpers let a step build a child message for the sequence's camera,
 * label it and time a poll. KeepWaiting holds its state in the inherited m_counter and
 * m_stepTimer, so a sequence can time one wait at a time.
 */
#include "pelcod/MessageSequencePelcoD.h"
#include <new>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "pelcod/MessagePelcoD.h"
#include "pelcod/MessageSequencePelcoDCameraPassThroughSet.h"
#include "pelcod/MessageSequencePelcoDCameraSettingsReset.h"
#include "pelcod/MessageSequencePelcoDCommProtocolSet.h"
#include "pelcod/MessageSequencePelcoDDefaultsGet.h"
#include "pelcod/MessageSequencePelcoDImageStabilizationSet.h"
#include "pelcod/MessageSequencePelcoDMenuMove.h"
#include "pelcod/MessageSequencePelcoDModelGet.h"
#include "pelcod/MessageSequencePelcoDPositionListSet.h"
#include "pelcod/MessageSequencePelcoDPresetNameSet.h"
#include "pelcod/MessageSequencePelcoDReset.h"
#include "pelcod/MessageSequencePelcoDTourSet.h"
#include "pelcod/MessageSequencePelcoDVideoOutputFormatSet.h"
#include "pelcod/MessageSequencePelcoDWhiteBalanceGainSet.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequencePelcoD::ZRN_MessageSequencePelcoD() = default;

ZRN_MessageSequencePelcoD::~ZRN_MessageSequencePelcoD() = default;

// The new object is handed over as a raw pointer through out, which is written only on success:
// after an unsupported id or a failed allocation it still holds what the caller put there.
ZRN_Status ZRN_MessageSequencePelcoD::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    ZRN_Message* message = nullptr;
    switch (id) {
        case ZRN_MESSID_MODEL_GET: message = new (std::nothrow) ZRN_MessageSequencePelcoDModelGet; break;
        case ZRN_MESSID_DEFAULTS_GET: message = new (std::nothrow) ZRN_MessageSequencePelcoDDefaultsGet; break;
        case ZRN_MESSID_POSITION_LIST_SET: message = new (std::nothrow) ZRN_MessageSequencePelcoDPositionListSet; break;
        case ZRN_MESSID_PRESET_NAME_SET: message = new (std::nothrow) ZRN_MessageSequencePelcoDPresetNameSet; break;
        case ZRN_MESSID_TOUR_SET: message = new (std::nothrow) ZRN_MessageSequencePelcoDTourSet; break;
        case ZRN_MESSID_IMAGE_STABILIZATION_SET:
            message = new (std::nothrow) ZRN_MessageSequencePelcoDImageStabilizationSet;
            break;
        case ZRN_MESSID_PROTOCOL_SET: message = new (std::nothrow) ZRN_MessageSequencePelcoDCommProtocolSet; break;
        case ZRN_MESSID_RESET: message = new (std::nothrow) ZRN_MessageSequencePelcoDReset; break;
        case ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET:
            message = new (std::nothrow) ZRN_MessageSequencePelcoDVideoOutputFormatSet;
            break;
        case ZRN_MESSID_ON_SCREEN_MENU_COMMAND: message = new (std::nothrow) ZRN_MessageSequencePelcoDMenuMove; break;
        case ZRN_MESSID_WHITE_BALANCE_GAIN_SET:
            message = new (std::nothrow) ZRN_MessageSequencePelcoDWhiteBalanceGainSet;
            break;
        case ZRN_MESSID_CAMERA_SETTINGS_RESET:
            message = new (std::nothrow) ZRN_MessageSequencePelcoDCameraSettingsReset;
            break;
        case ZRN_MESSID_PASS_THROUGH_SET:
            message = new (std::nothrow) ZRN_MessageSequencePelcoDCameraPassThroughSet;
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // The allocations use std::nothrow, so lack of memory shows as null here and becomes a status.
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_MessageSequencePelcoD::GetCameraObject() const { return dynamic_cast<ZRN_Camera*>(GetCamera()); }

ZRN_Status ZRN_MessageSequencePelcoD::CreateCommand(uint32_t command, uint32_t data, ZRN_Message*& child) {
    // Cleared first because the steps pass child on to StepDone even when creation fails, and they
    // must not hand over a stale pointer.
    child = nullptr;
    const ZRN_Status st = CreateMessage2(GetCamera(), ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_EXTENDED, command, data, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The bytes of word are taken from the top: 0x00040A00 is command 1 = 0x00, command 2 = 0x04, data
// 1 = 0x0A and data 2 = 0x00.
ZRN_Status ZRN_MessageSequencePelcoD::CreateCommandWord(uint32_t word, ZRN_Message*& child) {
    child = nullptr;
    const ZRN_Status st = CreateMessage1(GetCamera(), ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_STANDARD, word, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_MessageSequencePelcoD::Label(ZRN_Message* child, const std::wstring& text) {
    if (child) child->LogText() << text;
}

void ZRN_MessageSequencePelcoD::MoveLogTextTo(ZRN_Message* child) {
    if (child) child->LogText() << m_logText.str();
    // Runs for a null child too, in which case the text is dropped rather than kept for a later
    // child.
    ClearLogText();
}

// A call with a new marker answers true whatever the limit, so a wait is measured from its first
// unanswered poll. With marker 1 and limit 90000, a later call at 89999 ms still gives true and
// one at 90000 ms gives false. A marker that m_counter already holds carries on the old timer, so
// a second, separate wait needs another number.
bool ZRN_MessageSequencePelcoD::KeepWaiting(int32_t marker, uint32_t limitMs) {
    if (m_counter != marker) {
        m_counter = marker;
        m_stepTimer.Start();
        return true;
    }
    return m_stepTimer.ElapsedMilliseconds() < limitMs;
}

int32_t ZRN_MessageSequencePelcoD::GetIdentifiedModelType() const {
    ZRN_CameraParameters* params = GetCameraParameters();
    return params ? params->m_modelType.load() : -1;
}
