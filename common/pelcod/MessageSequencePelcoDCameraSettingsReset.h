#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 246 on a Pelco-D link: the camera's settings back to its factory defaults. A camera
// may come back on Pelco-D or on Cohu, so the model gets that wait for it alternate between the
// two protocols, 500 ms apart, for at most RETURN_WAIT_MS; a camera that never answers leaves the
// link on the protocol it had. Argument: reset type, only 0. No result.
class ZRN_MessageSequencePelcoDCameraSettingsReset : public ZRN_MessageSequencePelcoD {
public:
    static constexpr uint32_t RETRY_PAUSE_MS = 500;

    ZRN_MessageSequencePelcoDCameraSettingsReset();
    ~ZRN_MessageSequencePelcoDCameraSettingsReset() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_savedProtocol = -1;
    int32_t m_trialProtocol = -1;
};
