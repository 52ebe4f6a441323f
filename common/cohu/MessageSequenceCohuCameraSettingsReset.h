#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 246 on a Cohu link: the camera's settings back to its factory defaults. The camera
// may come back speaking Cohu or Pelco-D: the model gets that wait for it alternate between the
// two protocols, 500 ms apart, for at most RETURN_WAIT_MS; a camera that never answers leaves the
// link on the protocol it had. Argument: the reset type, only 0. No result.
class ZRN_MessageSequenceCohuCameraSettingsReset : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuCameraSettingsReset();
    ~ZRN_MessageSequenceCohuCameraSettingsReset() override;

    ZRN_Status RunStep() override;

    static constexpr uint32_t RETRY_PAUSE_MS = 500;

private:
    int32_t m_savedProtocol = -1;
    int32_t m_probeProtocol = -1;
};
