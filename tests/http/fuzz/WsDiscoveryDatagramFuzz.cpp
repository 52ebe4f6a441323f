// A WS-Discovery datagram over arbitrary bytes: read into the codec's document, and built again
// when it reads.
#include "http/MessageWsDiscovery.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(WsDiscoveryDatagramFuzz) {
    if (size > ZRN_MessagePhysical::BUFFER_SIZE) return 0;
    ZRN_MessageWsDiscovery message;
    if (message.SetRawBuffer(data, static_cast<uint32_t>(size)) != ZRN_STATUS_OK) return 0;
    if (message.ParseRawReadBufferForARequest() != ZRN_STATUS_OK) return 0;
    message.GenerateRawSendBuffer();
    return 0;
}
