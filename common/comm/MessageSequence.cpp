#include "comm/MessageSequence.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageCallback.h"
#include "comm/TaskMessageRun.h"
#include "core/LogSite.h"
#include "core/WorkerThread.h"

ZRN_SOURCE_FILE();

namespace {
unsigned long long AsNumber(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

ZRN_MessageSequence::ZRN_MessageSequence() = default;

ZRN_MessageSequence::~ZRN_MessageSequence() = default;

ZRN_Status ZRN_MessageSequence::OnChildDone(ZRN_Message* /*child*/) { return RunStepGuarded(); }

ZRN_Status ZRN_MessageSequence::Run() {
    m_sequenceTimer.Start();
    ZRN_CameraCommParams* params = GetCommParams();
    if (!params) {
        // Without a link the sequence cannot run; it still ends, with the failure.
        SetStatus(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        NotifyCallback(m_phase, 100, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        Finish();
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    bool passed;
    if (m_inheritedLinkKey != 0) {
        m_linkKey = m_inheritedLinkKey;
        passed = params->IsLinkAvailable(m_linkKey);
    } else {
        passed = params->TryAcquireLink(m_linkKey);
    }
    if (!passed) {
        params->Push(this);
        ZRN_LOG(ZRN_LOG_DEV,
                L">>>>>>>>>>>>>>>>>>>>>>>>>>> 0x%016llX ZRN_MessageSequence::Run is being held off; %d / %d",
                AsNumber(this), static_cast<int>(m_linkKey), static_cast<int>(m_inheritedLinkKey));
        return ZRN_STATUS_OK;
    }
    m_step = 0;
    return RunStepGuarded();
}

ZRN_Status ZRN_MessageSequence::RunStepGuarded() {
    bool ended = false;
    m_endSignal = &ended;
    const ZRN_Status st = RunStep();
    if (ended) return st;  // the parent may have released this sequence already
    m_endSignal = nullptr;
    if (st != ZRN_STATUS_OK && GetChildCount() == 0) {
        // A step that failed without ending the sequence would leave it holding its link.
        ZRN_SITE.Error(st);
        return StepDone(nullptr, false, st);
    }
    return st;
}

ZRN_Status ZRN_MessageSequence::StepDone(ZRN_Message* next, bool done, ZRN_Status status) {
    // A failed step leaves what it knows of its failure with the sequence.
    if (status != ZRN_STATUS_OK && m_failureDetail.empty())
        if (ZRN_Message* step = GetFirstChild()) m_failureDetail = step->GetFailureDetail();
    if (status != ZRN_STATUS_OK && m_failureReason.empty())
        if (ZRN_Message* step = GetFirstChild()) m_failureReason = step->GetFailureReason();
    // The results of the step that just ended have been read: its messages go.
    ReleaseChildren();

    if (IsAborted()) {
        if (next) next->Release();
        return End(ZRN_STATUS_ABORT);
    }
    // The end is reported at 100; a failure also tells the percent where the sequence stopped.
    if (status != ZRN_STATUS_OK) m_stoppedAt = m_percent + 1;
    if (done || status != ZRN_STATUS_OK) {
        done = true;
        m_percent = 100;
    }
    NotifyProgress(status, done);
    m_stoppedAt = 0;
    if (status != ZRN_STATUS_OK) {
        if (next) next->Release();
        return End(status);
    }
    if (next) {
        ZRN_Status st = AddChild(next);
        if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));  // adopted elsewhere: not ours to release
        if (!next->GetCamera()) next->SetCamera(m_camera);  // a step works for the sequence's camera
        next->Start(m_linkKey);
        if (!done) return ZRN_STATUS_OK;
    } else if (!done) {
        // Nothing to wait for: the sequence would never go on.
        return End(ZRN_FAIL(ZRN_STATUS_INVALID_CALL));
    }
    return End(status);
}

ZRN_Status ZRN_MessageSequence::End(ZRN_Status status) {
    SetStatus(status);
    ZRN_Status result = status;
    if (m_linkKey != 0) {
        ZRN_CameraCommParams* params = GetCommParams();
        if (!params) {
            result = ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        } else {
            if (m_inheritedLinkKey == 0) params->ReleaseLink(m_linkKey);
            // Taken from the back and put at the front: the head of the Worker's queue holds them
            // in the order in which they were held off.
            auto heldOff = params->TakeAll();
            for (auto it = heldOff.rbegin(); it != heldOff.rend(); ++it) {
                ZRN_WorkerThread::PostFront(new ZRN_TaskMessageRun(*it));
                ZRN_LOG(ZRN_LOG_DEV, L"<<<<<<<<<<<<<<<<<<<<<<<<<<< 0x%016llX ZRN_MessageSequence::Run is being restored",
                        AsNumber(*it));
            }
        }
    }
    if (m_endSignal) {
        *m_endSignal = true;
        m_endSignal = nullptr;
    }
    const ZRN_Status notified = NotifyParent();
    return notified != ZRN_STATUS_OK ? notified : result;
}

void ZRN_MessageSequence::NotifyProgress(ZRN_Status value, bool force) {
    ZRN_MessageCallback* callback = GetCallback();
    if (!callback) return;
    if (!force && m_phase == m_lastReportedPhase) {
        if (m_reportTimer.ElapsedMilliseconds32() < m_minimumReportInterval) return;
        if (m_percent - m_lastReportedPercent < m_minimumPercentStep) return;
    }
    m_reportTimer.Start();
    m_lastReportedPhase = m_phase;
    m_lastReportedPercent = m_percent;
    if (m_stoppedAt != 0)
        callback->OnFailed(m_callbackCookie, value, m_phase, m_sequenceTimer.ElapsedMilliseconds32(), m_stoppedAt - 1,
                           m_failureDetail);
    else
        callback->OnProgress(m_callbackCookie, value, m_phase, m_sequenceTimer.ElapsedMilliseconds32(), m_percent);
}
