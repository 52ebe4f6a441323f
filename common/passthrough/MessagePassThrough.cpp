/*
 * Relays uninterpreted bytes between a requester and the camera's own link, and frames them in
 * both directions. ProcessRequest copies the received bytes into a second message, queues that on
 * the camera and, if a reply is expected, leaves the request open. RelayResponse later copies what
 * the camera sent into a third message, adds it to the request as a child and notifies the parent.
 * Relay steps that fail also notify the parent, so the request does not stay open. The mode set on
 * the request is passed on to both other messages, because it decides how their bytes are framed.
 */
#include "passthrough/MessagePassThrough.h"
#include <mutex>
#include <new>
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "core/LogSite.h"
#include "passthrough/MessagePassThroughDisableCameraPassThroughCallback.h"
#include "passthrough/MessagePassThroughTransportResponseCallback.h"
#include "passthrough/MessageSequencePassThrough.h"

ZRN_SOURCE_FILE();

namespace {

ZRN_ObjectPool<ZRN_MessagePassThrough>& Pool() {
    static ZRN_ObjectPool<ZRN_MessagePassThrough> pool(L"MsgPassThru");
    return pool;
}

bool IsRequestStart(uint8_t b) { return b >= 0x81 && b <= 0x88; }
// 0x88 passes both tests, so it can open a frame in either direction.
bool IsReplyStart(uint8_t b) { return (b >= 0x90 && b <= 0xF0) || b == 0x88; }

}  // namespace

ZRN_MessagePassThrough::ZRN_MessagePassThrough() { SetInitialState(); }

ZRN_MessagePassThrough::~ZRN_MessagePassThrough() = default;

// Shared by the constructor and Reset: a field added to the class needs its default here too, or
// Reset would leave the value of the previous use.
void ZRN_MessagePassThrough::SetInitialState() {
    m_replyExpected = true;
    m_disableAfterReply = false;
    m_mode = ZRN_MODE_RAW;
    ClearLogText();
    m_logText << L"<PassThrough>";
    SetTextProtocol(true);
    SetGapTimeout(0);
}

ZRN_Status ZRN_MessagePassThrough::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessagePassThrough* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessagePassThrough;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePassThrough::RegisterFactoryRows() {
    static std::once_flag once;
    // Keeps the outcome of the one registration, so later calls return the same status and a
    // failure is not retried.
    static ZRN_Status result = ZRN_STATUS_OK;
    std::call_once(once, [] {
        using F = ZRN_MessageFactory;
        const int32_t p = ZRN_PROTOCOL_PASS_THROUGH;
        auto codec = &ZRN_MessagePassThrough::Create;
        const ZRN_MessageFactoryRow rows[] = {
            F::Create(ZRN_MessageFactoryRow::ZRN_DIRECT, ZRN_MESSID_PASS_THROUGH, ZRN_MESSID_PASS_THROUGH, codec),
            F::Create(p, 16, 17, &ZRN_MessageSequencePassThrough::Create),
            F::Create(p, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST, codec),
        };
        result = ZRN_MessageFactory::Register(rows, sizeof(rows) / sizeof(rows[0]));
        ZRN_DeviceSideFeed::RegisterProtocol(p, ZRN_MESSID_PASS_THROUGH, ZRN_MESSID_PASS_THROUGH);
    });
    return result;
}

