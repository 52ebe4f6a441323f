#pragma once
#include <string>

// Namespace URIs the system's documents use. Token table rows point to these constants, and the
// reader and writer compare and emit their text.
extern const std::wstring ZRN_NAMESPACE_XML;  // bound to the reserved prefix "xml"
extern const std::wstring ZRN_NAMESPACE_XOP;
extern const std::wstring ZRN_NAMESPACE_XMLMIME;
extern const std::wstring ZRN_NAMESPACE_SOAP12;
extern const std::wstring ZRN_NAMESPACE_WSA200408;
extern const std::wstring ZRN_NAMESPACE_WSA200508;
extern const std::wstring ZRN_NAMESPACE_WSD;
extern const std::wstring ZRN_NAMESPACE_WSSE;
extern const std::wstring ZRN_NAMESPACE_WSU;
extern const std::wstring ZRN_NAMESPACE_WSNB2;
extern const std::wstring ZRN_NAMESPACE_ONVIF_EVENTS;
extern const std::wstring ZRN_NAMESPACE_ONVIF_SCHEMA;
extern const std::wstring ZRN_NAMESPACE_ONVIF_DEVICE;
extern const std::wstring ZRN_NAMESPACE_ONVIF_MEDIA;
extern const std::wstring ZRN_NAMESPACE_ONVIF_PTZ;
// The PTZ service namespace of older devices: accepted on reading, never written.
extern const std::wstring ZRN_NAMESPACE_ONVIF_PTZ_VER10;
// Bound to the reserved prefix "xmlns" (namespace declarations themselves).
extern const std::wstring ZRN_NAMESPACE_XMLNS;

// The constant above that holds this URI, or null. Names resolved to a constant can be compared
// with a row's namespace by address before their text is compared.
const std::wstring* ZRN_FindNamespaceConstant(const std::wstring& uri);
// Whether the address is that of one of the constants above (whose text never changes).
bool ZRN_IsNamespaceConstant(const std::wstring* uri);
