#pragma once
#include "core/Status.h"
#include "onvif/Record.h"
#include "onvif/RecordPtr.h"
#include "xml/XsQName.h"

// The Detail of a SOAP fault. A written detail holds one record, written as the element that the
// content name names; a read detail keeps nothing (its content is skipped).
class ZRN_SoapFaultDetail : public ZRN_Record {
public:
    ZRN_SoapFaultDetail();
    ~ZRN_SoapFaultDetail() override;

    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token& parent) override;
    ZRN_Status Write(ZRN_XmlWriter& writer, ZRN_Token& element) override;
    void Clear();

    ZRN_RecordPtr<ZRN_Record> m_content;  // null: none
    ZRN_XsQName m_contentName;             // the namespace and local name of the content's element
};
