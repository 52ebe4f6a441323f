/*
 * Holds the link records of a learn as a vector of copies, in order, next to two flags that it
 * only stores.
 */
#include "cameras/LearnDeviceList.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_LearnDeviceList::ZRN_LearnDeviceList() = default;
ZRN_LearnDeviceList::ZRN_LearnDeviceList(const ZRN_LearnDeviceList& other) = default;
ZRN_LearnDeviceList& ZRN_LearnDeviceList::operator=(const ZRN_LearnDeviceList& other) = default;
ZRN_LearnDeviceList::~ZRN_LearnDeviceList() = default;

ZRN_Status ZRN_LearnDeviceList::AddDevice(const ZRN_LearnDevice& device) {
    m_devices.push_back(device);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LearnDeviceList::GetDevice(int32_t index, ZRN_LearnDevice& device) const {
    if (index < 0 || index >= GetCount()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    device = m_devices[static_cast<size_t>(index)];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LearnDeviceList::RemoveDevice(int32_t index) {
    // GetCount() is signed, so a negative index is caught here before begin() + index could step
    // outside the vector. With three records 0 to 2 pass and 3 is refused; an empty list refuses
    // every index.
    if (index < 0 || index >= GetCount()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_devices.erase(m_devices.begin() + index);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LearnDeviceList::SetTimeout(int32_t ms) {
    for (ZRN_LearnDevice& device : m_devices) device.SetTimeout(ms);
    return ZRN_STATUS_OK;
}

void ZRN_LearnDeviceList::Clear() {
    m_devices.clear();
    // clear() alone keeps the capacity, so the vector is also asked to give its memory back.
    m_devices.shrink_to_fit();
}

ZRN_Status ZRN_LearnDeviceList::SetBroadcast(uint8_t flag) {
    m_broadcast = flag;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LearnDeviceList::SetRecover(uint8_t flag) {
    m_recover = flag;
    return ZRN_STATUS_OK;
}
