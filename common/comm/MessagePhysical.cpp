/*
 * Carries a message to the transport of its link and handles the raw bytes it sends and receives.
 * Start leads to Run, which holds the message off while its link is unavailable, queues it on the
 * transport, or finishes it with a failure when there is no link or transport. Writers append to
 * m_raw at m_byteCount and readers advance m_readIndex towards m_byteCount, so both sides share
 * one buffer and its length. The protocol-specific steps, such as building and parsing, have
 * default answers here. The dump methods log bytes in the form that m_dumpForm selects.
 */
#include "comm/MessagePhysical.h"
#include <algorithm>
#include <cstring>
#include "comm/CameraCommParams.h"
#include "core/Buffer.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "core/WorkerThread.h"
#include "comm/Transport.h"

ZRN_SOURCE_FILE();

namespace {
unsigned long long AsNumber(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }

ZRN_Status QueueOnTransport(ZRN_CameraCommParams* params, ZRN_MessagePhysical* message, bool& haveTransport) {
    ZRN_Transport* transport = params->GetTransport();
    // Tells a missing transport from one that refused the message, as both can answer with an
    // error status. Run needs the difference: it finishes the message in the first case and must
    // not finish it again in the second.
    haveTransport = transport != nullptr;
    if (!transport) return ZRN_STATUS_INTERNAL_ERROR;
    return transport->Queue(message);
}
}  // namespace

// ClearRawBuffer wipes just the used part, so the rest has to start out as zeros.
ZRN_MessagePhysical::ZRN_MessagePhysical() { std::memset(m_raw, 0, sizeof(m_raw)); }

ZRN_MessagePhysical::~ZRN_MessagePhysical() = default;

