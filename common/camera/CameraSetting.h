#pragma once
#include <atomic>
#include <cstdint>
#include "core/Status.h"

// One camera setting: the value to write with its write state and the value as read with its
// read state. Read states are 0 or 310 to 313, write states 0 or 315 to 317, or the failure of
// the last message for the setting. Every field is read without the camera's lock by getters on
// other threads, so each is atomic; changes that span fields are made under the camera's lock.
struct ZRN_CameraSetting {
    ZRN_CameraSetting() = default;
    ZRN_CameraSetting(int32_t writeValue, ZRN_Status writeState, int32_t readValue, ZRN_Status readState)
        : m_writeValue(writeValue), m_writeState(writeState), m_readValue(readValue), m_readState(readState) {}
    ZRN_CameraSetting(const ZRN_CameraSetting&) = delete;
    ZRN_CameraSetting& operator=(const ZRN_CameraSetting&) = delete;

    // Both values, the write state 0 and the read state given.
    void Reset(int32_t value, ZRN_Status readState) {
        m_writeValue = value;
        m_writeState = ZRN_STATUS_OK;
        m_readValue = value;
        m_readState = readState;
    }

    std::atomic<int32_t> m_writeValue{-1};
    std::atomic<ZRN_Status> m_writeState{ZRN_STATUS_OK};
    std::atomic<int32_t> m_readValue{-1};
    std::atomic<ZRN_Status> m_readState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
};
