#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 221 on the HD x20 camera (argument: the video output format): writes the format's
// register value to 1701 and restarts the camera (message 210) so that the format takes effect.
// A format the model cannot convert ends the sequence with the conversion's status before any
// request.
class ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet();
    ~ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet() override;

    ZRN_Status RunStep() override;
};