ZRN_Status ZRN_MessagePhysical::Start(uint32_t linkKey) {
    const ZRN_MessageParent* parent = GetParent();
    // Running at once needs a parent that allows it and an idle Worker; otherwise the base class
    // starts the message.
    if (!parent || !parent->RunsChildrenOffTheWorker() || !ZRN_WorkerThread::IsIdle())
        return ZRN_Message::Start(linkKey);
    // Nothing posted before waits on the Worker, so the message keeps its place on the link.
    m_inheritedLinkKey = linkKey;
    m_linkKey = linkKey;
    // The result is dropped because a failing Run has already ended the message, and its status
    // carries the failure. Success here means started, not sent.
    Run();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::Run() {
    ZRN_CameraCommParams* params = GetCommParams();
    if (!params) {
        // A started message always ends: without a link it finishes with the failure.
        ZRN_LOG(ZRN_LOG_ERROR, L"No a_poCommParams");
        SetStatus(ZRN_STATUS_INTERNAL_ERROR);
        NotifyCallback(0, 100, ZRN_STATUS_INTERNAL_ERROR);
        // Last of the three, so status and callback are done before the message ends; no member is
        // used after it.
        Finish();
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    if (!params->IsLinkAvailable(m_linkKey)) {
        // A held-off message counts as started, hence the success status.
        params->Push(this);
        ZRN_LOG(ZRN_LOG_DEV, L">>>>>>>>>>>>>>>>>>>>>>>>>>> 0x%016llX ZRN_MessagePhysical::Run is being Held off",
                AsNumber(this));
        return ZRN_STATUS_OK;
    }
    // Must come before queueing, since the transport has the message from then on.
    if (!params->IsExpectResponses()) SetResponseCount(0);
    bool haveTransport = false;
    const ZRN_Status st = QueueOnTransport(params, this, haveTransport);
    if (!haveTransport) {
        ZRN_LOG(ZRN_LOG_ERROR, L"No a_poTransport");
        SetStatus(ZRN_STATUS_INTERNAL_ERROR);
        NotifyCallback(0, 100, ZRN_STATUS_INTERNAL_ERROR);
        Finish();
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    // A transport that refuses the message (it is stopping) has finished it already.
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

uint32_t ZRN_MessagePhysical::GetTimeout() {
    // A separate flag marks the override, so an override of 0 is possible.
    return m_timeoutOverrideSet ? m_timeoutOverride : ZRN_Message::GetTimeout();
}

ZRN_Status ZRN_MessagePhysical::Reset() {
    ZRN_Status st = ZRN_Message::Reset();
    if (st != ZRN_STATUS_OK) return st;
    // Lowers the length without wiping the bytes; SetByteCount remembers how far they reach for a
    // later ClearRawBuffer.
    SetByteCount(0);
    m_readIndex = 0;
    m_gapTimeout = 0;
    m_timeoutOverrideSet = false;
    m_timeoutOverride = 0;
    m_dumpForm = ZRN_DUMP_AS_SENT;
    return ZRN_STATUS_OK;
}

// Queues the message without the link check of Run. A failure goes back to the caller alone: the
// message is not finished here and no callback is made.
ZRN_Status ZRN_MessagePhysical::Send() {
    ZRN_CameraCommParams* params = GetCommParams();
    if (!params) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    bool haveTransport = false;
    const ZRN_Status st = QueueOnTransport(params, this, haveTransport);
    if (!haveTransport) {
        ZRN_LOG(ZRN_LOG_ERROR, L"No a_poTransport");
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t&, uint32_t& bytesNeeded,
                                                                      uint32_t& minimumLength) {
    // Both results are set even though the call fails, so the caller reads no leftover values.
    bytesNeeded = 0;
    minimumLength = 0;
    return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
}

ZRN_Status ZRN_MessagePhysical::GenerateRawSendBuffer() { return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED); }

ZRN_Status ZRN_MessagePhysical::ParseRawReadBufferForAResponse() { return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED); }

ZRN_Status ZRN_MessagePhysical::ParseRawReadBufferForARequest() { return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED); }

bool ZRN_MessagePhysical::GetReadArea(uint8_t*& area, uint32_t& room) {
    area = nullptr;
    room = 0;
    return false;
}

ZRN_Status ZRN_MessagePhysical::ParseReadArea(uint32_t) { return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED); }

ZRN_Status ZRN_MessagePhysical::ValidateResponse() { return ZRN_STATUS_OK; }

bool ZRN_MessagePhysical::IsRequestComplete() { return false; }

bool ZRN_MessagePhysical::IsResponseComplete() { return true; }

ZRN_Status ZRN_MessagePhysical::ThrowAwayBuffer(bool text, uint8_t* data, uint32_t& count, uint32_t n) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring dump = L"Throwing away buffer of " + std::to_wstring(n) + L" characters.  \"";
    // At most 64 bytes are shown, and no more than the buffer holds: n = 100 with count = 80 shows
    // 64, n = 10 with count = 4 shows 4.
    const uint32_t shown = std::min<uint32_t>(std::min(n, count), 64);
    std::vector<uint8_t> masked;
    const uint8_t* bytes = data;
    if (m_dumpForm == ZRN_DUMP_MASKED) {
        MaskDumpBytes(data, shown, masked);
        // MaskDumpBytes sets the vector's size itself; padding it to shown keeps the loop below
        // inside it.
        masked.resize(shown, 0);
        bytes = masked.data();
    }
    if (m_dumpForm == ZRN_DUMP_NONE) {
        dump += L"<not shown>";
    } else {
        for (uint32_t i = 0; i < shown; ++i) {
            const uint8_t b = bytes[i];
            if (text) {
                // Printable ASCII goes in as it is and other bytes as hex in angle brackets, so a
                // byte 0x0D reads <0D>.
                if (b >= 32 && b <= 126) {
                    dump += static_cast<wchar_t>(b);
                } else {
                    dump += L'<';
                    dump += digits[b >> 4];
                    dump += digits[b & 0x0F];
                    dump += L'>';
                }
            } else {
                // A wider gap after every eight bytes.
                if (i > 0 && i % 8 == 0) dump += L"  ";
                dump += L' ';
                dump += digits[b >> 4];
                dump += digits[b & 0x0F];
            }
        }
        if (n > 64) dump += L"...";
    }
    dump += L'"';
    ZRN_LOG(ZRN_LOG_RSPHEX, L"%S", dump.c_str());
    // Logging changes nothing in the buffer; the bytes leave it here, whatever the dump form.
    return DropBytes(data, count, n);
}

