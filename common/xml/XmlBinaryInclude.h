#pragma once
#include <string>
#include "core/Status.h"

class ZRN_Token;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// The XOP include element that stands in a SOAP message for data carried outside the XML; "href"
// points to the data. The element's name comes from the table of the record that holds it.
class ZRN_XmlBinaryInclude {
public:
    ZRN_XmlBinaryInclude();
    virtual ~ZRN_XmlBinaryInclude();

    // The token of the containing record has just read the include element's start or
    // empty-element tag: takes "href" and consumes the element's content up to its end tag.
    virtual ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token& token);
    // The token of the containing record is prepared with the include element: sets "href" and
    // writes the element complete.
    virtual ZRN_Status Write(ZRN_XmlWriter& writer, ZRN_Token& token);

    const std::wstring& GetHref() const { return m_href; }
    void SetHref(const std::wstring& href) { m_href = href; }

private:
    std::wstring m_href;
};
