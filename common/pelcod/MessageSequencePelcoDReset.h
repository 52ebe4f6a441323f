#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 210 on a Pelco-D link: the remote reset, then (with the wait flag) model gets until
// the camera answers again, for at most RETURN_WAIT_MS after the first that went unanswered.
// Argument: wait flag (non-zero waits). No result.
class ZRN_MessageSequencePelcoDReset : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDReset();
    ~ZRN_MessageSequencePelcoDReset() override;

    ZRN_Status RunStep() override;
};
