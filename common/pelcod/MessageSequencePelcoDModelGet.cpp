/*
 * Finds out which camera is at the address by asking for its model text and then for its position,
 * and weighs both outcomes at the end. A failed query does not stop the sequence: m_queryStatus
 * and m_positionStatus carry the outcomes across calls to the closing step. When the query and the
 * pan request both time out, pass-through is switched off and the round starts again, within a
 * time limit. ExamineModelText turns the text into a type and a version, and Conclude stores what
 * was found on the two paths that succeed.
 */
#include "pelcod/MessageSequencePelcoDModelGet.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "comm/MessagePhysical.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kWaitForPassThroughOff = 1;
constexpr size_t kModelTextLength = 15;
constexpr size_t kVersionTextLength = 11;

// The version of a model text of rules 1 to 4: three digits, nothing else.
void SetDigitVersion(ZRN_Version& version, const std::wstring& text) {
    // Needs at least 15 characters, which ExamineModelText has checked. The digits 123 at
    // positions 12 to 14 give major 1, minor 2 and build 3.
    version.m_major = text[12] - L'0';
    version.m_minor = text[13] - L'0';
    version.m_build = text[14] - L'0';
    version.m_suffix = 0;
    ZRN_Timestamp& t = version.m_dateTime;
    t.m_year = t.m_month = t.m_day = t.m_dayOfWeek = 0;
    t.m_hour = t.m_minute = t.m_second = t.m_millisecond = 0;
}

// A version text padded with blanks to the width of form 11.
bool ParsePadded(ZRN_Version& version, std::wstring text) {
    if (text.size() < kVersionTextLength) text.append(kVersionTextLength - text.size(), L' ');
    return version.Parse(text, ZRN_Version::ZRN_FORM_NUMBERS) == ZRN_STATUS_OK;
}

}  // namespace

ZRN_MessageSequencePelcoDModelGet::ZRN_MessageSequencePelcoDModelGet() = default;

ZRN_MessageSequencePelcoDModelGet::~ZRN_MessageSequencePelcoDModelGet() = default;

// Tries the fixed 12-character heads first, then the tags that follow two letters. A text that
// fits no rule, or whose version does not parse, leaves m_modelType as it was, and RunStep then
// puts 8 in place of -1. An empty text, as after a failed query, ends at the length test.
void ZRN_MessageSequencePelcoDModelGet::ExamineModelText() {
    if (m_modelText.size() != kModelTextLength) return;
    const std::wstring& t = m_modelText;
    const std::wstring head = t.substr(0, 12);
    static const struct {
        const wchar_t* head;
        int32_t type;
    } digitModels[] = {{L"CV390P-H.264", 6}, {L"CV390HDH.264", 9}, {L"CVVEnc-H.264", 10}, {L"CVThrm-H.264", 12}};
    for (const auto& m : digitModels) {
        if (head != m.head) continue;
        m_modelType = m.type;
        // Must come before the next assignment: t refers to m_modelText, and once that is cut to
        // 12 characters the digits at 12 to 14 are gone.
        SetDigitVersion(m_version, t);
        m_modelText = head;
        return;
    }
    const std::wstring letters = t.substr(0, 2);
    if (t.compare(2, 2, L"-V") == 0) {
        // Behind the two letters and the tag 11 characters remain, the full width of the version
        // form. A failed parse leaves the type and the raw text untouched.
        if (!ParsePadded(m_version, t.substr(4))) return;
        if (letters == L"SD") {
            m_modelType = 7;
        } else if (letters == L"HD") {
            m_modelType = 13;
        } else if (letters == L"TI") {
            m_modelType = 14;
        } else {
            m_modelType = 7;
            ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - Unknown Corvane analog model: %S", letters.c_str());
        }
        m_modelText = L"Corvane " + letters;
        return;
    }
    if (t.compare(2, 3, L"-DA") == 0) {
        // This tag is one character longer, so 10 remain and ParsePadded adds one blank. The
        // letters do not affect the type.
        if (!ParsePadded(m_version, t.substr(5))) return;
        m_modelText = L"DARC IVSR " + letters;
        m_modelType = 15;
    }
}

// Serves a full success as well as one where only the position was answered; in the second case
// the camera gets an empty text and a cleared version, and the result is the fallback type 8. A
// failure to store the result is reported only after the camera has been updated.
ZRN_Status ZRN_MessageSequencePelcoDModelGet::Conclude() {
    ZRN_Status st = SetResultUint(static_cast<uint32_t>(m_modelType));
    if (ZRN_Message* child = GetFirstChild()) {
        const ZRN_Address address = child->GetResponseAddress();
        SetResponseAddress(address);
    }
    if (ZRN_Camera* camera = GetCameraObject()) {
        camera->SetDeviceText(m_modelText);
        camera->SetVersion(1, m_version);
    }
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    return StepDone(nullptr, true, ZRN_STATUS_OK);
}

