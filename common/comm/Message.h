#pragma once
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>
#include "comm/Address.h"
#include "comm/MessageParent.h"
#include "core/Status.h"
#include "core/Variant.h"

class ZRN_CameraCommParams;
class ZRN_CameraContext;
class ZRN_CameraParameters;
class ZRN_MessageCallback;

// Message ids: the generic camera operations 16 to 253 and the protocol ranges (the protocol in
// the high part).
using ZRN_eMessageId = uint32_t;

// A numbering shared by the messages of one codec (two fixed words and a counter).
struct ZRN_MessageSequenceGenerator {
    uint32_t m_word1 = 0;
    uint32_t m_word2 = 0;
    std::atomic<uint32_t> m_counter{0};
};

// The base of every camera operation: the camera it works for, its id, arguments and results as
// typed values, a status, a try count, the responses it still waits for and an optional
// progress callback. It is itself a parent: a request adopts its parsed responses, a sequence
// the step it runs, and results are read through the chain of first children.
//
// Life: created (factory, usually from a pool), adopted by its owner, Start (run task on the
// Worker), Run, Finish by whoever completes it (notify task on the Worker), NotifyParent, the
// parent's OnChildDone reads the results and calls Release. A link message of a parent that runs
// its children off the Worker (ZRN_MessageParent) may skip both Worker tasks.
class ZRN_Message : public ZRN_MessageParent {
public:
    static constexpr size_t MAX_ARGS = 191;
    static constexpr size_t MAX_UINT_ARGS = 192;
    static constexpr size_t MAX_RESULTS = 191;

    ZRN_Message();
    ~ZRN_Message() override;

    // ZRN_MessageParent: a plain message has no use for finished children.
    ZRN_Status OnChildDone(ZRN_Message* child) override;

    // Own status when not 0, else the first child's, else 0.
    ZRN_Status GetStatus();
    // Codecs that number their frames set the number here (and the assigned flag).
    virtual ZRN_Status AssignSequenceNumber();
    // Stores the link key and posts a run task to the Worker; always 0.
    virtual ZRN_Status Start(uint32_t linkKey);
    virtual ZRN_Status Run() = 0;
    // Device side of a codec: answers a request received on a link. 202 here.
    virtual ZRN_Status ProcessRequest();
    // Posts the notify task to the Worker; 101 when no task could be had.
    virtual ZRN_Status Finish();
    // Ends the message's life: children released, then back to its pool or deleted.
    virtual ZRN_Status Release();
    // Response time-out in ms: the link's time-out and extra time, plus GetExtraTimeout.
    virtual uint32_t GetTimeout();
    virtual uint32_t GetExtraTimeout();
    // Makes the message reusable (pools call it on every returned message).
    virtual ZRN_Status Reset();
    // 202: the message is not pooled.
    virtual ZRN_Status ReturnToPool();

    // Tells the parent (OnChildDone); without a parent the message's own ChildDone.
    ZRN_Status NotifyParent();

    // Camera and link.
    ZRN_CameraContext* GetCamera() const { return m_camera; }
    void SetCamera(ZRN_CameraContext* camera) { m_camera = camera; }
    ZRN_CameraCommParams* GetCommParams() const;
    ZRN_CameraParameters* GetCameraParameters() const;
    // The address override when set, else the link address (an empty address without one).
    const ZRN_Address& GetAddress() const;
    ZRN_Status SetAddress(const ZRN_Address& address);
    ZRN_Status SetResponseAddress(const ZRN_Address& address);
    // The response address of the innermost first child.
    const ZRN_Address& GetResponseAddress();
    uint32_t GetSendGap() const;

    ZRN_eMessageId GetMessageId() const { return m_messageId; }
    void SetMessageId(ZRN_eMessageId id) { m_messageId = id; }
    ZRN_Status SetStatus(ZRN_Status status) { m_status.store(status); return status; }
    ZRN_Status GetOwnStatus() const { return m_status.load(); }

