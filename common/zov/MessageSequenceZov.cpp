/*
 * Turns a message id into a new sequence object and gives the derived step machines their shared
 * building blocks. The helpers that start a child or end the sequence all go through StepDone:
 * with a child to go on later, with true for success, or with false and a status for a failure.
 */
#include "zov/MessageSequenceZov.h"
#include <new>
#include "core/LogSite.h"
// ----- transfers, mode set, reset, console command and file install -----
#include "zov/MessageSequenceZovBufferRead.h"
#include "zov/MessageSequenceZovBufferWrite.h"
#include "zov/MessageSequenceZovConsoleCommand.h"
#include "zov/MessageSequenceZovFileInstall.h"
#include "zov/MessageSequenceZovModeSet.h"
#include "zov/MessageSequenceZovPropertiesGet.h"
#include "zov/MessageSequenceZovReset.h"
// ----- end of transfers, mode set, reset, console command and file install -----

ZRN_SOURCE_FILE();

namespace {

enum : ZRN_eMessageId {
    ID_PROPERTIES_GET = 18,
    ID_BUFFER_WRITE = 168,
    ID_BUFFER_READ = 169,
    ID_RESET = 210,
    ID_MODE_SET = 0x2001,
    ID_FILE_INSTALL = 0x2007,
    ID_CONSOLE_COMMAND = 0x2008,
};

// Serves any sequence class that can be built without arguments; out is null when it fails.
template <class T>
ZRN_Status Make(ZRN_Message*& out) {
    out = new (std::nothrow) T;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_MessageSequenceZov::ZRN_MessageSequenceZov() = default;

ZRN_MessageSequenceZov::~ZRN_MessageSequenceZov() = default;

ZRN_Status ZRN_MessageSequenceZov::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    // Cleared first, so an unknown id leaves no stale pointer with the caller.
    out = nullptr;
    switch (id) {
        // ----- transfers, mode set, reset, console command and file install -----
        case ID_BUFFER_WRITE: return Make<ZRN_MessageSequenceZovBufferWrite>(out);
        case ID_BUFFER_READ: return Make<ZRN_MessageSequenceZovBufferRead>(out);
        case ID_RESET: return Make<ZRN_MessageSequenceZovReset>(out);
        case ID_MODE_SET: return Make<ZRN_MessageSequenceZovModeSet>(out);
        case ID_FILE_INSTALL: return Make<ZRN_MessageSequenceZovFileInstall>(out);
        case ID_CONSOLE_COMMAND: return Make<ZRN_MessageSequenceZovConsoleCommand>(out);
        // ----- end of transfers, mode set, reset, console command and file install -----
        case ID_PROPERTIES_GET: return Make<ZRN_MessageSequenceZovPropertiesGet>(out);
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"MessageSequenceZov - Message %u is no sequence of the protocol", id);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
}

void ZRN_MessageSequenceZov::BeginStep(const wchar_t* text) {
    // Counts before the caller picks its step, so a machine at 0 begins with step 1, and
    // GoToStep(7) has to store 6.
    ++m_step;
    ZRN_LOG(ZRN_LOG_MSGSEQ, L"%S step %d", text, static_cast<int32_t>(m_step));
}

ZRN_Status ZRN_MessageSequenceZov::Succeed(const wchar_t* text) {
    ZRN_LOG(ZRN_LOG_MSGSEQ, L"%S step %d. --- Success", text, static_cast<int32_t>(m_step));
    return StepDone(nullptr, true, ZRN_STATUS_OK);
}

ZRN_Status ZRN_MessageSequenceZov::Fail(ZRN_Status status) {
    // A failure that arrives with ZRN_STATUS_OK would look like no error to the caller, so it gets
    // a status of its own.
    return StepDone(nullptr, false, status == ZRN_STATUS_OK ? ZRN_STATUS_INTERNAL_ERROR : status);
}

ZRN_Status ZRN_MessageSequenceZov::StartChild(ZRN_Message* child) {
    // StepDone gets a null child from the calls that end a sequence, so a null one here is made a
    // failure and not passed on.
    if (!child) return Fail(ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
    return StepDone(child, false, ZRN_STATUS_OK);
}

// Turns the answer of Delay round, so callers can test for ZRN_STATUS_OK as after other calls. Any
// answer of Delay other than ZRN_STATUS_OK counts as the time having passed.
ZRN_Status ZRN_MessageSequenceZov::Wait(uint32_t ms) {
    // Delay answers 0 when the abort came and 203 when the time passed.
    return Delay(ms) == ZRN_STATUS_OK ? ZRN_STATUS_ABORT : ZRN_STATUS_OK;
}

// Belongs in the default branch of a RunStep switch, after BeginStep, when m_step is the number
// that was not found.
ZRN_Status ZRN_MessageSequenceZov::UnknownStep() {
    ZRN_LOG(ZRN_LOG_ERROR, L"MessageSequenceZov - Step %d of message %u does not exist", static_cast<int32_t>(m_step),
            GetMessageId());
    return Fail(ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED));
}
