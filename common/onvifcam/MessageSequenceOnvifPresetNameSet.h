#pragma once
#include <cstdint>
#include <string>
#include "core/TickTimer.h"
#include "onvifcam/MessageSequenceOnvif.h"

// Preset name set (id 130; arguments: the preset index 0 to 63 and the new name): recalls the
// preset with GotoPreset, waits until the camera stands still (GetStatus every 250 ms until pan,
// tilt and zoom are IDLE, at most 20 s, else 203) and saves it again under the new name with
// SetPreset, both by the preset's token (ZRN_MessageOnvif::RecallToken; 200 for a preset that the
// camera does not have).
class ZRN_MessageSequenceOnvifPresetNameSet : public ZRN_MessageSequenceOnvif {
public:
    static constexpr uint32_t POLL_INTERVAL_MS = 250;
    static constexpr uint32_t STILL_WAIT_MS = 20000;

    ZRN_MessageSequenceOnvifPresetNameSet();
    ~ZRN_MessageSequenceOnvifPresetNameSet() override;

    ZRN_Status RunStep() override;

private:
    // Whether the answer to the finished GetStatus shows the camera standing still.
    ZRN_Status ReadStill(bool& still);

    uint32_t m_presetIndex = 0;
    std::wstring m_name;
    std::wstring m_token;
    ZRN_TickTimer m_stillTimer;
};
