#include "camera/IDeviceProperties.h"
#include <atomic>
#include <new>
#include "camera/DevicePropertiesPlain.h"
#include "comm/Address.h"

namespace {
std::atomic<ZRN_IDeviceProperties::Factory> g_factory{nullptr};
}  // namespace

ZRN_IDeviceProperties* ZRN_IDeviceProperties::Create() {
    Factory factory = g_factory.load();
    if (factory) return factory();
    return new (std::nothrow) ZRN_DevicePropertiesPlain();
}

void ZRN_IDeviceProperties::SetFactory(Factory factory) { g_factory.store(factory); }

// ----- The NTCIP device side's reads: without a stored value, empty addresses.
ZRN_Address ZRN_IDeviceProperties::GetNetmask() { return ZRN_Address(); }
ZRN_Address ZRN_IDeviceProperties::GetGateway() { return ZRN_Address(); }
