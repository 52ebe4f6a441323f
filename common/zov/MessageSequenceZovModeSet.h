#pragma once
#include <cstdint>
#include "core/TickTimer.h"
#include "zov/MessageSequenceZov.h"

// Switches the camera's run mode (message 0x2001). Arguments: 0 the wanted mode (1 boot loader,
// 3 normal operation), 1 force (non-zero: reboot into the mode even when the camera is in it).
// The camera is told to reboot into the mode, then polled until its boot id changes; a camera
// that came up in mode 1 gets its fallback reboot into mode 3 set five minutes ahead. Ends with
// 109 when the camera comes back in another mode, 105 when it does not reboot in time, 203 when
// it does not answer in time, 107 on the user's abort.
class ZRN_MessageSequenceZovModeSet : public ZRN_MessageSequenceZov {
public:
    static constexpr uint32_t MODE1_POLL_MS = 250;
    static constexpr uint32_t MODE1_LIMIT_MS = 60000;
    static constexpr uint32_t MODE3_POLL_MS = 500;
    static constexpr uint32_t MODE3_LIMIT_MS = 89999;

    ZRN_MessageSequenceZovModeSet();
    ~ZRN_MessageSequenceZovModeSet() override;

    ZRN_Status RunStep() override;

private:
    ZRN_Status Step(bool& more);
    ZRN_Status StartGet(std::initializer_list<uint32_t> items);
    ZRN_Status StartSet(uint32_t mode, uint32_t delayMs);
    // One poll's answer: more polls, the end, or a failure.
    ZRN_Status CheckPoll(bool& more, uint32_t modeIndex, uint32_t bootIndex, uint32_t pollMs, uint32_t limitMs,
                         bool limitInclusive, int32_t wantedBack, int32_t nextStep, int32_t pollStep, uint32_t percentStep);

    uint32_t m_wantedMode = 0;
    uint32_t m_force = 0;
    int32_t m_startMode = 0;
    int32_t m_startBootId = 0;
    int32_t m_bootId = 0;
    // Why the poll waited last: 0 not yet, 1 no answer, 2 boot id unchanged.
    int32_t m_waitKind = 0;
    ZRN_TickTimer m_waitTimer;
};
