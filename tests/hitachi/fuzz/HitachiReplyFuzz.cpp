// The reply side of the register codec over arbitrary bytes: the first byte chooses the request
// that was sent, the rest arrive in pieces as the transport reads them. The request finds each
// reply in its receive buffer, a response of the request's id parses it; a reply refused as bad
// is dropped a byte at a time, any other refusal drops everything held, as the transport does.
#include <algorithm>
#include <cstring>
#include "hitachi/MessageHitachi454R.h"
#include "support/FuzzTarget.h"

namespace {

const uint32_t kRequests[] = {0x1001, 0x1002, 0x1003, 0x1004, 100, 68, 75, 210, 0x1006, 0x1007};

}  // namespace

ZRN_FUZZ_TARGET(HitachiReplyFuzz) {
    if (size < 1 || size > 16384) return 0;
    const uint32_t id = kRequests[data[0] % (sizeof(kRequests) / sizeof(kRequests[0]))];
    ZRN_MessageHitachi454R request;
    request.SetMessageId(id);
    request.AddArgUint(0xF714);
    request.AddArgUint(0x12);
    if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK) __builtin_trap();

    static uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    uint32_t count = 0;
    size_t at = 1;
    for (int rounds = 0; rounds < 40000; ++rounds) {
        // Bytes arrive in pieces of up to 11.
        if (at < size) {
            const size_t piece = std::min<size_t>({size - at, static_cast<size_t>(1 + data[at] % 11),
                                                   ZRN_MessagePhysical::BUFFER_SIZE - count});
            std::memcpy(buffer + count, data + at, piece);
            count += static_cast<uint32_t>(piece);
            at += piece;
        }
        uint32_t needed = 0, length = 0;
        if (request.ScanRawReadBufferForNextMessage(buffer, count, needed, length) != ZRN_STATUS_OK) __builtin_trap();
        if (count > ZRN_MessagePhysical::BUFFER_SIZE) __builtin_trap();
        if (needed != 0 || count == 0) {
            if (at >= size) break;
            if (count == ZRN_MessagePhysical::BUFFER_SIZE) __builtin_trap();  // a full buffer must have been dealt with
            continue;
        }
        if (length == 0 || length > count) __builtin_trap();  // a whole reply of a known length is held
        auto* reply = new ZRN_MessageHitachi454R;
        reply->SetMessageId(request.GetMessageId());
        reply->SetRawBuffer(buffer, length);
        const ZRN_Status st = reply->ParseRawReadBufferForAResponse();
        if (st == ZRN_STATUS_OK) {
            uint32_t value = 0;
            if (reply->GetResultUint(0, value) != ZRN_STATUS_OK) __builtin_trap();
            if (id == 100 && value > 1) __builtin_trap();
            request.AddChild(reply);
            request.ValidateResponse();
            request.ReleaseChildren();
            request.DiscardBytes(buffer, count, length);
        } else {
            delete reply;
            if (st == ZRN_STATUS_COM_MESSAGE_BAD)
                request.DiscardBytes(buffer, count, 1);
            else
                request.DiscardBytes(buffer, count, count);
        }
    }

    // The same bytes as one frame handed to a response.
    ZRN_MessageHitachi454R whole;
    whole.SetMessageId(id);
    whole.SetRawBuffer(data + 1, static_cast<uint32_t>(std::min<size_t>(size - 1, ZRN_MessagePhysical::BUFFER_SIZE)));
    whole.ParseRawReadBufferForAResponse();

    return 0;
}
