/*
 * Makes device property objects through a replaceable process-wide factory and gives the base
 * class's own answers: empty addresses for the network reads, a logged ZRN_STATUS_INVALID_CALL for
 * XML and boot texts.
 */
#include "camera/IDeviceProperties.h"
#include <atomic>
#include <new>
#include "camera/DevicePropertiesPlain.h"
#include "comm/Address.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
std::atomic<ZRN_IDeviceProperties::Factory> g_factory{nullptr};
}  // namespace

ZRN_IDeviceProperties* ZRN_IDeviceProperties::Create() {
    // Loaded once, so the pointer tested is the one called even if SetFactory swaps it in between.
    Factory factory = g_factory.load();
    // A null from the factory goes to the caller as it is; the plain properties stand in only when
    // no factory is installed.
    if (factory) return factory();
    return new (std::nothrow) ZRN_DevicePropertiesPlain();
}

void ZRN_IDeviceProperties::SetFactory(Factory factory) { g_factory.store(factory); }

// ----- The NTCIP device side's reads: without a stored value, empty addresses.
ZRN_Address ZRN_IDeviceProperties::GetNetmask() { return ZRN_Address(); }
ZRN_Address ZRN_IDeviceProperties::GetGateway() { return ZRN_Address(); }

// ----- The camera's XML: the plain properties have no element to read or write.
ZRN_Status ZRN_IDeviceProperties::ReadXmlElement(ZRN_XmlReader&, ZRN_Token*) {
    // The reader is not touched, so it stays at the same element.
    ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The device properties hold no configuration record to read");
    return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
}

ZRN_Status ZRN_IDeviceProperties::WriteXmlElement(ZRN_XmlWriter&, bool) {
    ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The device properties hold no configuration record to write");
    return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
}

ZRN_Status ZRN_IDeviceProperties::SetBootTexts(const std::wstring&, const std::wstring (&)[4]) {
    ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The device properties hold no boot settings");
    return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
}
