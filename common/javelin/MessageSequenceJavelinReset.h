#pragma once
#include "javelin/MessageSequenceJavelin.h"

// Operation 210 on a Javelin link: the camera's reset. With the wait flag (argument 0 not 0)
// the model is asked until the camera answers again, for at most RETURN_WAIT_MS. No result.
class ZRN_MessageSequenceJavelinReset : public ZRN_MessageSequenceJavelin {
public:
    ZRN_MessageSequenceJavelinReset();
    ~ZRN_MessageSequenceJavelinReset() override;

    ZRN_Status RunStep() override;
};
