/*
 * Picks the sequence object for a relayed camera by message id and gives the sequences typed
 * access to their camera.
 */
#include "passthrough/MessageSequencePassThrough.h"
#include <new>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "core/LogSite.h"
#include "passthrough/MessageSequencePassThroughDefaultsGet.h"
#include "passthrough/MessageSequencePassThroughModelGet.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_MessageSequencePassThrough::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    // Cleared first, so a caller finds null after either failure.
    out = nullptr;
    ZRN_Message* message = nullptr;
    switch (id) {
        case ZRN_MESSID_MODEL_GET: message = new (std::nothrow) ZRN_MessageSequencePassThroughModelGet; break;
        case ZRN_MESSID_DEFAULTS_GET: message = new (std::nothrow) ZRN_MessageSequencePassThroughDefaultsGet; break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_MessageSequencePassThrough::GetCameraObject() const {
    // The cast gives null when the message's camera is absent or of another type, so callers test
    // the result.
    return dynamic_cast<ZRN_Camera*>(GetCamera());
}
