#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_Transport;

// An observer of a transport's traffic. Reports run on the transport's own thread, or, for the
// write of a message queued on an idle network link, on the thread that queued it; never two at
// once, and always in the order of the traffic. An observer hands further work to other threads
// itself.
class ZRN_TransportCallback {
public:
    virtual ~ZRN_TransportCallback() = default;
    // Bytes of one write chunk.
    virtual void OnBytesSent(ZRN_Transport* transport, uint32_t count) = 0;
    // Bytes of one read.
    virtual void OnBytesReceived(ZRN_Transport* transport, uint32_t count) = 0;
    // 1 per frame written.
    virtual void OnMessageSent(ZRN_Transport* transport, uint32_t count) = 0;
    // 1 per frame handed to the parser.
    virtual void OnResponseReceived(ZRN_Transport* transport, uint32_t count) = 0;
    // A failed write, or a connection that could not be made in time.
    virtual void OnSendError(ZRN_Transport* transport, ZRN_Status status) = 0;
    // A failed read.
    virtual void OnReceiveError(ZRN_Transport* transport, ZRN_Status status) = 0;
};
