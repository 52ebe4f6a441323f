#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 66 (argument: magnification x100). The optics have no go-to register: the sequence
// narrows the camera's zoom limit on the side it moves to (F71C wide, F71E tele) to the target
// position, presses the zoom key, polls the lens state (F751 bit 5) until the lens stops,
// releases the key and restores the limit. A target beyond the optical maximum uses the
// continuous digital zoom instead: zooming out lowers its maximum (FDF0) step by step, zooming
// in sets the maximum to the target, presses the tele key until the digital magnification
// (FC91) is near the target, releases it and restores the maximum of 12 times.
//
// Every end after a key press or a temporary limit (a failure, a time-out of a poll, an abort)
// first releases the key and writes the limit back; a failure of these writes is only logged,
// and the sequence ends with its first failure.
class ZRN_MessageSequenceHitachi454RZoom : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RZoom();
    ~ZRN_MessageSequenceHitachi454RZoom() override;

    ZRN_Status RunStep() override;

    uint32_t m_target = 0;            // T
    uint32_t m_opticalMaximum = 0;    // O
    uint32_t m_overallMaximum = 0;    // M
    uint32_t m_opticalTarget = 0;     // OT
    uint32_t m_digitalTarget = 100;   // DT
    uint32_t m_position = 0;          // the optical position read
    int32_t m_magnification = 0;      // CM
    int32_t m_targetPosition = 0;     // TP
    int32_t m_pollCount = 0;
    uint32_t m_digital = 100;         // DC

private:
    // The first failure: the clean-up runs, then the sequence ends with the status.
    ZRN_Status EndWith(const ZRN_LogSite& site, ZRN_Status status);
    // The next request of the zoom (an abort ends it through the clean-up).
    ZRN_Status Next(const ZRN_LogSite& site, ZRN_Status created, ZRN_Message* child);
    // One request of the clean-up: it goes out even when the sequence was aborted.
    ZRN_Status NextCleanUp(ZRN_Message* child);
    // Adopts and starts a request whatever the abort state (StepDone would drop it).
    ZRN_Status StartHeld(ZRN_Message* child);
    ZRN_Status RunCleanUp();

    bool m_keyPressed = false;
    uint32_t m_limitRegister = 0;  // the register of a temporary limit (0 none)
    uint32_t m_limitRestore = 0;   // its value to restore
    bool m_cleaningUp = false;
    ZRN_Status m_failure = ZRN_STATUS_OK;
};
