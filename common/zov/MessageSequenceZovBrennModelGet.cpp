/*
 * Finds out whether a camera waits in its boot loader by sending one wake-up text and looking for
 * three possible answers in turn. Steps 1, 3 and 5 each start a query, and the step after each
 * judges it. The first answer that comes leads to step 7, which reports the model type; the
 * sequence fails when the third query fails too.
 */
#include "zov/MessageSequenceZovBrennModelGet.h"
#include <new>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "zov/MessageTi.h"
#include "zov/MessageZovBrenn.h"

ZRN_SOURCE_FILE();

namespace {
const wchar_t kStepText[] = L"RunGetModel";
const char kWakeUp[] = "====";
}  // namespace

ZRN_MessageSequenceZovBrennModelGet::ZRN_MessageSequenceZovBrennModelGet() = default;

ZRN_MessageSequenceZovBrennModelGet::~ZRN_MessageSequenceZovBrennModelGet() = default;

ZRN_Status ZRN_MessageSequenceZovBrennModelGet::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageSequenceZovBrennModelGet;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// A child that cannot be built ends the sequence at once, while one that gets no answer is left to
// the next step to judge.
ZRN_Status ZRN_MessageSequenceZovBrennModelGet::Query(const std::string& expect, int32_t tries, const wchar_t* label) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = ZRN_MessageTi::CreateTextExchange(GetCamera(), ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT,
                                                           kWakeUp, expect, tries, label, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    return StartChild(child);
}

ZRN_Status ZRN_MessageSequenceZovBrennModelGet::RunStep() {
    for (;;) {
        BeginStep(kStepText);
        ZRN_Status st;
        switch (m_step) {
            case 1:
                return Query("C", 3, L"<QueryBootloaderHandshake>");
            case 2:
            case 4:
                // A query that failed is no failure of the sequence yet: control goes on to the
                // next expected text. An answer skips the queries that remain.
                if (GetStatus() == ZRN_STATUS_OK) {
                    ++m_answered;
                    GoToStep(7);
                }
                continue;
            case 3:
                return Query("-SEND FILE NOW-", 6, L"<QueryBootloader>");
            case 5:
                return Query("\r\n\nFIRMWARE PROBLEM", 3, L"<QueryFirmwareProblem>");
            case 6:
                st = GetStatus();
                // No further text is left to try, so the status of this query becomes that of the
                // sequence.
                if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                ++m_answered;
                continue;
            case 7: {
                // Earlier results go first, so the model type is the first one a caller reads.
                ClearResults();
                st = AddResultUint(MODEL_TYPE);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                // Hands the child's response address on as that of the sequence, where the caller
                // can read it.
                if (ZRN_Message* child = GetFirstChild()) {
                    const ZRN_Address address = child->GetResponseAddress();
                    SetResponseAddress(address);
                }
                if (auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera())) camera->SetDeviceText(m_modelText);
                return Succeed(kStepText);
            }
            default:
                return UnknownStep();
        }
    }
}
