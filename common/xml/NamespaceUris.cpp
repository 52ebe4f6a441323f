/*
 * Defines the namespace URI texts and answers two questions about them through one table of their
 * addresses. The first lookup goes from text to the constant holding it, the second tells whether
 * an address belongs to a constant. A pointer returned by the first therefore passes the second.
 */
#include "xml/NamespaceUris.h"

const std::wstring ZRN_NAMESPACE_XML = L"http://www.w3.org/XML/1998/namespace";
const std::wstring ZRN_NAMESPACE_XMLNS = L"http://www.w3.org/2000/xmlns/";
const std::wstring ZRN_NAMESPACE_XOP = L"http://www.w3.org/2004/08/xop/include";
const std::wstring ZRN_NAMESPACE_XMLMIME = L"http://www.w3.org/2005/05/xmlmime";
const std::wstring ZRN_NAMESPACE_SOAP12 = L"http://www.w3.org/2003/05/soap-envelope";
const std::wstring ZRN_NAMESPACE_WSA200408 = L"http://schemas.xmlsoap.org/ws/2004/08/addressing";
const std::wstring ZRN_NAMESPACE_WSA200508 = L"http://www.w3.org/2005/08/addressing";
const std::wstring ZRN_NAMESPACE_WSD = L"http://schemas.xmlsoap.org/ws/2005/04/discovery";
const std::wstring ZRN_NAMESPACE_WSSE =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const std::wstring ZRN_NAMESPACE_WSU =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const std::wstring ZRN_NAMESPACE_WSNB2 = L"http://docs.oasis-open.org/wsn/b-2";
const std::wstring ZRN_NAMESPACE_ONVIF_EVENTS = L"http://www.onvif.org/ver10/events/wsdl";
const std::wstring ZRN_NAMESPACE_ONVIF_SCHEMA = L"http://www.onvif.org/ver10/schema";
const std::wstring ZRN_NAMESPACE_ONVIF_DEVICE = L"http://www.onvif.org/ver10/device/wsdl";
const std::wstring ZRN_NAMESPACE_ONVIF_MEDIA = L"http://www.onvif.org/ver10/media/wsdl";
// Differs from the next text only in "ver20" against "ver10", so comparing by address or by text
// treats the two as different namespaces.
const std::wstring ZRN_NAMESPACE_ONVIF_PTZ = L"http://www.onvif.org/ver20/ptz/wsdl";
const std::wstring ZRN_NAMESPACE_ONVIF_PTZ_VER10 = L"http://www.onvif.org/ver10/ptz/wsdl";

namespace {

// Holds addresses, not copies, so a hit is the constant itself. A constant missing from this table
// would be unknown to both lookups.
const std::wstring* const kConstants[] = {
    &ZRN_NAMESPACE_XML,
    &ZRN_NAMESPACE_XMLNS,
    &ZRN_NAMESPACE_XOP,
    &ZRN_NAMESPACE_XMLMIME,
    &ZRN_NAMESPACE_SOAP12,
    &ZRN_NAMESPACE_WSA200408,
    &ZRN_NAMESPACE_WSA200508,
    &ZRN_NAMESPACE_WSD,
    &ZRN_NAMESPACE_WSSE,
    &ZRN_NAMESPACE_WSU,
    &ZRN_NAMESPACE_WSNB2,
    &ZRN_NAMESPACE_ONVIF_EVENTS,
    &ZRN_NAMESPACE_ONVIF_SCHEMA,
    &ZRN_NAMESPACE_ONVIF_DEVICE,
    &ZRN_NAMESPACE_ONVIF_MEDIA,
    &ZRN_NAMESPACE_ONVIF_PTZ,
    &ZRN_NAMESPACE_ONVIF_PTZ_VER10,
};

}  // namespace

// Matches the exact text: letter case and a final slash count, and an empty URI gives null. The
// constants must already be constructed, so static initialisers elsewhere cannot rely on it.
const std::wstring* ZRN_FindNamespaceConstant(const std::wstring& uri) {
    for (const std::wstring* constant : kConstants) {
        if (*constant == uri) return constant;
    }
    return nullptr;
}

// Compares addresses without reading the text, so null gives false, and so does a separate string
// with equal content.
bool ZRN_IsNamespaceConstant(const std::wstring* uri) {
    for (const std::wstring* constant : kConstants) {
        if (constant == uri) return true;
    }
    return false;
}
