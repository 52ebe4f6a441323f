#pragma once
#include "comm/MessageSequence.h"

class ZRN_Camera;

// The base of the NTCIP sequences: the camera operations that take more than one NTCIP request,
// or none (model get 16, defaults get 17, position list 112). Each is a step machine (RunStep)
// running one child at a time: NTCIP codec messages made through the message factory, which
// picks the UDP or the HDLC codec by the camera's link protocol.
class ZRN_MessageSequenceNtcip : public ZRN_MessageSequence {
public:
    ~ZRN_MessageSequenceNtcip() override;

    // The sequence of an operation id; 200 for any other id.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

protected:
    ZRN_MessageSequenceNtcip();

    // The camera object of the sequence (null when the context is no camera object).
    ZRN_Camera* GetCameraObject() const;
};
