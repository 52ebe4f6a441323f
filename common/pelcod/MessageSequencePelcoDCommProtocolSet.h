#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 207 on a Pelco-D link: switches the camera (and the link with it) to Pelco-D, Cohu
// or Pelco-P by writing its configuration byte, then asks model get on the new protocol until
// the camera answers, for at most RETURN_WAIT_MS after the first that went unanswered.
// Argument: protocol 3, 6 or 11. No result.
class ZRN_MessageSequencePelcoDCommProtocolSet : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDCommProtocolSet();
    ~ZRN_MessageSequencePelcoDCommProtocolSet() override;

    ZRN_Status RunStep() override;
};
