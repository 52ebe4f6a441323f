/*
 * Carries a camera operation from request to answer: arguments go in as typed variants, worker
 * tasks run the message and tell its parent, and the answer is read back through the chain of
 * first children. FindResultHolder is the hub of the reading side: GetStatus and the result
 * readers walk the chain through it, so a failure at any level of that chain hides the results
 * below. Writers touch the message's own lists only. Release ends a use, and Reset has to bring
 * the fields back to their initial values before a pooled message is used again. Camera-dependent
 * getters fall back to null, zero or an empty address while no camera is set.
 */
#include "comm/Message.h"
#include <cstdarg>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageCallback.h"
#include "comm/TaskMessageNotifyParent.h"
#include "comm/TaskMessageRun.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "core/WorkerThread.h"

ZRN_SOURCE_FILE();

namespace {
// GetAddress returns a reference, so its fallback needs an object that outlives the call; the
// function-local static is built once, on first use, even when several threads arrive together.
const ZRN_Address& EmptyAddress() {
    static const ZRN_Address empty;
    return empty;
}

// A result holds what the far end answered: one of another type than the reader takes is an
// answer that cannot be used, not a wrong argument of the reader.
ZRN_Status UnusableResult(const ZRN_Message& holder, uint32_t index, const ZRN_Variant& value, const wchar_t* wanted) {
    ZRN_LOG(ZRN_LOG_ERROR, L"Message - Result %u of message 0x%X holds a value of type %d, not %S", index,
            holder.GetMessageId(), static_cast<int>(value.GetType()), wanted);
    return ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
}

// Likewise an answer with fewer results than the reader asks for: the far end left out what the
// message asks of it.
ZRN_Status MissingResult(const ZRN_Message& holder, uint32_t index, size_t count) {
    // The count is narrowed to 32 bits because %u reads an unsigned int, while size_t may be wider
    // in a variable argument list.
    ZRN_LOG(ZRN_LOG_ERROR, L"Message - Message 0x%X holds %u results; result %u was asked for", holder.GetMessageId(),
            static_cast<uint32_t>(count), index);
    return ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
}
}  // namespace

ZRN_Message::ZRN_Message() = default;

ZRN_Message::~ZRN_Message() {
    delete m_addressOverride;
    m_addressOverride = nullptr;
    // A callback that is not owned belongs to whoever set it and is left alone here.
    if (m_callbackOwned) delete m_callback;
    m_callback = nullptr;
}

ZRN_Status ZRN_Message::OnChildDone(ZRN_Message* /*child*/) { return ZRN_FAIL(ZRN_STATUS_INVALID_CALL); }

// Walks the chain as the result readers do but drops the holder. The status is returned without
// ZRN_FAIL, so asking a message how it stands does not itself count as a failure.
ZRN_Status ZRN_Message::GetStatus() {
    ZRN_Message* holder = nullptr;
    return FindResultHolder(holder);
}

ZRN_Status ZRN_Message::AssignSequenceNumber() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_Message::Start(uint32_t linkKey) {
    // Both keys are stored before the post, because the worker may pick the task up at once. They
    // start out equal; SetLinkKey later changes only m_linkKey, so m_inheritedLinkKey keeps the
    // key the message was started with.
    m_inheritedLinkKey = linkKey;
    m_linkKey = linkKey;
    ZRN_WorkerThread::Post(new ZRN_TaskMessageRun(this));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::ProcessRequest() { return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED); }

