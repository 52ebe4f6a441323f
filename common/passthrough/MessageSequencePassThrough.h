#pragma once
#include "comm/MessageSequence.h"

class ZRN_Camera;

// The sequences of a camera that the controller only relays bytes to: they talk to nobody.
class ZRN_MessageSequencePassThrough : public ZRN_MessageSequence {
public:
    // 16 the model query, 17 the defaults query; any other id 200.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

protected:
    ZRN_Camera* GetCameraObject() const;
};
