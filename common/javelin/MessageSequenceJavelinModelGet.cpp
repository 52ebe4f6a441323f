/*
 * Asks the camera for its inquiry reply and, on a time-out, turns pass-through off and asks again.
 * An answered inquiry goes from step 2 through ReadInquiry, which fills the members, straight to
 * Conclude, which hands them to the result and the camera object. A silent camera goes through
 * steps 3 and 4 and back to step 1. The loop raises m_step before the switch, so a step that jumps
 * sets it to one less than its target.
 */
#include "javelin/MessageSequenceJavelinModelGet.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "javelin/MessageJavelin.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceJavelinModelGet::ZRN_MessageSequenceJavelinModelGet() = default;

ZRN_MessageSequenceJavelinModelGet::~ZRN_MessageSequenceJavelinModelGet() = default;

// The members change only after all three results have been read, so a failed read leaves them as
// they were.
ZRN_Status ZRN_MessageSequenceJavelinModelGet::ReadInquiry() {
    uint32_t type = 0;
    std::wstring letters, version;
    ZRN_Status st = GetResultUint(0, type);
    if (st == ZRN_STATUS_OK) st = GetResultWString(1, letters);
    if (st == ZRN_STATUS_OK) st = GetResultWString(2, version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_modelType = static_cast<int32_t>(type);
    m_modelLetters = letters;
    // A reply without a version leaves it cleared; a text that is no version clears it too.
    if (version.empty())
        m_version.Clear();
    else
        m_version.Parse(version, ZRN_Version::ZRN_FORM_NUMBERS);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceJavelinModelGet::Conclude() {
    const ZRN_Status st = SetResultUint(static_cast<uint32_t>(m_modelType));
    if (ZRN_Message* child = GetFirstChild()) {
        const ZRN_Address address = child->GetResponseAddress();
        SetResponseAddress(address);
    }
    // A context without a camera object still gets its result; only the text and version have
    // nowhere to go.
    if (ZRN_Camera* camera = GetCameraObject()) {
        camera->SetDeviceText(m_modelLetters);
        camera->SetVersion(1, m_version);
    }
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    return StepDone(nullptr, true, ZRN_STATUS_OK);
}

ZRN_Status ZRN_MessageSequenceJavelinModelGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = CreateCommand(ZRN_MessageJavelin::ZRN_JAVELIN_INQUIRY, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<InquireType>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
                // Only a time-out leads on to step 3; any other failure ends the sequence with its
                // own status.
                st = GetStatus();
                if (st == ZRN_STATUS_TIME_OUT) break;  // nothing answered: pass-through off
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                st = ReadInquiry();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The loop raises this to 5, the concluding step, past the pass-through steps.
                m_step = 4;
                break;
            case 3:
                st = CreateMessage1(GetCamera(), ZRN_MESSID_PASS_THROUGH_SET, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<CameraPassThroughSet=Off>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Time is checked only here, between rounds, so a round begun at 89 seconds runs
                // to its end and the sequence can outlast RETURN_WAIT_MS.
                if (!IsWithinReturnWait()) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel Javelin step %d. --- TIME OUT Error. No response.", m_step);
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                }
                m_step = 0;  // pass-through is off now: ask again
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel Javelin %S step %d. --- Success", m_modelLetters.c_str(), m_step);
                return Conclude();
        }
    }
}
