/*
 * Turns a fault's XML into the record, the record back into XML, and the record into one line for
 * a log. Read loops over the children and hands each to the member that holds it; Write emits the
 * same children in a fixed order, and both go by the identifiers of one token table. The first
 * failing status ends either walk. Read adds to what the record already holds, so a record used a
 * second time needs Clear first.
 */
#include "http/SoapFault.h"
#include "core/LogSite.h"
#include "http/SoapTypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

ZRN_SoapFault::ZRN_SoapFault() = default;
ZRN_SoapFault::~ZRN_SoapFault() = default;

namespace {

// These are the identifiers ZRN_TokenSoapFault gives for the child names: Read switches on them
// and Write picks names by them, so they must agree with that token's table.
enum : int32_t { kCode = 0, kReason = 1, kNode = 2, kRole = 3, kDetail = 4 };

// A text of the peer in a log line: cut where it would fill the line.
std::wstring Shown(const std::wstring& text) {
    // A text of exactly 256 characters passes whole; one of 257 becomes its first 256 and three
    // dots, 259 in all.
    if (text.size() <= ZRN_SoapFault::MAX_DESCRIBED_TEXT) return text;
    return text.substr(0, ZRN_SoapFault::MAX_DESCRIBED_TEXT) + L"...";
}

}  // namespace

void ZRN_SoapFault::Clear() {
    m_code.m_Value = -1;
    m_code.m_Subcode.reset();
    m_reason.m_Text.Clear();
    m_node.clear();
    m_role.clear();
    m_detail.Clear();
}

ZRN_Status ZRN_SoapFault::Read(ZRN_XmlReader& reader, ZRN_Token& parent) {
    // An empty tag has no end tag to wait for; entering the loop would consume the elements that
    // follow the fault.
    if (parent.IsEmptyElement()) return ZRN_STATUS_OK;
    ZRN_TokenSoapFault token;
    for (;;) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            // Each child is read up to its own end tag, so an end tag met at this level has to be
            // the parent's; another one means broken nesting.
            if (token.IsEndOf(parent)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        switch (token.GetIdentifier()) {
            case kCode:
                status = m_code.Read(reader, token);
                break;
            case kReason:
                status = m_reason.Read(reader, token);
                break;
            // The value is taken before ReadEndIfNotEmpty moves the same token on to the end tag.
            // A repeated Node or Role replaces the earlier one.
            case kNode:
            case kRole:
                (token.GetIdentifier() == kNode ? m_node : m_role) = token.GetElement().GetValue();
                status = token.ReadEndIfNotEmpty(reader);
                break;
            case kDetail:
                status = m_detail.Read(reader, token);
                break;
            default:
                ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - a fault holds no element '%S'", token.GetElement().GetName().c_str());
                status = ZRN_STATUS_FILE_INVALID_FORMAT;
                break;
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

ZRN_Status ZRN_SoapFault::Write(ZRN_XmlWriter& writer, ZRN_Token& element) {
    ZRN_TokenSoapFault token;
    token.SetWriter(&writer);
    ZRN_Status status = element.WriteStart(writer);
    // Each step runs only while the status is OK, so the first failure switches off the rest, the
    // closing tag included, and is the status returned.
    if (status == ZRN_STATUS_OK) status = m_code.Write(writer, token.SetIdentifier(kCode));
    if (status == ZRN_STATUS_OK && !m_reason.m_Text.empty())
        status = m_reason.Write(writer, token.SetIdentifier(kReason));
    if (status == ZRN_STATUS_OK && !m_node.empty()) status = token.SetValue(kNode, m_node).Write(writer);
    if (status == ZRN_STATUS_OK && !m_role.empty()) status = token.SetValue(kRole, m_role).Write(writer);
    if (status == ZRN_STATUS_OK && m_detail.m_content) status = m_detail.Write(writer, token.SetIdentifier(kDetail));
    if (status == ZRN_STATUS_OK) status = element.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

std::wstring ZRN_SoapFault::Describe() const {
    std::wstring text = L"code ";
    const TokenTableEntry* row = ZRN_SoapFaultcodeEnum;
    while (row->m_name && row->m_id != m_code.m_Value) ++row;
    text += row->m_name ? row->m_name : L"???";
    // Follows the chain from the outermost subcode to the innermost, so the line reads from
    // general to specific.
    for (const ZRN_SoapFaultSubcode* sub = m_code.m_Subcode.get(); sub; sub = sub->m_Subcode.get()) {
        text += L", subcode ";
        if (sub->m_Value.HasNamespace()) text += L"{" + sub->m_Value.GetNamespace() + L"}";
        text += sub->m_Value.GetLocalName();
    }
    for (const ZRN_SoapReasonText* reason : m_reason.m_Text) {
        text += L", reason \"" + Shown(reason->m_Text) + L"\"";
    }
    if (!m_node.empty()) text += L", node " + Shown(m_node);
    if (!m_role.empty()) text += L", role " + Shown(m_role);
    return text;
}
