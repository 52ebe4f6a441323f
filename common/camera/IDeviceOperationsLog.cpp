/*
 * Makes operations logs through one process-wide factory pointer, atomic so that SetFactory may
 * overlap Create on another thread.
 */
#include "camera/IDeviceOperationsLog.h"
#include <atomic>

namespace {
std::atomic<ZRN_IDeviceOperationsLog::Factory> g_factory{nullptr};
}  // namespace

ZRN_IDeviceOperationsLog* ZRN_IDeviceOperationsLog::Create() {
    Factory factory = g_factory.load();
    return factory ? factory() : nullptr;
}

void ZRN_IDeviceOperationsLog::SetFactory(Factory factory) { g_factory.store(factory); }