    // Tries and responses.
    void SetMaxTries(int32_t tries) { m_maxTries = tries; }
    int32_t GetMaxTries() const { return m_maxTries; }
    int32_t GetTries() const { return m_tries; }
    bool HasTriesLeft() const { return m_tries < m_maxTries; }
    // Counts one send; 104 when the tries are used up.
    ZRN_Status CountTry();
    void SetResponseCount(int32_t count) { m_responseCount = count; }
    int32_t GetResponseCount() const { return m_responseCount; }
    void SetFlushQueues(bool flush) { m_flushQueues = flush; }
    bool IsFlushQueues() const { return m_flushQueues; }
    // A message that supersedes the camera's queue: queued on a camera, it first has the link's
    // transport abort what it holds and every message waiting in the camera's queue finished
    // with ZRN_STATUS_ABORT (the flush-queues flag), except other messages that supersede it:
    // those keep their places.
    void SetSupersedesQueue(bool supersedes) { m_flushQueues = supersedes; }
    bool IsSupersedesQueue() const { return m_flushQueues; }
    // What a failure concerned, in words for the user (the binding an SNMP agent refused): set by
    // the codec that read the refusal, handed up by the transport to its request and by a
    // sequence from its failed step; empty when nothing more than the status is known.
    const std::wstring& GetFailureDetail() const { return m_failureDetail; }
    void SetFailureDetail(const std::wstring& detail) { m_failureDetail = detail; }
    // Why the message failed, as a sentence for the user, where the codec knows the cause better
    // than the status's general sentence does (an answer that lacks the value asked for): handed
    // up as the detail is; a box shows it in place of that sentence. Empty when not known.
    const std::wstring& GetFailureReason() const { return m_failureReason; }
    void SetFailureReason(const std::wstring& reason) { m_failureReason = reason; }
    void SetTextProtocol(bool text) { m_textProtocol = text; }
    bool IsTextProtocol() const { return m_textProtocol; }

    // Link keys (message sequences hold the link under a key).
    uint32_t GetLinkKey() const { return m_linkKey; }
    void SetLinkKey(uint32_t key) { m_linkKey = key; }
    uint32_t GetInheritedLinkKey() const { return m_inheritedLinkKey; }

    // Progress callback.
    void SetCallback(ZRN_MessageCallback* callback, uintptr_t cookie, uint32_t minimumIntervalMs,
                     uint32_t minimumPercentStep, bool owned);
    // Takes over the other message's callback (the other keeps none); an owned callback of this
    // message is deleted first.
    void TakeCallback(ZRN_Message& other);
    void NotifyCallback(int32_t phase, uint32_t percent, ZRN_Status status);
    ZRN_MessageCallback* GetCallback() const { return m_callback; }

    // Arguments.
    ZRN_Status GetArgCount(uint32_t& count) const;
    ZRN_Status GetArg(uint32_t index, ZRN_Variant& value) const;
    ZRN_Status GetArgUint(uint32_t index, uint32_t& value) const;
    ZRN_Status GetArgObject(uint32_t index, void*& object) const;
    ZRN_Status GetArgWString(uint32_t index, std::wstring& text) const;
    void ClearArgs() { m_args.clear(); }
    ZRN_Status SetArgs1(uint32_t a);
    ZRN_Status SetArgs2(uint32_t a, uint32_t b);
    // count unsigned values follow (unsigned int each); more than 192 clears and answers 200.
    ZRN_Status SetUintArgs(uint32_t count, ...);
    ZRN_Status SetUintArgList(const std::vector<uint32_t>& values);
    // Camera, id and up to three unsigned arguments; a count of 4 or more clears them: 200.
    ZRN_Status SetRequest(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t count, uint32_t a1 = 0,
                          uint32_t a2 = 0, uint32_t a3 = 0);
    ZRN_Status AddArg(const ZRN_Variant& value);
    ZRN_Status AddArgUint(uint32_t value);
    ZRN_Status AddArgString(const std::string& bytes);
    ZRN_Status AddArgWString(const std::wstring& text);
    ZRN_Status AddArgObject(void* object);

