/*
 * Turns a generic operation id into a fresh step-machine object and holds the helpers its steps
 * share. The concrete sequences build children here or through the message factory, label their
 * trace text and hand them to StepDone; on the next step they read the child's outcome. The model
 * get and the reset also use the shared return wait to stop asking a camera that stays silent.
 */
#include "javelin/MessageSequenceJavelin.h"
#include <new>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "javelin/MessageJavelin.h"
#include "javelin/MessageSequenceJavelinAutoFocusSet.h"
#include "javelin/MessageSequenceJavelinAutoIrisSet.h"
#include "javelin/MessageSequenceJavelinCameraPassThroughSet.h"
#include "javelin/MessageSequenceJavelinCameraPowerSet.h"
#include "javelin/MessageSequenceJavelinDefaultsGet.h"
#include "javelin/MessageSequenceJavelinModelGet.h"
#include "javelin/MessageSequenceJavelinPositionListSet.h"
#include "javelin/MessageSequenceJavelinReset.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceJavelin::ZRN_MessageSequenceJavelin() = default;

ZRN_MessageSequenceJavelin::~ZRN_MessageSequenceJavelin() = default;

// out is written only on success; an unknown id or a failed allocation leaves it as the caller had
// it.
ZRN_Status ZRN_MessageSequenceJavelin::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    ZRN_Message* message = nullptr;
    switch (id) {
        case ZRN_MESSID_MODEL_GET: message = new (std::nothrow) ZRN_MessageSequenceJavelinModelGet; break;
        case ZRN_MESSID_DEFAULTS_GET: message = new (std::nothrow) ZRN_MessageSequenceJavelinDefaultsGet; break;
        case ZRN_MESSID_IRIS_ENABLED_SET: message = new (std::nothrow) ZRN_MessageSequenceJavelinAutoIrisSet; break;
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_SET:
            message = new (std::nothrow) ZRN_MessageSequenceJavelinAutoFocusSet;
            break;
        case ZRN_MESSID_POSITION_LIST_SET:
            message = new (std::nothrow) ZRN_MessageSequenceJavelinPositionListSet;
            break;
        case ZRN_MESSID_CAMERA_POWER_SET: message = new (std::nothrow) ZRN_MessageSequenceJavelinCameraPowerSet; break;
        case ZRN_MESSID_RESET: message = new (std::nothrow) ZRN_MessageSequenceJavelinReset; break;
        case ZRN_MESSID_PASS_THROUGH_SET:
            message = new (std::nothrow) ZRN_MessageSequenceJavelinCameraPassThroughSet;
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_MessageSequenceJavelin::GetCameraObject() const { return dynamic_cast<ZRN_Camera*>(GetCamera()); }

// child is cleared first, so a caller may pass it on to StepDone after a failure without handing
// over a stale pointer.
ZRN_Status ZRN_MessageSequenceJavelin::CreateCommand(uint32_t command, uint32_t data, ZRN_Message*& child) {
    child = nullptr;
    const ZRN_Status st =
        CreateMessage2(GetCamera(), ZRN_MessageJavelin::ZRN_MESSID_JAVELIN_COMMAND, command, data, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_MessageSequenceJavelin::Label(ZRN_Message* child, const std::wstring& text) {
    if (child) child->LogText() << text;
}

// The sequence's text is emptied even when child is null, so it is then dropped and cannot turn up
// on a later child.
void ZRN_MessageSequenceJavelin::MoveLogTextTo(ZRN_Message* child) {
    if (child) child->LogText() << m_logText.str();
    ClearLogText();
}

// The bound itself is outside: 89999 ms still allows another round, 90000 ms does not.
bool ZRN_MessageSequenceJavelin::IsWithinReturnWait() const {
    return m_sequenceTimer.ElapsedMilliseconds() < RETURN_WAIT_MS;
}
