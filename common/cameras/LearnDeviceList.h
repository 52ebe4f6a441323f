#pragma once
#include <cstdint>
#include <vector>
#include "cameras/LearnDevice.h"
#include "core/Status.h"

// The link records of one learn or connect, in the order they are tried, with the options of
// the Find Devices dialog that shaped them: broadcast, and recover (the learn stops after the
// first link that found devices).
class ZRN_LearnDeviceList {
public:
    ZRN_LearnDeviceList();
    ZRN_LearnDeviceList(const ZRN_LearnDeviceList& other);
    ZRN_LearnDeviceList& operator=(const ZRN_LearnDeviceList& other);
    ~ZRN_LearnDeviceList();

    // Appends a copy.
    ZRN_Status AddDevice(const ZRN_LearnDevice& device);
    // Copies the record at the index; a negative index or one past the end is 200 and leaves
    // the out record as it was.
    ZRN_Status GetDevice(int32_t index, ZRN_LearnDevice& device) const;
    // Removes the record at the index (the later ones move up); a bad index is 200.
    ZRN_Status RemoveDevice(int32_t index);
    // Sets the extra time of every record.
    ZRN_Status SetTimeout(int32_t ms);
    // Removes every record and frees the storage; the flags stay.
    void Clear();
    int32_t GetCount() const { return static_cast<int32_t>(m_devices.size()); }

    ZRN_Status SetBroadcast(uint8_t flag);
    uint8_t GetBroadcast() const { return m_broadcast; }
    ZRN_Status SetRecover(uint8_t flag);
    uint8_t GetRecover() const { return m_recover; }

private:
    std::vector<ZRN_LearnDevice> m_devices;
    uint8_t m_broadcast = 0;
    uint8_t m_recover = 0;
};
