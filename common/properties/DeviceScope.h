#pragma once
#include <cstdint>
#include <string>
#include "comm/Url.h"

// One scope of a camera's discovery scope list: a type and a URL (the record keeps type 1 only).
// What is written back is the stored text.
class ZRN_DeviceScope {
public:
    ZRN_DeviceScope(int32_t type, const std::wstring& text);
    ZRN_DeviceScope(const ZRN_DeviceScope& other) = default;
    ZRN_DeviceScope& operator=(const ZRN_DeviceScope& other) = default;
    virtual ~ZRN_DeviceScope();

    int32_t GetType() const { return m_type; }
    const ZRN_Url& GetUrl() const { return m_url; }

private:
    int32_t m_type;
    ZRN_Url m_url;
};
