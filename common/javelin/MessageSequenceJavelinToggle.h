#pragma once
#include <cstdint>
#include "javelin/MessageSequenceJavelin.h"

// The shared steps of the Javelin sequences that set a state the protocol can only toggle:
// the camera's status is read first, and the toggle goes out only when the state is not the
// wanted one, followed by a wait of TOGGLE_WAIT_MS while the camera switches. A status reply
// without three results ends the sequence with 301; the toggle's own outcome is not examined.
class ZRN_MessageSequenceJavelinToggle : public ZRN_MessageSequenceJavelin {
public:
    static constexpr uint32_t TOGGLE_WAIT_MS = 2000;

    ~ZRN_MessageSequenceJavelinToggle() override;

    ZRN_Status RunStep() override;

    // What tells one toggled state from another.
    struct Description {
        uint32_t resultIndex;      // of the status reply
        uint32_t toggleData;       // data byte of the toggle command
        const wchar_t* label;      // of the toggle
        const wchar_t* stepText;   // "%d" takes the step
        const wchar_t* successText;
        const wchar_t* ignoreOn;   // the state is already the wanted one
        const wchar_t* ignoreOff;
        bool power;                // states in the camera's numbering (1 on, 2 off; 3 power cycle)
    };

protected:
    explicit ZRN_MessageSequenceJavelinToggle(const Description& description);

    // The camera's state and the state asked for: on/off (1/0), or the camera power numbering.
    int32_t m_current = 0;
    int32_t m_wanted = 0;

private:
    const Description& m_description;
};