void ZRN_MessagePhysical::MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const {
    // This version hides nothing and hands back a plain copy. Null data gives zeros, so the result
    // has the asked length either way.
    if (data) masked.assign(data, data + length);
    else masked.assign(length, 0);
}

void ZRN_MessagePhysical::DumpBytes(const ZRN_LogSite& site, uint32_t category, const uint8_t* data,
                                    uint32_t length) const {
    ZRN_Log* log = ZRN_Log::GetInstance();
    // Tested first to save the copying and formatting for a category that is not recorded.
    if (!log || !log->WouldRecord(category)) return;
    switch (m_dumpForm) {
        case ZRN_DUMP_NONE: {
            std::wstring text;
            // The formatter gets a null pointer and the length, so the content cannot reach the
            // log in this form.
            ZRN_LogSite::FormatBuffer(IsTextProtocol(), category, nullptr, length, text);
            text += L"<not shown>";
            log->WriteText(site.GetPath(), site.GetLine(), category, std::move(text));
            return;
        }
        case ZRN_DUMP_MASKED: {
            std::vector<uint8_t> masked;
            MaskDumpBytes(data, length, masked);
            // PrintBuffer reads length bytes, so a shorter masked copy is padded with zeros.
            masked.resize(length, 0);
            site.PrintBuffer(IsTextProtocol(), category, masked.data(), length);
            return;
        }
        default:
            site.PrintBuffer(IsTextProtocol(), category, data, length);
            return;
    }
}

ZRN_Status ZRN_MessagePhysical::DropBytes(uint8_t* data, uint32_t& count, uint32_t n) {
    // Asking for more than there is empties the buffer and still succeeds.
    if (n > count) {
        std::memset(data, 0, count);
        count = 0;
        return ZRN_STATUS_OK;
    }
    // The ranges may overlap, hence memmove. With count = 10 and n = 4, bytes 4 to 9 move to 0 to
    // 5, bytes 6 to 9 become zero and count ends at 6.
    std::memmove(data, data + n, count - n);
    std::memset(data + count - n, 0, n);
    count -= n;
    return ZRN_STATUS_OK;
}

// Raw buffer.

void ZRN_MessagePhysical::ClearRawBuffer() {
    // The larger of the two covers leftovers of a longer message: after 40 bytes, a Reset and 10
    // new bytes, m_byteCount is 10 and m_rawExtent 40, so 40 bytes are wiped.
    std::memset(m_raw, 0, std::max(m_byteCount, m_rawExtent));
    m_byteCount = 0;
    m_rawExtent = 0;
}

void ZRN_MessagePhysical::SetByteCount(uint32_t n) {
    // Takes in the old length before it is replaced. The writers raise m_byteCount directly, so
    // this is where their bytes enter the extent.
    m_rawExtent = std::max(m_rawExtent, m_byteCount);
    m_byteCount = n;
}

