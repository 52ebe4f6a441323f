#include "camera/IDeviceProperties.h"
#include <atomic>
#include <new>
#include "camera/DevicePropertiesPlain.h"

namespace {
std::atomic<ZRN_IDeviceProperties::Factory> g_factory{nullptr};
}  // namespace

ZRN_IDeviceProperties* ZRN_IDeviceProperties::Create() {
    Factory factory = g_factory.load();
    if (factory) return factory();
    return new (std::nothrow) ZRN_DevicePropertiesPlain();
}

void ZRN_IDeviceProperties::SetFactory(Factory factory) { g_factory.store(factory); }
