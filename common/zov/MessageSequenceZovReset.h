#pragma once
#include <cstdint>
#include "core/TickTimer.h"
#include "zov/MessageSequenceZov.h"

// Resets the camera (message 210): reads its boot id, sets the reset item, and polls the boot id
// once a second until it changes. Twelve answers with the old boot id end it with 105, 90 s
// without an answer with 203; the waits end at once on the user's abort (107).
class ZRN_MessageSequenceZovReset : public ZRN_MessageSequenceZov {
public:
    static constexpr uint32_t POLL_MS = 1000;
    static constexpr uint32_t NO_ANSWER_LIMIT_MS = 90000;
    static constexpr int32_t MAX_UNCHANGED = 11;

    ZRN_MessageSequenceZovReset();
    ~ZRN_MessageSequenceZovReset() override;

    ZRN_Status RunStep() override;

private:
    ZRN_Status Step(bool& more);
    ZRN_Status StartBootIdGet();

    int32_t m_bootId = 0;
    int32_t m_unchanged = 0;
    bool m_waitingForAnswer = false;
    ZRN_TickTimer m_noAnswerTimer;
};
