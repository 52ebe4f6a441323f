/*
 * Carries the "href" of an include element between a record and the XML stream: the caller's token
 * supplies the tag, and when reading a second token steps over any content until the end tag that
 * matches the caller's.
 */
#include "xml/XmlBinaryInclude.h"
#include "core/LogSite.h"
#include "xml/Token.h"
#include "xml/TokenXmlBinaryInclude.h"

ZRN_SOURCE_FILE();

ZRN_XmlBinaryInclude::ZRN_XmlBinaryInclude() = default;
ZRN_XmlBinaryInclude::~ZRN_XmlBinaryInclude() = default;

ZRN_Status ZRN_XmlBinaryInclude::Read(ZRN_XmlReader& reader, ZRN_Token& token) {
    ZRN_TokenXmlBinaryInclude own;
    token.GetAttribute(own.GetName(0), nullptr, m_href);
    // An empty-element tag has no end tag to come; the loop would consume the nodes after the
    // include.
    if (token.IsEmptyElement()) return ZRN_STATUS_OK;
    for (;;) {
        ZRN_Status status = own.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (own.IsEndOf(token)) return ZRN_STATUS_OK;
        status = own.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

ZRN_Status ZRN_XmlBinaryInclude::Write(ZRN_XmlWriter& writer, ZRN_Token& token) {
    ZRN_Status status = token.SetAttribute(L"href", nullptr, m_href);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