ZRN_Status ZRN_MessagePhysical::SetRawBuffer(const uint8_t* data, uint32_t n) {
    if (n == 0) {
        ClearRawBuffer();
        return ZRN_STATUS_OK;
    }
    if (n > BUFFER_SIZE || !data) {
        // A refused call also drops the old content, so no earlier message can be taken for the
        // new one.
        ClearRawBuffer();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // memmove allows data to point into m_raw itself.
    std::memmove(m_raw, data, n);
    SetByteCount(n);
    m_readIndex = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::SetRawByteCount(uint32_t n) {
    if (n == 0) {
        ClearRawBuffer();
        return ZRN_STATUS_OK;
    }
    if (n > BUFFER_SIZE) {
        ClearRawBuffer();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // Copies nothing: it sets the length for bytes that are already in m_raw, and reading starts
    // again at the first.
    SetByteCount(n);
    m_readIndex = 0;
    return ZRN_STATUS_OK;
}

uint32_t ZRN_MessagePhysical::BytesLeftToRead() const {
    // After a failed read m_readIndex is m_byteCount + 1, and a plain unsigned subtraction would
    // wrap to a huge number.
    return m_readIndex < m_byteCount ? m_byteCount - m_readIndex : 0;
}

// Writers.

ZRN_Status ZRN_MessagePhysical::WriteUint8(uint32_t value) {
    if (m_byteCount >= BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Keeps the low eight bits; the wider writers rely on this and pass shifted values without
    // masking them.
    m_raw[m_byteCount++] = static_cast<uint8_t>(value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::WriteUint16(uint32_t value) {
    // High byte first: 0x1234 is written as 0x12, 0x34. Bits above the low sixteen are lost, and
    // if the buffer fills halfway the first byte stays written.
    for (int shift = 8; shift >= 0; shift -= 8) {
        ZRN_Status st = WriteUint8(value >> shift);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::WriteUint32(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        ZRN_Status st = WriteUint8(value >> shift);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::WriteVarUint(uint32_t value) {
    int bytes;
    uint32_t lead;
    // Up to 247 the value is its own single byte. Larger ones get a lead byte for the length, then
    // the value high byte first: 248 becomes 249, 248 and 1000 becomes 250, 3, 232.
    if (value <= 247) {
        return WriteUint8(value);
    } else if (value == 0xFFFFFFFFu) {
        return WriteUint8(255);
    } else if (value <= 0xFF) {
        lead = 249;
        bytes = 1;
    } else if (value <= 0xFFFF) {
        lead = 250;
        bytes = 2;
    } else if (value <= 0xFFFFFF) {
        lead = 251;
        bytes = 3;
    } else {
        lead = 252;
        bytes = 4;
    }
    ZRN_Status st = WriteUint8(lead);
    for (int i = bytes - 1; st == ZRN_STATUS_OK && i >= 0; --i) st = WriteUint8(value >> (8 * i));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::WriteBytes(const void* data, uint32_t n) {
    // Comparing with the room left avoids the overflow that m_byteCount + n could have. The write
    // is all or nothing, and null data fails even when n is 0.
    if (!data || n > BUFFER_SIZE - m_byteCount) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::memcpy(m_raw + m_byteCount, data, n);
    m_byteCount += n;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::WriteString(const char* text) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The terminating zero is not written. If the buffer fills, the characters before that point
    // stay in it.
    for (const char* p = text; *p; ++p) {
        ZRN_Status st = WriteUint8(static_cast<uint8_t>(*p));
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::WriteWString(const wchar_t* text) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return WriteWString(std::wstring_view(text));
}

ZRN_Status ZRN_MessagePhysical::WriteWString(std::wstring_view text) {
    const size_t fits = std::min<size_t>(text.size(), BUFFER_SIZE - m_byteCount);
    uint8_t* out = m_raw + m_byteCount;
    for (size_t i = 0; i < fits; ++i) {
        if (static_cast<uint32_t>(text[i]) > 255) {
            // Characters before the one that does not fit a byte stay written and are counted now,
            // as the loop does not move m_byteCount.
            m_byteCount += static_cast<uint32_t>(i);
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        out[i] = static_cast<uint8_t>(text[i]);
    }
    m_byteCount += static_cast<uint32_t>(fits);
    if (fits == text.size()) return ZRN_STATUS_OK;
    // The first character past the end fails as a single byte's write does.
    if (static_cast<uint32_t>(text[fits]) > 255) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // The buffer is full here, so this write fails and supplies the status. With 3 bytes of room
    // and 5 characters, three are kept and the fourth fails.
    const ZRN_Status st = WriteUint8(static_cast<uint32_t>(text[fits]));
    return ZRN_FAIL(st);
}

ZRN_Status ZRN_MessagePhysical::WriteFromBuffer(ZRN_Buffer* buffer, uint32_t& n) {
    if (!buffer || n > BUFFER_SIZE - m_byteCount) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint32_t length = n;
    ZRN_Status st = buffer->Read(m_raw + m_byteCount, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // n is the wish on entry and the number of bytes taken on return. The clamp keeps m_byteCount
    // within the room checked above.
    if (length > n) length = n;
    m_byteCount += length;
    n = length;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::InsertUint8(uint32_t& position, uint32_t value) {
    // A position equal to m_byteCount is allowed and appends.
    if (position > m_byteCount || m_byteCount >= BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::memmove(m_raw + position + 1, m_raw + position, m_byteCount - position);
    m_raw[position] = static_cast<uint8_t>(value);
    // Moves past the new byte, so repeated inserts come out in call order: X at position 1 of A B
    // C gives A X B C, with position 2 and a length of 4.
    ++position;
    ++m_byteCount;
    return ZRN_STATUS_OK;
}

// Readers.

bool ZRN_MessagePhysical::TakeByte(uint8_t& value) {
    if (m_readIndex < m_byteCount) {
        value = m_raw[m_readIndex++];
        return true;
    }
    // One past the end marks an overrun, which differs from having read exactly everything; reads
    // of further bytes then fail too.
    m_readIndex = m_byteCount + 1;
    value = 0;
    return false;
}

ZRN_Status ZRN_MessagePhysical::ReadUint8(uint8_t& value) {
    // Saved for the log, because a failing TakeByte moves the index.
    const uint32_t index = m_readIndex;
    if (!TakeByte(value)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ReadUint8 exceeds buffer Index(%d) ByteCount(%d)", static_cast<int>(index),
                static_cast<int>(m_byteCount));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::ReadInt8(int8_t& value) {
    uint8_t b = 0;
    ZRN_Status st = ReadUint8(b);
    // On failure b is zero, so value is set either way.
    value = static_cast<int8_t>(b);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::ReadChar(char& value) {
    uint8_t b = 0;
    const bool ok = TakeByte(b);
    value = static_cast<char>(b);
    if (!ok) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::ReadUint32(uint32_t& value) {
    value = 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b;
        if (!TakeByte(b)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // High byte first, gathered in v so that value stays 0 on failure. With three bytes left,
        // all three are used up before the fourth fails.
        v = (v << 8) | b;
    }
    value = v;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::ReadInt32(int32_t& value) {
    uint32_t v = 0;
    ZRN_Status st = ReadUint32(v);
    // The bits are taken as two's complement: FF FF FF FE reads as -2.
    value = static_cast<int32_t>(v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::ReadVarUint(uint32_t& value) {
    value = 0;
    uint8_t lead;
    if (!TakeByte(lead)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    int bytes;
    switch (lead) {
        case 249:
            bytes = 1;
            break;
        case 250:
            bytes = 2;
            break;
        case 251:
            bytes = 3;
            break;
        case 252:
            bytes = 4;
            break;
        case 255:
            value = 0xFFFFFFFFu;
            return ZRN_STATUS_OK;
        // WriteVarUint does not produce these lead bytes, so the message is reported as bad
        // instead of being read as a number.
        case 248:
        case 253:
        case 254:
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        default:
            value = lead;
            return ZRN_STATUS_OK;
    }
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        uint8_t b;
        if (!TakeByte(b)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // Undoes WriteVarUint: 250, 3, 232 gives 3 * 256 + 232 = 1000. Longer forms than needed
        // are accepted, so 249, 5 reads as 5.
        v = (v << 8) | b;
    }
    value = v;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::ReadBytes(void* target, uint32_t n) {
    if (n > BytesLeftToRead()) {
        // A short read copies nothing: the target is zeroed in full and the index is marked as
        // overrun.
        if (target) std::memset(target, 0, n);
        m_readIndex = m_byteCount + 1;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // A null target skips n bytes.
    if (target) std::memcpy(target, m_raw + m_readIndex, n);
    m_readIndex += n;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePhysical::ReadString(std::string& text, uint32_t n) {
    text.clear();
    if (n > BytesLeftToRead()) {
        m_readIndex = m_byteCount + 1;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // The length comes from n and not from a terminator, so zero bytes inside the text are kept.
    text.assign(reinterpret_cast<const char*>(m_raw + m_readIndex), n);
    m_readIndex += n;
    return ZRN_STATUS_OK;
}

// Removes bytes as ThrowAwayBuffer does, but writes no log entry.
ZRN_Status ZRN_MessagePhysical::DiscardBytes(uint8_t* data, uint32_t& count, uint32_t n) { return DropBytes(data, count, n); }
