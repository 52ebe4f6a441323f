#pragma once
#include <atomic>
#include <cstdint>
#include "core/Status.h"

// The live state of one motion axis (0 pan, 1 tilt, 2 zoom, 3 focus, 4 iris, 5 shutter, 6 gain):
// the pending command (mode 0 means none), its write state, the position as read with its read
// state, and for the zoom axis the normalised zoom speed (1..0xFFFF) with its write state.
// Pan and tilt positions are hundredths of a degree, the zoom position a magnification x100.
struct ZRN_CameraAxisState {
    ZRN_CameraAxisState() = default;
    ZRN_CameraAxisState(const ZRN_CameraAxisState&) = delete;
    ZRN_CameraAxisState& operator=(const ZRN_CameraAxisState&) = delete;

    std::atomic<int32_t> m_mode{0};
    std::atomic<int32_t> m_speed{0};
    std::atomic<int32_t> m_position{0};
    std::atomic<ZRN_Status> m_writeState{ZRN_STATUS_OK};
    std::atomic<int32_t> m_readPosition{0};
    std::atomic<ZRN_Status> m_readState{ZRN_STATUS_OK};
    // Whether a read has given the position since the camera's states were last reset (pan, tilt
    // and zoom): until then the read position is no position of the camera.
    std::atomic<bool> m_positionRead{false};
    // The read state that kept the axis's move in a position list from going out (310 or 312: its
    // position was not read from the camera); 0 when it went out. The protocol's list sets it; the
    // camera takes it when the list ends, and the refused move is then no longer pending.
    std::atomic<ZRN_Status> m_moveRefused{ZRN_STATUS_OK};
    // The read state the axis had when a continuous move put its read in progress: where it
    // returns once the move ends without this axis having moved (no answer read it meanwhile).
    std::atomic<ZRN_Status> m_readStateBeforeMove{ZRN_STATUS_OK};
    std::atomic<int32_t> m_speedSetting{32768};
    std::atomic<ZRN_Status> m_speedWriteState{ZRN_STATUS_OK};
};
