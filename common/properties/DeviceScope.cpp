/*
 * Builds a scope from its type and URL text, unchecked here.
 */
#include "properties/DeviceScope.h"

ZRN_DeviceScope::ZRN_DeviceScope(int32_t type, const std::wstring& text) : m_type(type), m_url(text) {}

ZRN_DeviceScope::~ZRN_DeviceScope() = default;
