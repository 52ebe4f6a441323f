#pragma once
#include <cstdint>
#include "comm/Message.h"
#include "core/TickTimer.h"

// The base of multi-step operations. One child runs at a time: each step creates the next
// message, adopts it and starts it, and when it finishes RunStep runs again. While a sequence
// runs it holds its link: other messages for the link wait in the link's held-off queue and go
// back to the head of the Worker's queue, in their order, when the sequence ends. Progress is
// reported to the callback, throttled; the end at 100, a failure through OnFailed with the phase and
// percent where it stopped.
class ZRN_MessageSequence : public ZRN_Message {
public:
    ZRN_MessageSequence();
    ~ZRN_MessageSequence() override;

    // Runs the next step.
    ZRN_Status OnChildDone(ZRN_Message* child) override;
    // Takes (or, under an outer sequence, checks) the link and runs step 0, or waits held off.
    ZRN_Status Run() override;
    // The state machine. It ends every path with StepDone: (next, false, 0) for one more step,
    // (null, true, status) to end, (null, false, failure) to end with a failure.
    virtual ZRN_Status RunStep() = 0;

    // Ends the current step (see RunStep). The end sets the status, releases the link, puts the
    // held-off messages back and tells the parent.
    ZRN_Status StepDone(ZRN_Message* next, bool done, ZRN_Status status);
    // Progress to the callback: at once when forced or in a new phase, else only after the
    // callback's minimum interval and percent step.
    void NotifyProgress(ZRN_Status value, bool force);

    int32_t GetStep() const { return m_step; }
    void SetStep(int32_t step) { m_step = step; }
    uint32_t GetPercent() const { return m_percent; }
    void SetPercent(uint32_t percent) { m_percent = percent > 100 ? 100 : percent; }
    int32_t GetPhase() const { return m_phase; }
    void SetPhase(int32_t phase) { m_phase = phase; }

protected:
    int32_t m_step = 0;
    int32_t m_counter = 0;
    ZRN_TickTimer m_stepTimer;
    uint32_t m_percent = 0;
    // While the end of a failed sequence is reported: the percent where it stopped, plus one
    // (that report goes through OnFailed); 0 otherwise.
    uint32_t m_stoppedAt = 0;
    int32_t m_phase = -1;
    ZRN_TickTimer m_sequenceTimer;
    ZRN_TickTimer m_reportTimer;
    uint32_t m_lastReportedPercent = 0;
    int32_t m_lastReportedPhase = -1;

private:
    // Runs RunStep; a step that fails without ending the sequence ends it with its failure.
    ZRN_Status RunStepGuarded();
    ZRN_Status End(ZRN_Status status);

    // Set while RunStep runs: tells the caller that the sequence ended (and may be gone).
    bool* m_endSignal = nullptr;
};
