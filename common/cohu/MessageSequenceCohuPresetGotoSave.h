#pragma once
#include <climits>
#include "cohu/MessageSequenceCohu.h"

// Operations 129 (goto) and 128 (save) on a Cohu link: the preset command, then address polls
// until the camera answers again (at most 10000 ms), then zoom polls until the zoom has stopped
// changing (at most 10000 ms, logged only when it runs out). Argument: the preset index 0 to 63.
// No result.
class ZRN_MessageSequenceCohuPresetGotoSave : public ZRN_MessageSequenceCohu {
public:
    static constexpr uint32_t ADDRESS_POLL_TIMEOUT_MS = 1000;
    static constexpr uint32_t ARRIVAL_WAIT_MS = 10000;
    static constexpr uint32_t ZOOM_SETTLE_MS = 10000;
    static constexpr uint32_t POLL_PAUSE_MS = 500;

    ZRN_MessageSequenceCohuPresetGotoSave();
    ~ZRN_MessageSequenceCohuPresetGotoSave() override;

    ZRN_Status RunStep() override;

private:
    int32_t m_addressPolls = 0;
    int32_t m_zoomTimeouts = 0;
    int32_t m_lastZoom = INT_MIN;
};
