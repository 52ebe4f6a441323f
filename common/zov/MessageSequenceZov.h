#pragma once
#include <cstdint>
#include "comm/MessageSequence.h"

// The base of every multi-step operation on a camera of the maker's protocol (buffer write and
// read, mode set, reset, console command, file install, properties get), and their factory.
//
// A derived sequence is a step machine on the framework's RunStep. Each call starts with
// BeginStep (counts the step and logs "<text> step n" in category 8) and runs steps until one
// starts a child (StartChild) or the sequence ends (Succeed, or Fail with a status). A step
// that checks a child reads the finished child's status through GetStatus; a step that skips
// ahead calls GoToStep with the step to run next. Waits go through Wait, on the root's abort
// event: the user's abort ends them at once and the sequence with ZRN_STATUS_ABORT. A step
// number outside the machine ends it with ZRN_STATUS_NOT_IMPLEMENTED (UnknownStep).
class ZRN_MessageSequenceZov : public ZRN_MessageSequence {
public:
    ~ZRN_MessageSequenceZov() override;

    // The sequence of a message id: 18, 168, 169, 210, 0x2001, 0x2007 and 0x2008 are the
    // maker-protocol sequences; any other id (0x2005 among them) gives 200.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

protected:
    ZRN_MessageSequenceZov();

    // Counts the step and logs "<text> step n" (category 8).
    void BeginStep(const wchar_t* text);
    // Logs "<text> step n. --- Success" (category 8) and ends the sequence with 0.
    ZRN_Status Succeed(const wchar_t* text);
    // Ends the sequence with the failure (the caller has logged it through ZRN_FAIL).
    ZRN_Status Fail(ZRN_Status status);
    // Adopts and starts the child; the sequence goes on when it completes.
    ZRN_Status StartChild(ZRN_Message* child);
    // The next call of RunStep runs this step.
    void GoToStep(int32_t step) { m_step = step - 1; }
    // Waits up to ms on the root's abort event: 0 when the time passed, ZRN_STATUS_ABORT when
    // the user aborted.
    ZRN_Status Wait(uint32_t ms);
    // Ends the sequence for a step number outside its machine: ZRN_STATUS_NOT_IMPLEMENTED.
    ZRN_Status UnknownStep();
};
