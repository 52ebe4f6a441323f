#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 207 on a Cohu link: the protocol that the camera speaks. After a change to Pelco-D
// the link follows: the Pelco-D remote reset, then Pelco-D model gets until the camera answers,
// for at most RETURN_WAIT_MS. Argument: 3 Pelco-D, 6 Cohu, 11 Pelco-P. No result.
class ZRN_MessageSequenceCohuCommProtocolSet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuCommProtocolSet();
    ~ZRN_MessageSequenceCohuCommProtocolSet() override;

    ZRN_Status RunStep() override;
};
