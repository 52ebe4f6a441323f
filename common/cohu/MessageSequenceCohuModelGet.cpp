/*
 * Finds out whether a camera answers on a Cohu link, at which address, and which model and version
 * it reports. RunStep is a state machine: a step builds one child message and hands it to
 * StepDone, and the step after it reads the reply. The address query comes first, then a broadcast
 * if needed, then the version query, whose text ExamineModelText takes apart. The outcomes collect
 * in m_queryStatus and m_broadcastStatus, which the last step weighs against each other before
 * Succeed or a failure ends the run.
 */
#include "cohu/MessageSequenceCohuModelGet.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/Clock.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Both ways of starting over, after pass-through and after a collision, wait under this one
// number, so they share a single RETURN_WAIT_MS limit.
constexpr int32_t kWaitForRestart = 1;
constexpr size_t kVersionTextLength = 11;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

ZRN_MessageSequenceCohuModelGet::ZRN_MessageSequenceCohuModelGet() = default;

ZRN_MessageSequenceCohuModelGet::~ZRN_MessageSequenceCohuModelGet() = default;

// Splits the version reply into model type, model text and version by its leading word.
// m_modelType must be -1 on entry, as step 8 sets it: that value is how the end of the method sees
// that no branch matched. A text such as "Corvane HD-V1.2" gives type 13, model text "Corvane HD"
// and version text "1.2".
void ZRN_MessageSequenceCohuModelGet::ExamineModelText() {
    m_version.Clear();
    std::wstring versionText;
    static const struct {
        const wchar_t* prefix;  // 13 characters, the blank included
        int32_t type;
    } encoders[] = {{L"CV390P-H.264 ", 6}, {L"CV390HDH.264 ", 9}, {L"CVVEnc-H.264 ", 10}, {L"CVThrm-H.264 ", 12}};
    if (StartsWith(m_modelText, L"Corvane")) {
        const size_t p = m_modelText.find(L"-V");
        // Without the version mark the type stays -1, so the text is kept whole and ends as type
        // 8.
        if (p != std::wstring::npos) {
            versionText = m_modelText.substr(p + 2);
            // The line word, one blank, then the two letters of the analog model.
            const std::wstring letters = m_modelText.size() > 8 ? m_modelText.substr(8, 2) : std::wstring();
            if (letters == L"SD") {
                m_modelType = 7;
            } else if (letters == L"HD") {
                m_modelType = 13;
            } else if (letters == L"TI") {
                m_modelType = 14;
            } else {
                ZRN_LOG(ZRN_LOG_INFO, L"Cohu - Unknown Corvane analog model: %S", letters.c_str());
                m_modelType = 7;
            }
            m_modelText.resize(p);
        }
    } else if (StartsWith(m_modelText, L"D-ARC")) {
        const size_t p = m_modelText.find(L"-DA");
        if (p != std::wstring::npos) {
            versionText = m_modelText.substr(p + 3);
            m_modelText.resize(p);
            m_modelType = 15;
        }
    } else {
        for (const auto& e : encoders) {
            if (!StartsWith(m_modelText, e.prefix)) continue;
            // The prefix is 13 characters long, so the version starts at index 13; keeping 12
            // drops the blank from the model text.
            versionText = m_modelText.substr(13);
            m_modelText.resize(12);
            m_modelType = e.type;
            break;
        }
    }
    // The text matched nothing known: it gets type 8 and a cleared version, and the run can still
    // end as a success.
    if (m_modelType == -1) {
        m_modelType = 8;
        return;
    }
    // Brings the text to exactly 11 characters: "1.2" gets eight blanks, a longer text loses its
    // tail.
    versionText.resize(kVersionTextLength, L' ');
    if (m_version.Parse(versionText, ZRN_Version::ZRN_FORM_NUMBERS) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Read invalid version from camera: %S", versionText.c_str());
        m_version.Clear();
    }
}