ZRN_Status ZRN_MessageSequencePelcoDModelGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = CreateCommand(0x0045, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<Query>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2: {
                std::wstring text;
                m_queryStatus = GetResultWString(0, text);
                m_modelText = m_queryStatus == ZRN_STATUS_OK ? text : std::wstring();
                m_version.Clear();
                m_respondingAddress = 0;
                m_respondingAddressKnown = false;
                ExamineModelText();
                // After a restart the type is already 8 from the earlier round; a recognized text
                // has overwritten it by now, and an unrecognized one would lead to 8 anyway.
                if (m_modelType == -1) m_modelType = 8;
                if (m_queryStatus == ZRN_STATUS_OK) {
                    // Has to be done in this step, while the query is still the child. A query
                    // reply is 18 bytes: sync, address, 15 of text and a checksum, so byte 1 names
                    // the sender. Another length leaves the address unknown.
                    ZRN_Message* query = GetFirstChild();
                    auto* reply = query ? dynamic_cast<ZRN_MessagePhysical*>(query->GetFirstChild()) : nullptr;
                    if (reply && reply->GetByteCount() == 18) {
                        m_respondingAddress = reply->GetRawBuffer()[1];
                        m_respondingAddressKnown = true;
                    }
                }
                break;
            }
            case 3:
                st = CreateCommand(0x0051, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<PanGet>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4: {
                uint32_t pan = 0;
                m_positionStatus = GetResultUint(0, pan);
                // Unless both requests timed out, the increment makes this 7 and the pass-through
                // steps are skipped. With the query answered and the pan request timed out, for
                // example, the tilt request is next.
                if (!(m_positionStatus == ZRN_STATUS_TIME_OUT && m_queryStatus == ZRN_STATUS_TIME_OUT)) m_step = 6;
                break;
            }
            case 5:
                st = CreateMessage1(GetCamera(), ZRN_MESSID_PASS_THROUGH_SET, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<CameraPassThroughSet=Off>");
                return StepDone(child, false, ZRN_STATUS_OK);
            // Zero becomes 1 by the increment, so the query starts over. If switching off failed
            // or the wait has lasted RETURN_WAIT_MS, the sequence goes on to the tilt request as
            // the last chance for an answer.
            case 6:
                // Pass-through is off now: ask again, as long as the camera may still be coming.
                if (GetStatus() == ZRN_STATUS_OK && KeepWaiting(kWaitForPassThroughOff, RETURN_WAIT_MS)) m_step = 0;
                break;
            case 7:
                st = CreateCommand(0x0053, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<TiltGet>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 8: {
                uint32_t tilt = 0;
                // Replaces the status of the pan request, so the closing step judges the position
                // by the tilt request alone.
                m_positionStatus = GetResultUint(0, tilt);
                break;
            }
            default: {
                const ZRN_Status q = m_queryStatus;
                const ZRN_Status p = m_positionStatus;
                if (q == ZRN_STATUS_OK && p == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel PelcoD %S step %d. --- Success", m_modelText.c_str(), m_step);
                    return Conclude();
                }
                if (q == ZRN_STATUS_OK && m_respondingAddressKnown &&
                    m_respondingAddress == static_cast<uint32_t>(GetAddress().GetDeviceId())) {
                    // The unit that gave the model reply is the one at the camera's address: it is
                    // not elsewhere, it left a position query unanswered.
                    ZRN_LOG(ZRN_LOG_ERROR,
                            L"RunGetModel PelcoD %S step %d. --- Error: the camera at address %d answered the model "
                            L"query but not a position query (%S)",
                            m_modelText.c_str(), m_step, static_cast<int>(m_respondingAddress), GetStatusName(p));
                    SetFailureReason(L"The camera at address " + std::to_wstring(m_respondingAddress) +
                                     L" answered the model query but not its position query, which the program needs "
                                     L"to control it; check the cable or the network, and that no other device shares "
                                     L"the address, then try again.");
                    return StepDone(nullptr, false, ZRN_FAIL(p));
                }
                if (q == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ,
                            L"RunGetModel PelcoD %S step %d. --- Failed. Found unit at different address.",
                            m_modelText.c_str(), m_step);
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD Model %S responded to Address %d rather than %d",
                            m_modelText.c_str(), static_cast<int>(m_respondingAddress), GetAddress().GetDeviceId());
                    // The id that answered stays with the sequence: a learn probes again there.
                    ZRN_Address answered = GetAddress();
                    // Only the device id changes: a request to 3 whose reply carries 7 in byte 1
                    // stores address 7.
                    answered.SetDeviceId(static_cast<int32_t>(m_respondingAddress));
                    SetResponseAddress(answered);
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS));
                }
                if (p == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ,
                            L"RunGetModel PelcoD step %d. --- Success.  (Multiple units probably exist blocking "
                            L"Broadcast Query)",
                            m_step);
                    return Conclude();
                }
                if (q == ZRN_STATUS_TIME_OUT && p == ZRN_STATUS_TIME_OUT) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel PelcoD step %d. --- TIME OUT Error. No response.", m_step);
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                }
                // A link that shuts down identified nothing: the camera keeps what it knew.
                if (q == ZRN_STATUS_SHUTTING_DOWN || p == ZRN_STATUS_SHUTTING_DOWN)
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_SHUTTING_DOWN));
                // The link's own failure (a port that refuses the line settings chosen) is told as it is.
                const ZRN_Status failure = q != ZRN_STATUS_TIME_OUT ? q : p;
                // By now q and p have both failed, and not both by time-out, so failure is neither
                // OK nor a time-out. If q timed out and p met a port error, the port error is
                // told.
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel PelcoD step %d. --- Failed with %S.", m_step, GetStatusName(failure));
                return StepDone(nullptr, false, ZRN_FAIL(failure));
            }
        }
    }
}
