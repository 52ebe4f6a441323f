#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 210 on a Cohu link: the camera restarts ("rs"); with the wait flag, model gets
// follow until the camera answers again, for at most RETURN_WAIT_MS. Argument: the wait flag.
// No result.
class ZRN_MessageSequenceCohuReset : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuReset();
    ~ZRN_MessageSequenceCohuReset() override;

    ZRN_Status RunStep() override;

private:
    uint32_t m_wait = 0;
};
