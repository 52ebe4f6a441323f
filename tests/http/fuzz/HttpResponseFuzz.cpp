// An HTTP response as a peer might send it, arriving in pieces (the first byte gives their
// size): parsed until complete or failed, and its received bytes masked for a dump.
#include <algorithm>
#include <vector>
#include "http/MessageHttp.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(HttpResponseFuzz) {
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % ZRN_MessagePhysical::BUFFER_SIZE;
    ZRN_MessageHttp request;
    request.SetSensitive((data[0] & 1) != 0);
    ZRN_MessageHttp response;
    std::vector<uint8_t> masked;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        request.MaskDumpBytes(data + at, static_cast<uint32_t>(n), masked);
        response.SetRawBuffer(data + at, static_cast<uint32_t>(n));
        if (response.ParseRawReadBufferForAResponse() != ZRN_STATUS_OK || response.IsComplete()) break;
    }
    std::wstring value;
    response.FindHeader(ZRN_HTTP_HEADER_WWW_AUTHENTICATE, &value);
    return 0;
}
