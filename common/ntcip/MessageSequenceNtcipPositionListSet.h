#pragma once
#include <cstdint>
#include <string>
#include "ntcip/MessageSequenceNtcip.h"

// Moves the camera by a position list: the arguments in groups of four (axis 0 to 6, mode 0 to
// 5, speed, position; a later group for an axis wins) become one SetRequest of the position
// objects of pan, tilt, zoom, focus and iris, each a 4-byte octet string: mode code, speed
// (-127 to 127), position high byte, low byte.
class ZRN_MessageSequenceNtcipPositionListSet : public ZRN_MessageSequenceNtcip {
public:
    static constexpr int32_t AXIS_COUNT = 7;

    ZRN_MessageSequenceNtcipPositionListSet();
    ~ZRN_MessageSequenceNtcipPositionListSet() override;

    ZRN_Status RunStep() override;

    // The octet string of one axis entry (false for mode 0 and modes above 5: no binding).
    static bool EncodePosition(int32_t mode, int32_t speed, int32_t position, std::string& bytes);

private:
    struct Entry {
        int32_t m_mode = 0;
        int32_t m_speed = 0;
        int32_t m_position = 0;
    };
    ZRN_Status ReadEntries();
    ZRN_Status CreateSetRequest(ZRN_Message*& child);

    Entry m_entries[AXIS_COUNT];
};
