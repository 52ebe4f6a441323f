#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 144 on a Pelco-D link: stores a tour of up to 32 steps as a recorded pattern: stop
// any pattern, start recording, go from preset to preset and wait at each (for its dwell, or on
// a responding camera until the pan position has settled), stop recording.
// Arguments: the pattern number, then preset index and dwell of each step. No result.
class ZRN_MessageSequencePelcoDTourSet : public ZRN_MessageSequencePelcoD {
public:
    static constexpr int32_t MAX_STEPS = 32;
    static constexpr uint32_t ARRIVAL_WAIT_MS = 5000;
    static constexpr uint32_t DWELL_WAIT_MS = 1000;
    static constexpr uint32_t READING_INTERVAL_MS = 1000;
    static constexpr uint32_t MAX_READINGS = 10;
    static constexpr uint32_t SETTLED_READINGS = 5;

    ZRN_MessageSequencePelcoDTourSet();
    ~ZRN_MessageSequencePelcoDTourSet() override;

    ZRN_Status RunStep() override;

private:
    struct Step {
        int32_t m_preset;
        int32_t m_dwell;
    };
    Step m_steps[MAX_STEPS] = {};
    uint32_t m_pattern = 0;
    uint32_t m_stepCount = 0;
    uint32_t m_current = 0;
    uint32_t m_lastReading = 0;
    uint32_t m_equalReadings = 0;
    uint32_t m_readings = 0;
};
