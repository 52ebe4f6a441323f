// An HTTP request as a client might send it, arriving in pieces (the first byte gives their
// size): parsed until complete, then answered with the status the parse left.
#include <algorithm>
#include "http/MessageHttp.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(HttpRequestFuzz) {
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % ZRN_MessagePhysical::BUFFER_SIZE;
    ZRN_MessageHttp request;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        request.SetRawBuffer(data + at, static_cast<uint32_t>(n));
        request.ParseRawReadBufferForARequest();
        if (request.IsComplete()) break;
    }
    ZRN_MessageHttp answer;
    answer.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_RESPONSE);
    answer.SetVersion(request.GetVersion());
    answer.SetStatusCode(request.GetStatusCode());
    answer.GenerateRawSendBuffer();
    // The request itself written out again.
    request.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST);
    for (int i = 0; i < 4096; ++i) {
        if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK || request.IsComplete()) break;
    }
    return 0;
}