// Returns the status of reading the reply, so a query that timed out shows here as
// ZRN_STATUS_TIME_OUT. m_reportedAddress changes on success alone; a failed read keeps the earlier
// address for the last step.
ZRN_Status ZRN_MessageSequenceCohuModelGet::ReadReportedAddress() {
    uint32_t address = 0;
    const ZRN_Status st = GetResultUint(0, address);
    if (st == ZRN_STATUS_OK) m_reportedAddress = address;
    return st;
}

// The response address is copied from the first child, so the caller sees which unit answered. The
// camera is told its text and version even if setting the result failed; that status is looked at
// afterwards.
ZRN_Status ZRN_MessageSequenceCohuModelGet::Succeed() {
    const ZRN_Status st = SetResultUint(static_cast<uint32_t>(m_modelType));
    if (ZRN_Message* child = GetFirstChild()) {
        const ZRN_Address address = child->GetResponseAddress();
        SetResponseAddress(address);
    }
    if (ZRN_Camera* camera = GetCameraObject()) {
        const size_t nul = m_modelText.find(L'\0');
        camera->SetDeviceText(nul == std::wstring::npos ? m_modelText : m_modelText.substr(0, nul));
        camera->SetVersion(1, m_version);
    }
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    return StepDone(nullptr, true, ZRN_STATUS_OK);
}