// When no task can be had, nothing is posted and the parent is not notified by this call, so the
// caller must look at the status. After a successful post the parent may release the message at
// any moment; the caller should not touch it again.
ZRN_Status ZRN_Message::Finish() {
    ZRN_TaskMessageNotifyParent* task = ZRN_TaskMessageNotifyParent::Get(this);
    if (!task) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_WorkerThread::Post(task);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::Release() {
    // Children first: a pooled message must not come back from its pool with the responses of
    // its last use still attached (its results are read through them).
    ReleaseChildren();
    // The base ReturnToPool answers ZRN_STATUS_NOT_IMPLEMENTED, so a message without a pool is
    // deleted here. Such a message must have been created with new, and the caller's pointer is
    // dead once this returns.
    if (ReturnToPool() != ZRN_STATUS_OK) delete this;
    return ZRN_STATUS_OK;
}

// With a response time-out of 5000, a link extra time of 1000 and a GetExtraTimeout of 500 the
// result is 6500. Without link parameters only the last part counts, giving 500.
uint32_t ZRN_Message::GetTimeout() {
    uint32_t timeout = 0;
    if (ZRN_CameraCommParams* params = GetCommParams()) timeout = params->GetResponseTimeout() + params->GetExtraTime();
    return timeout + GetExtraTimeout();
}

uint32_t ZRN_Message::GetExtraTimeout() { return 0; }

// Mirrors the member initialisers in the class: a field added there needs a line here too, or a
// reused message carries the value of its last use. If PrepareReuse fails, none of the fields
// below have been touched.
ZRN_Status ZRN_Message::Reset() {
    ZRN_Status st = PrepareReuse();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ClearLogText();
    m_sequenceWord1 = 0;
    m_sequenceWord2 = 0;
    m_sequenceNumber = 0;
    m_sequenceAssigned = false;
    m_messageId = 0;
    m_inheritedLinkKey = 0;
    m_linkKey = 0;
    delete m_addressOverride;
    m_addressOverride = nullptr;
    // The ownership flag is read here and cleared further down; clearing it first would leak an
    // owned callback.
    if (m_callbackOwned) delete m_callback;
    m_callback = nullptr;
    m_callbackCookie = 0;
    m_minimumReportInterval = 0;
    m_minimumPercentStep = 0;
    m_callbackOwned = false;
    m_textProtocol = false;
    m_failureDetail.clear();
    m_failureReason.clear();
    m_tries = 0;
    m_maxTries = 3;
    m_responseCount = 1;
    m_flushQueues = false;
    m_sequenceGenerator = nullptr;
    m_args.clear();
    m_results.clear();
    m_resultStatuses.clear();
    m_status.store(ZRN_STATUS_OK);
    m_responseAddress.Clear();
    m_camera = nullptr;
    return ZRN_STATUS_OK;
}

// Returned without ZRN_FAIL because Release takes this answer as its ordinary cue to delete the
// message.
ZRN_Status ZRN_Message::ReturnToPool() { return ZRN_STATUS_NOT_IMPLEMENTED; }

ZRN_Status ZRN_Message::NotifyParent() {
    ZRN_MessageParent* parent = GetParent();
    // OnChildDone may release this message, so no member is used after the call.
    if (parent) return parent->OnChildDone(this);
    ChildDone(nullptr);
    return ZRN_STATUS_OK;
}

ZRN_CameraCommParams* ZRN_Message::GetCommParams() const { return m_camera ? m_camera->GetCommParams() : nullptr; }

ZRN_CameraParameters* ZRN_Message::GetCameraParameters() const {
    return m_camera ? m_camera->GetCameraParameters() : nullptr;
}

// The reference may point into the override, the link parameters or the shared empty address. One
// into the override ends with the next Reset or with the message, so copy the address if it must
// last longer.
const ZRN_Address& ZRN_Message::GetAddress() const {
    if (m_addressOverride) return *m_addressOverride;
    if (ZRN_CameraCommParams* params = GetCommParams()) return params->GetAddress();
    return EmptyAddress();
}

ZRN_Status ZRN_Message::SetAddress(const ZRN_Address& address) {
    // An existing override is assigned to, not replaced, so references already handed out by
    // GetAddress stay valid and show the new address.
    if (!m_addressOverride) m_addressOverride = new ZRN_Address(address);
    else *m_addressOverride = address;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::SetResponseAddress(const ZRN_Address& address) {
    m_responseAddress = address;
    return ZRN_STATUS_OK;
}

// Unlike FindResultHolder this walk ignores statuses, so the address can be had from a failed
// message too. For a sequence whose first child is a request that holds a response, the response's
// address is returned.
const ZRN_Address& ZRN_Message::GetResponseAddress() {
    ZRN_Message* message = this;
    for (ZRN_Message* child = message->GetFirstChild(); child; child = message->GetFirstChild()) message = child;
    return message->m_responseAddress;
}

uint32_t ZRN_Message::GetSendGap() const {
    ZRN_CameraCommParams* params = GetCommParams();
    return params ? params->GetSendGap() : 0;
}

// With the default maximum of 3, the first three calls succeed and leave m_tries at 1, 2 and 3;
// the fourth answers ZRN_STATUS_NO_MORE_ITEMS and leaves it at 3. Running out is an expected
// answer, hence no ZRN_FAIL.
ZRN_Status ZRN_Message::CountTry() {
    if (m_tries >= m_maxTries) return ZRN_STATUS_NO_MORE_ITEMS;
    ++m_tries;
    return ZRN_STATUS_OK;
}

// With owned set, the message deletes the callback in its destructor, in Reset or when
// TakeCallback replaces it. Otherwise the caller must keep it alive for as long as the message can
// report.
void ZRN_Message::SetCallback(ZRN_MessageCallback* callback, uintptr_t cookie, uint32_t minimumIntervalMs,
                              uint32_t minimumPercentStep, bool owned) {
    m_callback = callback;
    m_callbackCookie = cookie;
    m_minimumReportInterval = minimumIntervalMs;
    m_minimumPercentStep = minimumPercentStep;
    m_callbackOwned = owned;
}

void ZRN_Message::TakeCallback(ZRN_Message& other) {
    // Without this check a message taking its own callback would delete an owned one and then
    // clear its fields.
    if (&other == this) return;
    if (m_callbackOwned && m_callback) delete m_callback;
    m_callback = other.m_callback;
    m_callbackCookie = other.m_callbackCookie;
    m_minimumReportInterval = other.m_minimumReportInterval;
    m_minimumPercentStep = other.m_minimumPercentStep;
    m_callbackOwned = other.m_callbackOwned;
    // The pointer and the ownership flag leave the other message together, so exactly one of the
    // two deletes an owned callback.
    other.m_callback = nullptr;
    other.m_callbackCookie = 0;
    other.m_minimumReportInterval = 0;
    other.m_minimumPercentStep = 0;
    other.m_callbackOwned = false;
}

// Passes each call straight on, with an elapsed time of 0; the minimum interval and percent step
// are not consulted here.
void ZRN_Message::NotifyCallback(int32_t phase, uint32_t percent, ZRN_Status status) {
    if (m_callback) m_callback->OnProgress(m_callbackCookie, status, phase, 0, percent);
}

// Arguments.

ZRN_Status ZRN_Message::GetArgCount(uint32_t& count) const {
    count = static_cast<uint32_t>(m_args.size());
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetArg(uint32_t index, ZRN_Variant& value) const {
    if (index >= m_args.size()) {
        // The caller's variant is emptied so that a value from an earlier read cannot pass for
        // this argument.
        value.Clear();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    value = m_args[index];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetArgUint(uint32_t index, uint32_t& value) const {
    value = 0;
    if (index >= m_args.size()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    int32_t v = 0;
    if (m_args[index].GetInt32(v) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The variant is read as a signed number and the cast restores the unsigned one: -1 comes out
    // as 4294967295.
    value = static_cast<uint32_t>(v);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetArgObject(uint32_t index, void*& object) const {
    object = nullptr;
    // The type is tested before the pointer is taken, so a null variant is refused here, whereas
    // GetResultObject accepts one.
    if (index >= m_args.size() || m_args[index].GetType() != ZRN_VARIANT_TYPE_OBJECT)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Status st = m_args[index].GetObject(object);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetArgWString(uint32_t index, std::wstring& text) const {
    text.clear();
    if (index >= m_args.size() || m_args[index].GetUnicode(text) != ZRN_STATUS_OK)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::SetArgs1(uint32_t a) {
    m_args.clear();
    m_args.emplace_back(a);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::SetArgs2(uint32_t a, uint32_t b) {
    m_args.clear();
    m_args.emplace_back(a);
    m_args.emplace_back(b);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::SetUintArgs(uint32_t count, ...) {
    // Cleared before the count is checked, so a refused call leaves no arguments rather than the
    // old ones.
    m_args.clear();
    if (count > MAX_UINT_ARGS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    va_list values;
    va_start(values, count);
    // Each value is fetched as an unsigned int, so callers must pass exactly that width and at
    // least count values; a 64-bit argument would be undefined behaviour.
    for (uint32_t i = 0; i < count; ++i) m_args.emplace_back(static_cast<uint32_t>(va_arg(values, unsigned int)));
    va_end(values);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::SetUintArgList(const std::vector<uint32_t>& values) {
    m_args.clear();
    if (values.size() > MAX_UINT_ARGS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    for (uint32_t v : values) m_args.emplace_back(v);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::SetRequest(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t count, uint32_t a1,
                                   uint32_t a2, uint32_t a3) {
    // Camera and id are stored before the count is checked and stay set when the call is refused.
    m_camera = camera;
    m_messageId = id;
    m_args.clear();
    if (count > 3) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const uint32_t values[3] = {a1, a2, a3};
    // Only the first count values are taken: a count of 2 adds a1 and a2 and ignores a3.
    for (uint32_t i = 0; i < count; ++i) m_args.emplace_back(values[i]);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddArg(const ZRN_Variant& value) {
    // The message takes its 191st argument and refuses the next, leaving the list as it was.
    if (m_args.size() >= MAX_ARGS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_args.push_back(value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddArgUint(uint32_t value) {
    ZRN_Status st = AddArg(ZRN_Variant(value));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddArgString(const std::string& bytes) {
    ZRN_Variant v;
    v.SetOctetString(bytes);
    ZRN_Status st = AddArg(v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddArgWString(const std::wstring& text) {
    ZRN_Variant v;
    v.SetUnicode(text);
    ZRN_Status st = AddArg(v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddArgObject(void* object) {
    ZRN_Variant v;
    v.SetObject(object);
    ZRN_Status st = AddArg(v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Results.

ZRN_Status ZRN_Message::FindResultHolder(ZRN_Message*& holder) {
    // One step down the chain of first children at a time, each child's queue locked once.
    ZRN_Message* message = this;
    for (;;) {
        // Loaded once into a local, so the value tested is the value returned even if another
        // thread sets the status in between. Outer messages are looked at first: with statuses 0,
        // 0 and 303 down the chain the answer is 303, but a failure of the outermost would win
        // over it.
        const ZRN_Status own = message->m_status.load();
        if (own != ZRN_STATUS_OK) {
            holder = nullptr;
            return own;
        }
        ZRN_Message* child = message->GetFirstChild();
        if (!child) break;
        message = child;
    }
    holder = message;
    return ZRN_STATUS_OK;
}

// The status has passed through ZRN_FAIL here, which is why the readers return it plainly.
ZRN_Status ZRN_Message::ResultReaderPrologue(ZRN_Message*& holder) {
    const ZRN_Status st = FindResultHolder(holder);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetResultCount(uint32_t& count) {
    ZRN_Message* holder;
    const ZRN_Status st = ResultReaderPrologue(holder);
    if (st != ZRN_STATUS_OK) return st;
    // count is written only on success; on a failed status it keeps what the caller had in it.
    count = static_cast<uint32_t>(holder->m_results.size());
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetResult(uint32_t index, ZRN_Variant& value) {
    ZRN_Message* holder;
    const ZRN_Status st = ResultReaderPrologue(holder);
    if (st != ZRN_STATUS_OK) return st;
    if (index >= holder->m_results.size()) {
        value.Clear();
        return ZRN_FAIL(MissingResult(*holder, index, holder->m_results.size()));
    }
    value = holder->m_results[index];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetResultUint(uint32_t index, uint32_t& value) {
    value = 0;
    ZRN_Message* holder;
    const ZRN_Status st = ResultReaderPrologue(holder);
    if (st != ZRN_STATUS_OK) return st;
    int32_t v = 0;
    // The range check must come before the indexing below. With 2 results, index 2 is already
    // missing, since indexes start at 0.
    if (index >= holder->m_results.size()) return ZRN_FAIL(MissingResult(*holder, index, holder->m_results.size()));
    if (holder->m_results[index].GetInt32(v) != ZRN_STATUS_OK)
        return ZRN_FAIL(UnusableResult(*holder, index, holder->m_results[index], L"a number"));
    value = static_cast<uint32_t>(v);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetResultObject(uint32_t index, void*& object) {
    object = nullptr;
    ZRN_Message* holder;
    const ZRN_Status st = ResultReaderPrologue(holder);
    if (st != ZRN_STATUS_OK) return st;
    if (index >= holder->m_results.size()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const ZRN_Variant& v = holder->m_results[index];
    // A null result is a valid answer without an object, so callers must test the pointer even
    // after ZRN_STATUS_OK.
    if (v.GetType() == ZRN_VARIANT_TYPE_NULL) return ZRN_STATUS_OK;
    if (v.GetObject(object) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetResultString(uint32_t index, std::string& bytes) {
    bytes.clear();
    ZRN_Message* holder;
    const ZRN_Status st = ResultReaderPrologue(holder);
    if (st != ZRN_STATUS_OK) return st;
    if (index >= holder->m_results.size()) return ZRN_FAIL(MissingResult(*holder, index, holder->m_results.size()));
    const ZRN_Variant& v = holder->m_results[index];
    // A null result reads as empty bytes with ZRN_STATUS_OK; a caller that must tell it from an
    // empty string has to use GetResult and look at the type.
    if (v.GetType() == ZRN_VARIANT_TYPE_NULL) return ZRN_STATUS_OK;
    if (v.GetOctetString(bytes) != ZRN_STATUS_OK) return ZRN_FAIL(UnusableResult(*holder, index, v, L"bytes"));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetResultWString(uint32_t index, std::wstring& text) {
    ZRN_Message* holder;
    const ZRN_Status st = ResultReaderPrologue(holder);
    if (st != ZRN_STATUS_OK) return st;
    if (index >= holder->m_results.size()) return ZRN_FAIL(MissingResult(*holder, index, holder->m_results.size()));
    const ZRN_Variant& v = holder->m_results[index];
    if (v.GetType() == ZRN_VARIANT_TYPE_NULL) {
        text.clear();
        return ZRN_STATUS_OK;
    }
    if (v.GetUnicode(text) != ZRN_STATUS_OK) {
        text.clear();
        return ZRN_FAIL(UnusableResult(*holder, index, v, L"a text"));
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::GetResultStatus(uint32_t index, ZRN_Status& status) {
    status = ZRN_STATUS_OK;
    ZRN_Message* holder;
    const ZRN_Status st = ResultReaderPrologue(holder);
    if (st != ZRN_STATUS_OK) return st;
    // Checked against the status list, which AddResult and ClearResults keep as long as the value
    // list.
    if (index >= holder->m_resultStatuses.size())
        return ZRN_FAIL(MissingResult(*holder, index, holder->m_resultStatuses.size()));
    status = holder->m_resultStatuses[index];
    return ZRN_STATUS_OK;
}

void ZRN_Message::ClearResults() {
    m_results.clear();
    m_resultStatuses.clear();
}

ZRN_Status ZRN_Message::AddResult(const ZRN_Variant& value) {
    if (m_results.size() >= MAX_RESULTS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_results.push_back(value);
    // One status goes in for each value, so the same index addresses both lists; SetResultStatus
    // can replace it afterwards.
    m_resultStatuses.push_back(ZRN_STATUS_OK);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddResultUint(uint32_t value) {
    ZRN_Status st = AddResult(ZRN_Variant(value));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddResultString(const std::string& bytes) {
    ZRN_Variant v;
    v.SetOctetString(bytes);
    ZRN_Status st = AddResult(v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AddResultWString(const std::wstring& text) {
    ZRN_Variant v;
    v.SetUnicode(text);
    ZRN_Status st = AddResult(v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::SetResultUint(uint32_t a) {
    ClearResults();
    return AddResultUint(a);
}

ZRN_Status ZRN_Message::SetResultUint2(uint32_t a, uint32_t b) {
    ClearResults();
    // This status can be ignored: the lists have just been cleared, so there is room for both
    // values.
    AddResultUint(a);
    return AddResultUint(b);
}

ZRN_Status ZRN_Message::SetResultStatus(uint32_t index, ZRN_Status status) {
    if (index >= m_resultStatuses.size()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_resultStatuses[index] = status;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Message::AssignSequenceFromGenerator() {
    if (!m_sequenceGenerator) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Message - No sequence number generator");
        return ZRN_STATUS_OK;
    }
    m_sequenceWord1 = m_sequenceGenerator->m_word1;
    m_sequenceWord2 = m_sequenceGenerator->m_word2;
    // fetch_add hands back the value before the increment: a counter at 7 gives this message 7 and
    // the next one 8. Being atomic, it never gives two threads the same step, though the 32-bit
    // number wraps to 0 after 4294967295. The assigned flag is not set here.
    m_sequenceNumber = m_sequenceGenerator->m_counter.fetch_add(1);
    return ZRN_STATUS_OK;
}

void ZRN_Message::ClearLogText() {
    // str empties the text, while clear only resets the stream's error flags, so both are needed.
    // std::dec undoes a std::hex left by the last writer, after which 16 would print as 10.
    m_logText.str(std::wstring());
    m_logText.clear();
    m_logText << std::dec;
}

ZRN_Status ZRN_Message::FlushLogText(uint32_t category) {
    ZRN_Log* log = ZRN_Log::GetInstance();
    // The text is dropped even when the category is not recorded; otherwise it would turn up in
    // front of the next line flushed.
    if (!log || !log->WouldRecord(category)) {
        ClearLogText();
        return ZRN_STATUS_OK;
    }
    const wchar_t* header;
    const wchar_t* arrow;
    std::wstring address;
    switch (category) {
        case ZRN_LOG_MSGPARSED:
            header = L"Request from Parent";
            arrow = L" => ";
            address = GetResponseAddress().GetText();
            break;
        case ZRN_LOG_RSPPARSED:
            header = L"Response to Parent";
            arrow = L" <= ";
            address = GetResponseAddress().GetText();
            break;
        case ZRN_LOG_MSGPARSED2:
            header = L"Message to Child";
            arrow = L" ---> ";
            // What goes out to a child is logged with the address it is sent to; the other named
            // categories use the response address, and an unknown category leaves the address
            // empty.
            address = GetAddress().GetText();
            break;
        case ZRN_LOG_RSPPARSED2:
            header = L"Response from Child";
            arrow = L" <--- ";
            address = GetResponseAddress().GetText();
            break;
        default:
            header = L"??? Message";
            arrow = L" ??? ";
            break;
    }
    std::wstring line = arrow;
    line += address;
    line += L' ';
    const std::wstring text = m_logText.str();
    // Without trace text the line becomes a divider: arrow, address, 40 dashes and the header,
    // which is used in this case only. With text T and address A, a response from a child reads "
    // <--- A T".
    if (text.empty()) {
        line += L' ';
        line.append(40, L'-');
        line += L"  ";
        line += header;
    } else {
        line += text;
    }
    log->WriteText(ZRN_SITE.GetPath(), __LINE__, category, std::move(line));
    ClearLogText();
    return ZRN_STATUS_OK;
}