ZRN_Status ZRN_MessagePassThrough::Reset() {
    const ZRN_Status st = ZRN_MessagePhysical::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    SetInitialState();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePassThrough::ReturnToPool() {
    // Children go first, since a relayed reply is attached as a child and would otherwise stay
    // with the pooled object.
    ReleaseChildren();
    ZRN_MessagePassThrough* self = this;
    return Pool().Return(self);
}

// A frame is complete when bytesNeeded comes back 0; otherwise the caller has to read at least
// that many more bytes and ask again. Raw mode therefore asks for one more byte each time. In
// block-camera mode a request buffer 00 81 00 FF loses its leading 00 and yields a frame of 3.
ZRN_Status ZRN_MessagePassThrough::CountFrame(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                              uint32_t& frameLength, bool (*isStart)(uint8_t)) {
    bytesNeeded = 0;
    frameLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (m_mode != ZRN_MODE_BLOCK_CAMERA) {
        // A raw frame ends only through the gap time.
        bytesNeeded = 1;
        frameLength = count;
        return ZRN_STATUS_OK;
    }
    uint32_t start = 0;
    while (start < count && !isStart(buffer[start])) ++start;
    // Without a start byte the whole buffer is reported as one finished frame; an empty buffer
    // gives length 0.
    if (start == count) {
        frameLength = count;
        return ZRN_STATUS_OK;
    }
    // The code below relies on this moving the start byte to the front and lowering count.
    if (start > 0) ThrowAwayBuffer(IsTextProtocol(), buffer, count, start);
    // The shortest frame has 3 bytes: a lone 81 asks for 2 more.
    if (count < 3) {
        bytesNeeded = 3 - count;
        return ZRN_STATUS_OK;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (buffer[i] == 0xFF) {
            frameLength = i + 1;
            return ZRN_STATUS_OK;
        }
    }
    // No 0xFF yet: 81 09 04 reports length 3 and asks for one more byte.
    frameLength = count;
    bytesNeeded = 1;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePassThrough::CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                         uint32_t& bytesNeeded,
                                                                         uint32_t& minimumLength) {
    return CountFrame(buffer, count, bytesNeeded, minimumLength, &IsRequestStart);
}

ZRN_Status ZRN_MessagePassThrough::CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count,
                                                                      uint32_t& bytesNeeded, uint32_t& frameLength) {
    return CountFrame(buffer, count, bytesNeeded, frameLength, &IsReplyStart);
}

ZRN_Status ZRN_MessagePassThrough::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                   uint32_t& bytesNeeded, uint32_t& frameLength) {
    return CalculateMinBytesToReadForResponse(buffer, count, bytesNeeded, frameLength);
}

