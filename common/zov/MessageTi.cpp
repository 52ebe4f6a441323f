/*
 * Sends one byte string and waits for one text, both held as the message's arguments and read back
 * through Argument. CreateTextExchange fills them in, GenerateRawSendBuffer puts the first into
 * the raw buffer, and ScanRawReadBufferForNextMessage matches what arrives against the second. The
 * parse has nothing left to decode, because the scan has done the matching.
 */
#include "zov/MessageTi.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "core/Variant.h"

ZRN_SOURCE_FILE();

ZRN_MessageTi::ZRN_MessageTi() { SetTextProtocol(true); }

ZRN_MessageTi::~ZRN_MessageTi() = default;

ZRN_Status ZRN_MessageTi::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageTi;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// With OK> awaited, abO gives 2, since only the last O can begin the text, and xOK> gives 1, the
// start of the whole text. An empty text starts the search at count, so the loop never runs.
uint32_t ZRN_MessageTi::FindTextTail(const uint8_t* data, uint32_t count, const std::string& expected) {
    const uint64_t length = expected.size();
    if (!data || count == 0) return 0;
    uint32_t i = length < count ? static_cast<uint32_t>(count - length) : 0;
    for (; i < count; ++i) {
        const uint64_t compared = std::min<uint64_t>(length, count - i);
        if (std::memcmp(data + i, expected.data(), static_cast<size_t>(compared)) == 0) return i;
    }
    return count;
}

ZRN_Status ZRN_MessageTi::CreateTextExchange(ZRN_CameraContext* camera, ZRN_eMessageId id, const std::string& send,
                                             const std::string& expect, int32_t tries, const std::wstring& label,
                                             ZRN_Message*& out) {
    out = nullptr;
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(camera, id, message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = message->AddArgString(send);
    if (st == ZRN_STATUS_OK) st = message->AddArgString(expect);
    if (st != ZRN_STATUS_OK) {
        // The message belongs to this method until out is set, so a failed argument must release
        // it here; the caller then finds out null.
        message->Release();
        return ZRN_FAIL(st);
    }
    message->SetMaxTries(tries);
    message->LogText() << label;
    out = message;
    return ZRN_STATUS_OK;
}

std::string ZRN_MessageTi::Argument(uint32_t index) const {
    uint32_t count = 0;
    GetArgCount(count);
    // A missing argument and an unreadable one both come back empty, which for argument 1 means
    // that nothing is awaited.
    if (index >= count) return std::string();
    ZRN_Variant value;
    if (GetArg(index, value) != ZRN_STATUS_OK) return std::string();
    return value.GetOctetStringCopy();
}

ZRN_Status ZRN_MessageTi::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                          uint32_t& frameLength) {
    bytesNeeded = 0;
    frameLength = 0;
    if (GetMessageId() != ZRN_MESSID_TI_EXCHANGE) return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    const std::string expected = Argument(1);
    const uint32_t drop = FindTextTail(buffer, count, expected);
    if (drop > 0) ThrowAwayBuffer(true, buffer, count, drop);
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(expected.size(), BUFFER_SIZE));
    // Taken from the count left after the drop: 1 byte kept of a 3-byte text gives 2 needed and a
    // frame length of 1, the whole text gives 0 and 3.
    bytesNeeded = length > count ? length - count : 0;
    frameLength = count;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageTi::GenerateRawSendBuffer() {
    if (GetMessageId() != ZRN_MESSID_TI_EXCHANGE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageTi::GenerateRawSendBuffer does not recognize ZRN_MESSID_0x%04X  %d",
                GetMessageId(), static_cast<int>(GetMessageId()));
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    const std::string send = Argument(0);
    // Cleared ahead of the return for later tries, so those leave the buffer empty and nothing
    // goes out.
    ClearRawBuffer();
    if (send.size() > BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Nothing awaited: the bytes are only sent.
    if (Argument(1).empty()) SetResponseCount(0);
    // The ROM takes every byte it gets as the next of what it reads: bytes sent once more after a
    // reply came late would be read as the start of the next text. A later try waits again.
    if (GetTries() > 1) return ZRN_STATUS_OK;
    const ZRN_Status st =
        SetRawBuffer(reinterpret_cast<const uint8_t*>(send.data()), static_cast<uint32_t>(send.size()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageTi::ParseRawReadBufferForAResponse() {
    if (GetMessageId() != ZRN_MESSID_TI_EXCHANGE) return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    return ZRN_STATUS_OK;
}
