#pragma once
#include "core/Status.h"

class ZRN_Message;

// The feed behind a device-side link, as the link sees it: the one that writes the answers to the
// requests the link holds. The link calls it under its own lock, on whatever thread ends a
// request, and never once the feed has been detached (ZRN_DeviceSideLink::DetachFeed).
class ZRN_DeviceSideLinkCallback {
public:
    virtual ~ZRN_DeviceSideLinkCallback() = default;
    // A request finished: the feed takes it over and writes its answer.
    virtual ZRN_Status OnRequestDone(ZRN_Message* request) = 0;
};
