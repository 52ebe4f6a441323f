/*
 * Turns an operation id into the sequence that carries it out, and gives the sequences a typed
 * view of their camera. A new id needs its own case in Create.
 */
#include "ntcip/MessageSequenceNtcip.h"
#include <new>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "core/LogSite.h"
#include "ntcip/MessageSequenceNtcipDefaultsGet.h"
#include "ntcip/MessageSequenceNtcipModelGet.h"
#include "ntcip/MessageSequenceNtcipPositionListSet.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceNtcip::ZRN_MessageSequenceNtcip() = default;

ZRN_MessageSequenceNtcip::~ZRN_MessageSequenceNtcip() = default;

ZRN_Status ZRN_MessageSequenceNtcip::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    // Cleared first, so both failure paths leave the caller a null pointer.
    out = nullptr;
    ZRN_Message* message = nullptr;
    switch (id) {
        case ZRN_MESSID_MODEL_GET: message = new (std::nothrow) ZRN_MessageSequenceNtcipModelGet; break;
        case ZRN_MESSID_DEFAULTS_GET: message = new (std::nothrow) ZRN_MessageSequenceNtcipDefaultsGet; break;
        case ZRN_MESSID_POSITION_LIST_SET: message = new (std::nothrow) ZRN_MessageSequenceNtcipPositionListSet; break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

// The checked cast gives null for a context of another type, so callers test the result before
// using it.
ZRN_Camera* ZRN_MessageSequenceNtcip::GetCameraObject() const { return dynamic_cast<ZRN_Camera*>(GetCamera()); }