    // Results: readers answer a failed status first, then read through the first child; only a
    // message without children reads its own list. The results are the far end's answer: an index
    // beyond them (the answer holds fewer than the message asks for) and a result of another type
    // than the reader takes are an answer that cannot be used (303, logged with the message, the
    // index and the count or the type held). Objects are the program's own: an index beyond
    // them is the reader's fault (200).
    ZRN_Status GetResultCount(uint32_t& count);
    ZRN_Status GetResult(uint32_t index, ZRN_Variant& value);
    ZRN_Status GetResultUint(uint32_t index, uint32_t& value);
    ZRN_Status GetResultObject(uint32_t index, void*& object);
    ZRN_Status GetResultString(uint32_t index, std::string& bytes);
    ZRN_Status GetResultWString(uint32_t index, std::wstring& text);
    ZRN_Status GetResultStatus(uint32_t index, ZRN_Status& status);
    // Writers on the message's own lists.
    void ClearResults();
    ZRN_Status AddResult(const ZRN_Variant& value);
    ZRN_Status AddResultUint(uint32_t value);
    ZRN_Status AddResultString(const std::string& bytes);
    ZRN_Status AddResultWString(const std::wstring& text);
    ZRN_Status SetResultUint(uint32_t a);
    ZRN_Status SetResultUint2(uint32_t a, uint32_t b);
    ZRN_Status SetResultStatus(uint32_t index, ZRN_Status status);

    // Sequence numbers.
    void SetSequenceGenerator(ZRN_MessageSequenceGenerator* generator) { m_sequenceGenerator = generator; }
    ZRN_Status AssignSequenceFromGenerator();
    uint32_t GetSequenceNumber() const { return m_sequenceNumber; }
    void SetSequenceNumber(uint32_t number) { m_sequenceNumber = number; }
    bool IsSequenceAssigned() const { return m_sequenceAssigned; }
    void SetSequenceAssigned(bool assigned) { m_sequenceAssigned = assigned; }
    uint32_t GetSequenceWord1() const { return m_sequenceWord1; }
    uint32_t GetSequenceWord2() const { return m_sequenceWord2; }

    // Trace text, flushed to the log as one line.
    std::wostringstream& LogText() { return m_logText; }
    void AppendLogText(const wchar_t* text) { m_logText << text; }
    void ClearLogText();
    ZRN_Status FlushLogText(uint32_t category);

protected:
    // The first failed own status down the chain of first children; 0 with the message at its
    // end (the one whose lists the results are) when there is none.
    ZRN_Status FindResultHolder(ZRN_Message*& holder);
    // As FindResultHolder, a failure logged at this site (the result readers).
    ZRN_Status ResultReaderPrologue(ZRN_Message*& holder);

    std::wostringstream m_logText;
    int32_t m_tries = 0;
    int32_t m_maxTries = 3;
    int32_t m_responseCount = 1;
    bool m_flushQueues = false;
    uint32_t m_inheritedLinkKey = 0;
    uint32_t m_linkKey = 0;
    bool m_textProtocol = false;
    std::wstring m_failureDetail;
    std::wstring m_failureReason;
    ZRN_CameraContext* m_camera = nullptr;
    ZRN_Address* m_addressOverride = nullptr;
    ZRN_MessageCallback* m_callback = nullptr;
    uintptr_t m_callbackCookie = 0;
    uint32_t m_minimumReportInterval = 0;
    uint32_t m_minimumPercentStep = 0;
    bool m_callbackOwned = false;
    ZRN_eMessageId m_messageId = 0;
    std::vector<ZRN_Variant> m_args;
    std::vector<ZRN_Variant> m_results;
    std::vector<ZRN_Status> m_resultStatuses;
    std::atomic<ZRN_Status> m_status{ZRN_STATUS_OK};
    ZRN_Address m_responseAddress;
    uint32_t m_sequenceWord1 = 0;
    uint32_t m_sequenceWord2 = 0;
    uint32_t m_sequenceNumber = 0;
    bool m_sequenceAssigned = false;
    ZRN_MessageSequenceGenerator* m_sequenceGenerator = nullptr;

    friend class ZRN_MessageSequence;
};
