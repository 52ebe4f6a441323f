/*
 * Reads and writes the Envelope's Header and Body, handing each header entry to an extension and
 * the Body's content to the installed body. Read loops over the envelope's children, and
 * ReadHeader and ReadBody each peek at the next element, so that whoever handles it can read it
 * from its start tag. Faults have two separate flags: m_faultReceived marks one that was read, and
 * m_faultFlag makes Write send m_fault in place of the body. Body and extensions must be installed
 * before reading, because the envelope creates neither.
 */
#include "http/SoapEnvelope.h"
#include "core/LogSite.h"
#include "http/SoapBody.h"
#include "http/SoapHeaderExtension.h"
#include "http/SoapTypesTables.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

// These are the rows of the envelope's token table, used to recognise elements on reading and to
// name them on writing.
enum : int32_t { kEnvelope = 0, kHeader = 1, kBody = 2 };

// Comments before the next element are passed over; the element itself is left to be read.
ZRN_Status PeekElement(ZRN_XmlReader& reader, ZRN_XmlElement& element) {
    for (;;) {
        ZRN_Status status = reader.PeekElement(element);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (element.GetKind() != ZRN_XmlElement::ZRN_KIND_COMMENT) return ZRN_STATUS_OK;
        // Peeking did not consume the comment, so it is read here; otherwise the loop would see it
        // again for ever.
        status = reader.ReadElement(element);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

}  // namespace

ZRN_SoapEnvelope::ZRN_SoapEnvelope() = default;
ZRN_SoapEnvelope::~ZRN_SoapEnvelope() = default;

ZRN_Status ZRN_SoapEnvelope::SetBody(ZRN_SoapBody* body) {
    // Setting the body already held must do nothing, since resetting to the same pointer would
    // delete it. Otherwise the former body is deleted and the envelope owns the new one; null
    // leaves it without a body.
    if (body != m_body.get()) m_body.reset(body);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapEnvelope::AddHeaderExtension(const std::wstring& namespaceUri, ZRN_SoapHeaderExtension* extension) {
    // One extension is held per namespace: adding a second one under the same URI deletes the
    // first. Users of the map skip a null entry.
    m_extensions[namespaceUri].reset(extension);
    return ZRN_STATUS_OK;
}

ZRN_SoapHeaderExtension* ZRN_SoapEnvelope::FindHeaderExtension(const std::wstring& namespaceUri) const {
    auto it = m_extensions.find(namespaceUri);
    return it == m_extensions.end() ? nullptr : it->second.get();
}

// The namespace key is tried first and the local name is then ignored. If that finds nothing, the
// element tables of the extensions are searched, so an extension can also claim entries from
// namespaces other than its key.
ZRN_SoapHeaderExtension* ZRN_SoapEnvelope::FindHeaderExtension(const std::wstring& localName,
                                                                const std::wstring& namespaceUri) const {
    if (!namespaceUri.empty()) {
        if (ZRN_SoapHeaderExtension* extension = FindHeaderExtension(namespaceUri)) return extension;
    }
    for (const auto& entry : m_extensions) {
        if (!entry.second) continue;
        // The table ends at a row without a name. A row without a namespace matches just an entry
        // that has none.
        for (const TokenTableEntry* row = entry.second->GetElementTable(); row && row->m_name; ++row) {
            const std::wstring empty;
            const std::wstring& rowNamespace = row->m_namespace ? *row->m_namespace : empty;
            if (localName == row->m_name && namespaceUri == rowNamespace) return entry.second.get();
        }
    }
    return nullptr;
}

void ZRN_SoapEnvelope::ClearBodyAndFault() {
    m_body.reset();
    m_faultFlag = false;
    m_faultReceived = false;
    m_fault.Clear();
}

void ZRN_SoapEnvelope::Clear() {
    ClearBodyAndFault();
    m_extensions.clear();
}

// The returned pointer still belongs to the envelope and is null when the namespace has no entry.
// The body is gone afterwards, so a new one must be set before the next read or write.
ZRN_SoapHeaderExtension* ZRN_SoapEnvelope::ClearKeepingExtension(const std::wstring& namespaceUri) {
    ClearBodyAndFault();
    ZRN_SoapHeaderExtension* kept = nullptr;
    for (auto it = m_extensions.begin(); it != m_extensions.end();) {
        if (it->first == namespaceUri) {
            kept = it->second.get();
            ++it;
        } else {
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = m_extensions.erase(it);
        }
    }
    return kept;
}

ZRN_Status ZRN_SoapEnvelope::Read(ZRN_XmlReader& reader) {
    ZRN_TokenSoapEnvelope token;
    for (;;) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            // ReadHeader and the Body branch consume their own end tags, so the Envelope's is the
            // one expected here. An envelope that closes without Header or Body is accepted too.
            if (id == kEnvelope) return ZRN_STATUS_OK;
        } else if (id == kHeader) {
            status = ReadHeader(reader, token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        } else if (id == kBody) {
            status = ReadBody(reader);
            // The body reads just its own element, so the Body end tag is still waiting. It is
            // read only if there was a start tag, as an empty Body element has none.
            if (status == ZRN_STATUS_OK && kind == ZRN_XmlElement::ZRN_KIND_START) status = token.ReadEnd(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        }
        ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - unexpected '%S' in the envelope", token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
}

// For "s:mustUnderstand" the colon is at 1 and the comparison starts at 2; the prefix "s" must
// then resolve to the SOAP 1.2 namespace. Just the exact values "1" and "true" count.
bool ZRN_SoapEnvelope::MustUnderstand(const ZRN_XmlElement& entry) {
    for (const auto& attribute : entry.GetAttributes()) {
        const std::wstring& name = attribute.first;
        const size_t colon = name.find(L':');
        // Only the attribute of the SOAP namespace counts, so it needs its prefix.
        if (colon == std::wstring::npos || name.compare(colon + 1, std::wstring::npos, L"mustUnderstand") != 0) continue;
        if (entry.FindNamespaceUri(name, false) != ZRN_NAMESPACE_SOAP12) continue;
        if (attribute.second == L"1" || attribute.second == L"true") return true;
    }
    return false;
}

ZRN_Status ZRN_SoapEnvelope::ReadHeader(ZRN_XmlReader& reader, ZRN_Token& header) {
    // An empty Header has no end tag, so the loop would go on to take the Body for a header entry.
    if (header.IsEmptyElement()) return ZRN_STATUS_OK;
    ZRN_XmlElement entry;
    for (;;) {
        ZRN_Status status = PeekElement(reader, entry);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        // Tested before the general end tag check, because the Header's own end tag is the one way
        // to leave the loop with success.
        if (entry.IsNamed(L"Header", &ZRN_NAMESPACE_SOAP12)) {
            if (entry.GetKind() != ZRN_XmlElement::ZRN_KIND_END) {
                ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - a Header inside the Header");
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
            status = reader.ReadElement(entry);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            return ZRN_STATUS_OK;
        }
        if (entry.GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
            ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - the Header closed by '%S'", entry.GetName().c_str());
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        std::wstring localName;
        entry.GetLocalName(localName);
        // The entry has only been peeked at, so the extension reads its own start tag. It must
        // consume the entry up to its end, or the loop meets the remainder as further entries.
        ZRN_SoapHeaderExtension* extension = FindHeaderExtension(localName, entry.FindNamespaceUri(entry.GetName(), true));
        if (extension) {
            status = extension->Read(reader, *this);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        }
        // Reached only when no extension claims the entry. A mandatory one then fails the whole
        // message, while an optional one is skipped.
        if (MustUnderstand(entry)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - the header entry '%S' must be understood", entry.GetName().c_str());
            return ZRN_STATUS_FILE_INVALID_FORMAT;
        }
        // Skipped whole: the token counts nesting, so an inner element of the entry's own name does
        // not end the skip.
        ZRN_TokenSoapEnvelope skip;
        // Reads the start tag that was only peeked at, which gives the token the element to skip.
        status = skip.Read(reader);
        if (status == ZRN_STATUS_OK) status = skip.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

ZRN_Status ZRN_SoapEnvelope::ReadFault(ZRN_XmlReader& reader) {
    ZRN_TokenSoapBodyFault token;
    ZRN_Status status = token.Read(reader);
    if (status == ZRN_STATUS_OK) status = m_fault.Read(reader, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Set once the fault has been read completely. m_faultFlag stays as it was, so a received
    // fault is not sent back by a later Write.
    m_faultReceived = true;
    ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - fault received: %S", m_fault.Describe().c_str());
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapEnvelope::ReadBody(ZRN_XmlReader& reader) {
    if (!m_body) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - no body installed to read into");
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // An OK status means that the body reads a Fault itself, so the check ahead is left out. Any
    // other status is what the caller gets if a Fault arrives.
    const ZRN_Status faultStatus = m_body->GetFaultStatus();
    if (faultStatus != ZRN_STATUS_OK) {
        ZRN_XmlElement next;
        ZRN_Status status = PeekElement(reader, next);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (next.GetKind() != ZRN_XmlElement::ZRN_KIND_END && next.IsNamed(L"Fault", &ZRN_NAMESPACE_SOAP12)) {
            status = ReadFault(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // Reading stops here with the body's status although the Fault was read well; the
            // details are in m_fault. With a discovery body this is ZRN_STATUS_NOT_IMPLEMENTED.
            return ZRN_FAIL(faultStatus);
        }
    }
    ZRN_Status status = m_body->Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// One token serves the nested elements and its identifier is not set back to the Envelope before
// the last WriteEnd, so the helpers must close each element that they start.
ZRN_Status ZRN_SoapEnvelope::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenSoapEnvelope token;
    token.SetWriter(&writer);
    ZRN_Status status = token.SetIdentifier(kEnvelope).WriteStart(writer);
    if (status == ZRN_STATUS_OK) status = WriteHeader(writer, token);
    if (status == ZRN_STATUS_OK) status = WriteBody(writer, token);
    if (status == ZRN_STATUS_OK) status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapEnvelope::WriteHeader(ZRN_XmlWriter& writer, ZRN_Token& token) {
    // Without extensions the Header element is left out entirely.
    if (m_extensions.empty()) return ZRN_STATUS_OK;
    ZRN_Status status = token.SetIdentifier(kHeader).WriteStart(writer);
    for (auto it = m_extensions.begin(); it != m_extensions.end() && status == ZRN_STATUS_OK; ++it) {
        if (it->second) status = it->second->Write(writer);
    }
    if (status == ZRN_STATUS_OK) status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapEnvelope::WriteBody(ZRN_XmlWriter& writer, ZRN_Token& token) {
    if (!m_body && !m_faultFlag) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - neither a body nor a fault to write");
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    ZRN_Status status = token.SetIdentifier(kBody).WriteStart(writer);
    if (status == ZRN_STATUS_OK) {
        // The fault takes precedence: an installed body stays held but is not written while the
        // flag is set.
        if (m_faultFlag) {
            ZRN_TokenSoapBodyFault fault;
            fault.SetWriter(&writer);
            status = m_fault.Write(writer, fault.SetIdentifier(0));
        } else {
            status = m_body->Write(writer);
        }
    }
    if (status == ZRN_STATUS_OK) status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
