// The reply side of the Cohu codec over arbitrary bytes: the first byte chooses the request that
// was sent, the rest arrive in pieces as the transport reads them. The request finds each reply
// in its receive buffer, a response of the request's id parses it, the request checks it; what
// the parser refuses is dropped a byte at a time, as the transport does.
#include <algorithm>
#include <cstring>
#include <string>
#include "cohu/MessageCohu.h"
#include "pelcod/PelcoDTestSupport.h"
#include "support/FuzzTarget.h"

namespace {

struct Request {
    uint32_t id;
    uint32_t arg;
    const wchar_t* text;  // the command of a raw request, or null
};

const Request kRequests[] = {
    {70, 0, nullptr},     {33, 0, nullptr},     {71, 0, nullptr},      {84, 0, nullptr},     {216, 0, nullptr},
    {131, 5, nullptr},    {182, 2, nullptr},    {132, 0, nullptr},     {200, 0, nullptr},    {203, 0, nullptr},
    {193, 0, nullptr},    {199, 0, nullptr},    {189, 0, nullptr},     {227, 0, nullptr},    {232, 0, nullptr},
    {233, 0, nullptr},    {171, 0, nullptr},    {212, 0, nullptr},     {220, 0, nullptr},    {229, 0, nullptr},
    {240, 0, nullptr},    {0x5004, 0, L"A?"},   {0x5004, 0, L"*Tp1"},  {0x5004, 0, L"*Td1"},  {0x5004, 0, L"RS"},
    {0x5004, 0, L"mLS"},  {0x5004, 0, L"mRTS"}, {0x5004, 0, L"mLSd"},  {0x5004, 0, L"cEFS"}, {0x5004, 0, L"cES"},
    {0x5004, 0, L"cdS1"}, {0x5001, 0, nullptr},
};

}  // namespace

ZRN_FUZZ_TARGET(CohuReplyFuzz) {
    if (size < 2 || size > 16384) return 0;
    pelcodtest::CodecCamera camera;
    camera.m_params.m_zoomTeleMagnification = 3000;
    if (data[0] & 0x80) camera.m_features.insert(47);
    const Request& r = kRequests[(data[0] & 0x7F) % (sizeof(kRequests) / sizeof(kRequests[0]))];
    ZRN_MessageCohu request;
    request.SetCamera(&camera);
    request.SetMessageId(r.id);
    if (r.text)
        request.AddArgWString(r.text);
    else
        request.AddArgUint(r.arg);
    if (r.id == 0x5001) {
        const uint8_t raw[] = {0xF8, 0x01, 'c', 'P', 'S', static_cast<uint8_t>(0x80 | ((1 ^ 'c' ^ 'P' ^ 'S') & 0x0F))};
        request.SetRawBuffer(raw, sizeof(raw));
    }
    if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK) return 0;

    static uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    uint32_t count = 0;
    size_t at = 1;
    for (int rounds = 0; rounds < 20000; ++rounds) {
        // Bytes arrive in pieces of up to 7.
        if (at < size) {
            const size_t piece = std::min<size_t>({size - at, static_cast<size_t>(1 + data[at] % 7), ZRN_MessagePhysical::BUFFER_SIZE - count});
            std::memcpy(buffer + count, data + at, piece);
            count += static_cast<uint32_t>(piece);
            at += piece;
        }
        uint32_t needed = 0, length = 0;
        if (request.ScanRawReadBufferForNextMessage(buffer, count, needed, length) != ZRN_STATUS_OK) return 0;
        if (count > ZRN_MessagePhysical::BUFFER_SIZE) __builtin_trap();
        if (needed != 0 || count == 0) {
            if (at >= size) break;
            continue;
        }
        const uint32_t taken = length != 0 ? std::min(length, count) : count;
        auto* reply = new ZRN_MessageCohu;
        reply->SetCamera(&camera);
        reply->SetMessageId(request.GetMessageId());
        reply->SetRawBuffer(buffer, taken);
        const ZRN_Status st = reply->ParseRawReadBufferForAResponse();
        if (st == ZRN_STATUS_OK) {
            request.AddChild(reply);
            request.ValidateResponse();
            request.ReleaseChildren();
            std::memmove(buffer, buffer + taken, count - taken);
            count -= taken;
        } else {
            delete reply;
            if (st != ZRN_STATUS_COM_MESSAGE_BAD) return 0;
            request.DropBytes(buffer, count, 1);
        }
    }

    // The same bytes as one frame handed to a response.
    ZRN_MessageCohu whole;
    whole.SetCamera(&camera);
    whole.SetMessageId(request.GetMessageId());
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size - 1, ZRN_MessagePhysical::BUFFER_SIZE));
    whole.SetRawBuffer(data + 1, n);
    whole.ParseRawReadBufferForAResponse();
    return 0;
}
