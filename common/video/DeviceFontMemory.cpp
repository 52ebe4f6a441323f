/*
 * A destroyed font has its device, if any, forget it.
 */
#include "video/DeviceFontMemory.h"
#include "video/VideoDeviceMemory.h"

ZRN_DeviceFontMemory::~ZRN_DeviceFontMemory() {
    if (m_device) m_device->ForgetFont(this);
}
