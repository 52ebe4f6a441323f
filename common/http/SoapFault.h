#pragma once
#include <string>
#include "core/Status.h"
#include "http/SoapFaultDetail.h"
#include "http/SoapTypes.h"
#include "onvif/Record.h"

// A SOAP 1.2 fault: its code with the chain of subcodes, its reason texts, the node and role
// (URIs) of the one that failed, and its detail.
//   Read: Code, Reason, Node, Role and Detail in any order (Reason texts are appended, a Detail's
//   content is skipped); any other child gives 602; an empty Fault tag changes nothing.
//   Write: Code always (an unset value as "???"), Reason only when it holds a text, Node and Role
//   only when set, Detail only when it holds content.
class ZRN_SoapFault : public ZRN_Record {
public:
    ZRN_SoapFault();
    ~ZRN_SoapFault() override;

    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token& parent) override;
    ZRN_Status Write(ZRN_XmlWriter& writer, ZRN_Token& element) override;
    // Code value -1, no subcode, no reason texts, no node or role, no detail content.
    void Clear();

    // One line for a log: the code's text, the subcodes as {namespace}name, the reason texts, the
    // node and the role; each text of the peer at most MAX_DESCRIBED_TEXT characters.
    std::wstring Describe() const;
    static constexpr size_t MAX_DESCRIBED_TEXT = 256;

    ZRN_SoapFaultCode m_code;
    ZRN_SoapFaultReason m_reason;
    std::wstring m_node;  // empty: none
    std::wstring m_role;  // empty: none
    ZRN_SoapFaultDetail m_detail;
};
