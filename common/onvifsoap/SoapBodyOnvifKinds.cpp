/*
 * Holds, reads and writes the messages of one ONVIF service without knowing their classes. The
 * service's factory turns a kind number into a record descriptor, Create uses that to fill the
 * kind's slot, and Read and Write then leave the content to the record itself. The slot vector and
 * m_kind are the shared state, and a kind number is directly the index of its slot.
 */
#include "onvifsoap/SoapBodyOnvifKinds.h"
#include "core/LogSite.h"
#include "onvif/Record.h"
#include "onvif/RecordDescriptor.h"
#include "onvif/RecordEngineAccess.h"
#include "onvif/RecordToken.h"
#include "xml/Token.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

// The service is kept by reference and must outlive the body. All slots start out null.
ZRN_SoapBodyOnvifKinds::ZRN_SoapBodyOnvifKinds(const Service& service)
    : m_service(service), m_messages(static_cast<size_t>(service.m_kindCount), nullptr) {}

ZRN_SoapBodyOnvifKinds::~ZRN_SoapBodyOnvifKinds() {
    for (size_t k = m_messages.size(); k-- > 0;) delete m_messages[k];
}

// Compares descriptor addresses, so it finds a message by its class without any type information
// in the slot.
ZRN_Record* ZRN_SoapBodyOnvifKinds::FindMessage(const ZRN_RecordDescriptor* descriptor) const {
    for (int32_t kind = 0; kind < m_service.m_kindCount; ++kind) {
        if (m_service.m_factory(kind) == descriptor) return m_messages[static_cast<size_t>(kind)];
    }
    return nullptr;
}

ZRN_Record* ZRN_SoapBodyOnvifKinds::GetMessage(int32_t kind) const {
    if (kind < 0 || kind >= m_service.m_kindCount) return nullptr;
    return m_messages[static_cast<size_t>(kind)];
}

const wchar_t* ZRN_SoapBodyOnvifKinds::GetKindName(int32_t kind) const {
    if (kind < 0 || kind >= m_service.m_kindCount || !m_service.m_table) return nullptr;
    // The table ends at the row whose name is null.
    for (const TokenTableEntry* row = m_service.m_table; row->m_name; ++row) {
        if (row->m_id == kind) return row->m_name;
    }
    return nullptr;
}

std::wstring* ZRN_SoapBodyOnvifKinds::FindCurrentText(const wchar_t* field) const {
    ZRN_Record* message = GetMessage(m_kind);
    if (!message) return nullptr;
    const ZRN_RecordDescriptor* descriptor = message->GetDescriptor();
    const ZRN_RecordMember* member = descriptor ? descriptor->FindField(field) : nullptr;
    // Only a string member may be viewed as std::wstring; at another kind's offset the cast would
    // misread memory.
    if (!member || member->m_kind != ZRN_RECORD_KIND_STRING) return nullptr;
    // Points into the message itself, so it is valid only until that kind is created again or the
    // body is destroyed.
    return &zrn_record::At<std::wstring>(message, member->m_offset);
}

ZRN_Status ZRN_SoapBodyOnvifKinds::Create(int32_t kind) {
    if (kind < 0 || kind >= m_service.m_kindCount) {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S - no message kind %d", m_service.m_name, kind);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    const ZRN_RecordDescriptor* descriptor = m_service.m_factory(kind);
    if (!descriptor) {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S - the message kind %d is not read or written yet", m_service.m_name, kind);
        return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    ZRN_Record* message = descriptor->m_create();
    ZRN_Record*& slot = m_messages[static_cast<size_t>(kind)];
    delete slot;
    slot = message;
    // If this kind was already current, m_kind still names it while its slot is null, and Write
    // then writes nothing.
    if (!message) return ZRN_STATUS_MALLOC_FAILED;
    m_kind = kind;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapBodyOnvifKinds::Read(ZRN_XmlReader& reader) {
    ZRN_RecordToken token(m_service.m_table);
    ZRN_Status status;
    // Comments ahead of the message element are skipped.
    do {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    } while (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT);
    const int32_t kind = token.GetIdentifier();
    const int32_t element = token.GetElement().GetKind();
    if (kind < 0 || kind >= m_service.m_kindCount ||
        (element != ZRN_XmlElement::ZRN_KIND_START && element != ZRN_XmlElement::ZRN_KIND_EMPTY)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S - '%S' is no message of the service", m_service.m_name,
                token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_SOAP_INVALID_METHOD);
    }
    // The kind becomes current before its content is read, so a failure further in leaves a partly
    // read message current.
    status = Create(kind);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // The start element is already consumed, so its token goes along with the reader.
    status = m_messages[static_cast<size_t>(kind)]->Read(reader, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapBodyOnvifKinds::Write(ZRN_XmlWriter& writer) {
    ZRN_Record* message = GetMessage(m_kind);
    if (!message) return ZRN_STATUS_OK;
    ZRN_RecordToken token(m_service.m_table);
    token.SetWriter(&writer);
    token.SetNamespace(m_service.m_namespace);
    // The identifier selects the element name from the kind table.
    token.SetIdentifier(m_kind);
    ZRN_Status status = message->Write(writer, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