// The loop adds one to m_step before each switch, so a step jumps by storing the number before its
// target: 6 leads to step 7 and 0 to a fresh start.
ZRN_Status ZRN_MessageSequenceCohuModelGet::RunStep() {
    // Set when a collision was found: the address query that starts again goes to every unit.
    bool collisionRetry = false;
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = CreateCommand(L"A?", L"<GetAddress>", child);
                // The flag is local yet still set here, because a collision restart reaches step 1
                // in the same call, without a return in between.
                if (st == ZRN_STATUS_OK && collisionRetry) st = AddressAllUnits(child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
                m_queryStatus = ReadReportedAddress();
                // The unit answered at its own address, so the broadcast is skipped and
                // m_broadcastStatus keeps the value it had, ZRN_STATUS_OK on a first pass.
                if (m_queryStatus == ZRN_STATUS_OK) m_step = 6;
                break;
            case 3:
                st = CreateCommand(L"A?", L"<Broadcast><GetAddress>", child);
                if (st == ZRN_STATUS_OK) st = AddressAllUnits(child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                m_broadcastStatus = ReadReportedAddress();
                // Going on to step 5 needs silence on both queries; any other outcome, even an
                // error, leads to the version query.
                if (!(m_queryStatus == ZRN_STATUS_TIME_OUT && m_broadcastStatus == ZRN_STATUS_TIME_OUT)) m_step = 6;
                break;
            case 5:
                // Nobody answered: a camera left in pass-through answers nothing until it is off.
                st = CreateMessage1(GetCamera(), ZRN_MESSID_PASS_THROUGH_SET, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<CameraPassThroughSet=Off>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6:
                if (GetStatus() != ZRN_STATUS_OK) break;  // not a failure of this sequence
                if (!KeepWaiting(kWaitForRestart, RETURN_WAIT_MS)) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ,
                            L"RunGetModel Cohu step %d. --- TIME OUT Error. No response within %u ms after "
                            L"pass-through was switched off.",
                            m_step, RETURN_WAIT_MS);
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                }
                m_step = 0;
                break;
            case 7:
                st = CreateCommand(L"RS", L"<VersionGet>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 8: {
                std::wstring text;
                m_queryStatus = GetResultWString(0, text);
                if (m_queryStatus == ZRN_STATUS_INVALID_PARAMETER ||
                    m_queryStatus == ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE) {
                    // A reply without text: perhaps the late answer to the address query.
                    ZRN_LOG(ZRN_LOG_DEV, L"Checking for GetAddr response collision with GetModel response");
                    uint32_t count = 0, address = 0;
                    // A single number equal to the link's own device id is taken for the late
                    // address reply; everything else goes to the last step as a failed version
                    // query.
                    if (GetResultCount(count) == ZRN_STATUS_OK && count == 1 &&
                        GetResultUint(0, address) == ZRN_STATUS_OK &&
                        static_cast<int32_t>(address) == GetLinkDeviceId()) {
                        ZRN_LOG(ZRN_LOG_DEV, L"Found valid GetAddr response.  Retrying in 500 ms.");
                        if (!KeepWaiting(kWaitForRestart, RETURN_WAIT_MS)) {
                            ZRN_LOG(ZRN_LOG_MSGSEQ,
                                    L"RunGetModel Cohu step %d. --- TIME OUT Error. Replies still colliding after %u "
                                    L"ms.",
                                    m_step, RETURN_WAIT_MS);
                            return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                        }
                        SleepMilliseconds(COLLISION_PAUSE_MS);
                        collisionRetry = true;
                        m_queryStatus = ZRN_STATUS_OK;
                        m_step = 0;
                    }
                } else if (m_queryStatus == ZRN_STATUS_OK) {
                    m_modelText = text;
                    // Back to -1 before each examination, since a type left from an earlier reply
                    // would hide an unrecognized text.
                    m_modelType = -1;
                    ExamineModelText();
                }
                break;
            }
            default: {
                const ZRN_Status b = m_broadcastStatus;
                const ZRN_Status q = m_queryStatus;
                // A link that shuts down identified nothing: the camera keeps what it knew.
                if (b == ZRN_STATUS_SHUTTING_DOWN || q == ZRN_STATUS_SHUTTING_DOWN)
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_SHUTTING_DOWN));
                // By now m_queryStatus holds the outcome of the version query, since step 8
                // overwrote that of the address query.
                if (b == ZRN_STATUS_OK && q == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel Cohu %S step %d. --- Success", m_modelText.c_str(), m_step);
                    return Succeed();
                }
                if (b == ZRN_STATUS_OK) {
                    const int32_t deviceId = GetLinkDeviceId();
                    if (deviceId == static_cast<int32_t>(m_reportedAddress)) {
                        ZRN_LOG(ZRN_LOG_ERROR,
                                L"RunGetModel Cohu step %d. --- Error responded to Broadcast but not normal message. "
                                L"possible intermitent COM since the address matched.",
                                m_step);
                        return StepDone(nullptr, false, ZRN_FAIL(q));
                    }
                    // With the link set to unit 1 and a report from unit 3, the run fails, but the
                    // response address is left at 3.
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel Cohu %S step %d. --- Failed. Found unit at different address.",
                            m_modelText.c_str(), m_step);
                    ZRN_LOG(ZRN_LOG_ERROR, L"Cohu Model %S responded to Address %d rather than %d", m_modelText.c_str(),
                            static_cast<int>(m_reportedAddress), GetAddress().GetDeviceId());
                    // The id that answered stays with the sequence: a learn probes again there.
                    ZRN_Address answered = GetAddress();
                    answered.SetDeviceId(static_cast<int32_t>(m_reportedAddress));
                    SetResponseAddress(answered);
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS));
                }
                if (q == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ,
                            L"RunGetModel Cohu step %d. --- Success.  (Multiple units probably exist blocking "
                            L"Broadcast Query)",
                            m_step);
                    return Succeed();
                }
                if (b == ZRN_STATUS_TIME_OUT && q == ZRN_STATUS_TIME_OUT) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel Cohu step %d. --- TIME OUT Error. No response.", m_step);
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                }
                // The link's own failure (a port that refuses the line settings chosen) is told as it is.
                const ZRN_Status failure = q != ZRN_STATUS_TIME_OUT ? q : b;
                // Neither status is ZRN_STATUS_OK here and they are not both time-outs, so a
                // time-out of the version query gives way to the broadcast's more telling error.
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel Cohu step %d. --- Failed with %S.", m_step, GetStatusName(failure));
                return StepDone(nullptr, false, ZRN_FAIL(failure));
            }
        }
    }
}