ZRN_Status ZRN_MessagePassThrough::GenerateRawSendBuffer() {
    const uint32_t id = GetMessageId();
    // WriteBytes has already put the outgoing bytes into the raw buffer, so there is nothing to
    // encode. For another id the buffer is cleared, so that no leftover bytes remain to be sent.
    if (id == ZRN_MESSID_PASS_THROUGH) return ZRN_STATUS_OK;
    ClearRawBuffer();
    ZRN_LOG(ZRN_LOG_ERROR, L"Pass Through Message %d (0x%X) not recognized", static_cast<int>(id), id);
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_MessagePassThrough::ParseRawReadBufferForAResponse() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_MessagePassThrough::ParseRawReadBufferForARequest() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_MessagePassThrough::ValidateResponse() { return ZRN_STATUS_OK; }

bool ZRN_MessagePassThrough::IsRequestComplete() { return GetByteCount() > 0; }

uint32_t ZRN_MessagePassThrough::CharacterGapOf(const ZRN_Address& linkAddress) {
    int32_t baud = 0;
    linkAddress.GetBaudRate(baud);
    // Baud / 8 is taken as bytes per second, and 15000 is 15 bytes times 1000 ms: 9600 baud gives
    // 15000 / 1200 = 12 ms. The test above 8 keeps the divisor at 1 or more.
    if (linkAddress.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL && baud > 8)
        return 15000u / static_cast<uint32_t>(baud / 8);
    return 10;
}

void ZRN_MessagePassThrough::SetCharacterGap(const ZRN_Address& linkAddress) {
    SetGapTimeout(CharacterGapOf(linkAddress));
}

void ZRN_MessagePassThrough::EndWithoutReply() {
    // A relay that cannot go on ends the request without an answer, whether or not one was
    // expected: an open request would otherwise wait for ever.
    NotifyParent();
}

ZRN_Status ZRN_MessagePassThrough::ProcessRequest() {
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), GetMessageId(), created);
    auto* c = dynamic_cast<ZRN_MessagePassThrough*>(created);
    if (st == ZRN_STATUS_OK && (!c || !camera)) {
        // c and created are the same object, so it is released once, through created.
        if (created) created->Release();
        c = nullptr;
        st = ZRN_STATUS_INVALID_CALL;
    }
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        EndWithoutReply();
        return st;
    }
    c->SetMode(m_mode);
    const uint8_t* raw = GetRawBuffer();
    // The length is tested before the bytes are read. The mark travels with the camera-side
    // message, where RelayResponse finds it.
    if (m_mode == ZRN_MODE_BLOCK_CAMERA && GetByteCount() >= 3 && raw[0] == 0x81 && raw[1] == 0x00 && raw[2] == 0xFF)
        c->SetDisableAfterReply(true);
    st = c->WriteBytes(raw, GetByteCount());
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        c->Release();
        EndWithoutReply();
        return st;
    }
    c->SetMaxTries(1);
    // Only raw frames need a gap time here; block-camera frames end with 0xFF.
    if (m_mode == ZRN_MODE_RAW) {
        ZRN_CameraCommParams* comm = camera->GetCommParams();
        c->SetCharacterGap(comm ? comm->GetAddress() : ZRN_Address());
    }
    // A time-out override is copied as it stands.
    if (GetTimeoutOverrideSet()) c->SetTimeoutOverride(GetTimeoutOverride());
    const bool replyExpected = m_replyExpected;
    bool relayArmed = false;
    if (replyExpected) {
        c->SetResponseCount(1);
        if (m_mode == ZRN_MODE_RAW) c->SetSupersedesQueue(true);
        auto* callback = new (std::nothrow) ZRN_MessagePassThroughTransportResponseCallback(c);
        if (callback) {
            // The request's address travels as a plain integer, which does not keep the request
            // alive; it must still exist when the callback uses it.
            c->SetCallback(callback, reinterpret_cast<uintptr_t>(this), 0, 0, true);
            relayArmed = true;
        }
    } else {
        c->SetResponseCount(0);
        // With no reply to wait for, the switch-off hangs on the camera-side message itself;
        // otherwise RelayResponse hangs it on the reply.
        if (c->IsDisableAfterReply()) {
            auto* callback = new (std::nothrow) ZRN_MessagePassThroughDisableCameraPassThroughCallback(c);
            if (callback) c->SetCallback(callback, 0, 0, 0, true);
        }
    }
    FlushLogText(ZRN_LOG_MSGPARSED);
    // Callback and response count are set before this call, and c is not touched after it, as the
    // camera may then work on the message.
    camera->QueueMessage(c);
    // Without the relay's callback no reply can come back: the request ends now, unanswered.
    if (!relayArmed) NotifyParent();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePassThrough::RelayResponse(ZRN_MessagePassThrough* cameraSide) {
    if (!cameraSide) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Status status = cameraSide->GetOwnStatus();
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), GetMessageId(), created);
    auto* reply = dynamic_cast<ZRN_MessagePassThrough*>(created);
    if (st == ZRN_STATUS_OK && !reply) {
        if (created) created->Release();
        st = ZRN_STATUS_INVALID_CALL;
    }
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        EndWithoutReply();
        return st;
    }
    reply->SetResponseAddress(GetResponseAddress());
    reply->SetMode(cameraSide->GetMode());
    ZRN_Message* received = nullptr;
    if (status == ZRN_STATUS_OK) {
        received = cameraSide->GetFirstChild();
        auto* bytes = dynamic_cast<ZRN_MessagePhysical*>(received);
        if (bytes) {
            // Once detached, the received message is this method's to release, after its bytes
            // have been copied.
            cameraSide->RemoveChild(received);
            reply->SetGapTimeout(cameraSide->GetGapTimeout());
            st = reply->WriteBytes(bytes->GetRawBuffer(), bytes->GetByteCount());
            if (st != ZRN_STATUS_OK) {
                ZRN_FAIL(st);
                received->Release();
                reply->Release();
                EndWithoutReply();
                return st;
            }
        } else {
            // A camera-side success without a message holding bytes is passed on as a time-out, in
            // a reply with no bytes.
            status = ZRN_STATUS_TIME_OUT;
        }
    }
    if (cameraSide->IsDisableAfterReply()) {
        auto* callback = new (std::nothrow) ZRN_MessagePassThroughDisableCameraPassThroughCallback(this);
        if (callback) {
            reply->SetCallback(callback, 0, 0, 0, true);
            reply->SetGapTimeout(0);
        } else if (auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera())) {
            // Without a callback nothing would switch pass-through off later, so the camera is
            // marked at once.
            camera->MarkPassThroughOff();
        }
    }
    reply->SetStatus(status);
    // The reply is attached before the parent is notified, so that it can be found then. If
    // attaching fails, the request still ends, unanswered.
    st = AddChild(reply);
    if (st != ZRN_STATUS_OK) reply->Release();
    NotifyParent();
    if (received) received->Release();
    return ZRN_STATUS_OK;
}
