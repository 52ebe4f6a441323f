#include "xml/XmlWriter.h"
#include <new>
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlPrefixHandler.h"

ZRN_SOURCE_FILE();

namespace {

constexpr size_t kIndent = 3;

bool IsNameStartChar(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(uint32_t c) {
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsXmlName(const std::wstring& name) {
    if (name.empty() || !IsNameStartChar(static_cast<uint32_t>(name[0]))) return false;
    for (wchar_t c : name) {
        if (!IsNameChar(static_cast<uint32_t>(c))) return false;
    }
    return true;
}

}  // namespace

ZRN_XmlWriter::ZRN_XmlWriter() = default;
ZRN_XmlWriter::~ZRN_XmlWriter() = default;

ZRN_Status ZRN_XmlWriter::Flush() {
    if (m_out.empty()) return ZRN_STATUS_OK;
    if (!m_buffer) {
        m_out.clear();
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    uint32_t length = static_cast<uint32_t>(m_out.size());
    ZRN_Status status = m_buffer->Write(m_out.data(), length);
    bool complete = length == m_out.size();
    m_out.clear();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (!complete) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

void ZRN_XmlWriter::GrowIndent() {
    size_t wanted = m_open.size() * kIndent;
    if (m_blanks.size() < wanted) m_blanks.resize(wanted, ' ');
}

void ZRN_XmlWriter::WriteIndent(size_t depth) {
    m_out.append(m_blanks, 0, depth * kIndent);
}

ZRN_Status ZRN_XmlWriter::WriteChar(uint32_t c, bool escape) {
    if (escape) {
        switch (c) {
        case '&': m_out += "&amp;"; return ZRN_STATUS_OK;
        case '<': m_out += "&lt;"; return ZRN_STATUS_OK;
        case '>': m_out += "&gt;"; return ZRN_STATUS_OK;
        case '"': m_out += "&quot;"; return ZRN_STATUS_OK;
        case '\'': m_out += "&apos;"; return ZRN_STATUS_OK;
        case 0x11: m_out += "&nbsp;"; return ZRN_STATUS_OK;  // the system's files carry 17 so
        default: break;
        }
    }
    if (c < 0x80) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - the character 0x%X cannot be written", c);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        m_out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        m_out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        m_out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - the character 0x%X cannot be written", c);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        m_out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        m_out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        m_out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        m_out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        m_out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        m_out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        m_out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - the character 0x%X cannot be written", c);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteString(const std::wstring& text, bool escape) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c < 0x80 && c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'') {
            // A run of plain ASCII characters goes to the output in one step.
            size_t end = i + 1;
            while (end < n) {
                const uint32_t d = static_cast<uint32_t>(text[end]);
                if (d >= 0x80 || d < 0x20 || d == '&' || d == '<' || d == '>' || d == '"' || d == '\'') break;
                ++end;
            }
            const size_t at = m_out.size();
            m_out.resize(at + (end - i));
            char* out = m_out.data() + at;
            for (size_t k = i; k < end; ++k) *out++ = static_cast<char>(text[k]);
            i = end - 1;
            continue;
        }
        // A UTF-16 surrogate pair held in a wide string is one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        ZRN_Status status = WriteChar(c, escape);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteText(const wchar_t* text, bool escape) {
    if (!text) return ZRN_STATUS_OK;
    ZRN_Status status = WriteString(std::wstring(text), escape);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteName(const std::wstring& name) {
    if (!IsXmlName(name)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - '%S' is not a name", name.c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Status status = WriteString(name, false);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::Begin(ZRN_Buffer* buffer, int32_t format, const wchar_t* leadingText) {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (format < 0 || format == 2 || format > ZRN_FORMAT_NO_HEADER) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // One writer writes one document.
    if (m_buffer || m_format != 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);

    m_buffer = buffer;
    m_format = format == 0 ? ZRN_FORMAT_INTERNAL : format;
    m_out.clear();
    if (m_format == ZRN_FORMAT_INTERNAL) {
        m_out += "<?ZOV internal XML format version 1.0?>";
        WriteNewLine();
    } else if (m_format == ZRN_FORMAT_XML) {
        m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        WriteNewLine();
    }
    ZRN_Status status;
    if (leadingText) {
        status = WriteText(leadingText, false);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = Flush();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    if (!m_prefixHandler) {
        m_prefixHandler.reset(new (std::nothrow) ZRN_XmlPrefixHandler());
        if (!m_prefixHandler) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    status = m_namespaces.Reset();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (m_format != ZRN_FORMAT_INTERNAL) return ZRN_STATUS_OK;

    ZRN_XmlElement element;
    element.Set(L"zov", nullptr);
    status = WriteStartElement(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    std::wstring text;
    ZRN_Version version;
    status = version.Format(text, 36);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    element.Set(L"softwareversion", text.c_str());
    status = WriteElement(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    ZRN_Timestamp now;
    now.SetUtcNow();
    status = now.Format(text, ZRN_Timestamp::ZRN_FORM_LOG);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    element.Set(L"filedate", text.c_str());
    status = WriteElement(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::End() {
    if (!m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Status result = ZRN_STATUS_OK;
    // A document with elements left open would not be well-formed: refuse to end it as if it were.
    size_t expected = m_format == ZRN_FORMAT_INTERNAL ? 1 : 0;
    if (m_open.size() != expected) {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - %d element(s) still open at the end of the document",
                static_cast<int>(m_open.size() - (m_open.size() >= expected ? expected : 0)));
        result = ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    } else if (expected == 1) {
        ZRN_Status status = WriteEndElement();
        if (status != ZRN_STATUS_OK) result = ZRN_FAIL(status);
    }
    m_buffer = nullptr;
    m_prefixHandler.reset();
    m_pending.clear();
    return result;
}

ZRN_Status ZRN_XmlWriter::GetPrefix(const std::wstring& uri, std::wstring& prefix) {
    if (!m_prefixHandler) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Status status = m_prefixHandler->GetPrefix(uri, prefix);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (uri != ZRN_NAMESPACE_XML) m_pending.emplace(uri, prefix);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteStartTag(const ZRN_XmlElement& element, const std::wstring& name,
                                        const std::wstring* namespaceUri, bool& emptyClose, bool leftOpen) {
    const ZRN_XmlNamespaceScope* outer = m_namespaces.GetCurrentScope();
    ZRN_Status status = m_namespaces.PushElement();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (namespaceUri && name.size() != element.GetName().size()) {
        // A prefixed element: its prefix is declared here unless the enclosing scope binds it so.
        const std::wstring prefix = name.substr(0, name.size() - element.GetName().size() - 1);
        const std::wstring* bound = outer ? outer->FindUri(prefix) : nullptr;
        m_pending.erase(*namespaceUri);
        if (!bound || *bound != *namespaceUri) {
            status = m_namespaces.DeclarePrefix(prefix, *namespaceUri);
            if (status != ZRN_STATUS_OK) {
                m_pending.clear();
                return ZRN_FAIL(status);
            }
        }
    } else if (namespaceUri) {
        status = m_namespaces.DeclareDefaultNamespace(*namespaceUri);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    for (const auto& declaration : m_pending) {
        status = m_namespaces.DeclarePrefix(declaration.second, declaration.first);
        if (status != ZRN_STATUS_OK) {
            m_pending.clear();
            return ZRN_FAIL(status);
        }
    }
    m_pending.clear();
    const ZRN_XmlNamespaceScope* scope = m_namespaces.GetElementScope();

    WriteIndent(m_open.size());
    m_out.push_back('<');
    status = WriteName(name);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    bool wroteDefault = false;
    if (scope) {
        if (scope->DeclaresDefault()) {
            m_out += " xmlns=\"";
            status = WriteString(scope->GetOwnDefaultNamespace(), true);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_out.push_back('"');
            wroteDefault = true;
        }
        for (const auto& declaration : scope->GetDeclarations()) {
            m_out += " xmlns:";
            status = WriteName(declaration.first);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_out += "=\"";
            status = WriteString(declaration.second, true);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_out.push_back('"');
        }
    }
    for (const auto& attribute : element.GetAttributes()) {
        // A declaration the element carries as an attribute is written once, by the lines above.
        const std::wstring& name = attribute.first;
        if (wroteDefault && name == L"xmlns") continue;
        if (scope && name.size() > 6 && name.compare(0, 6, L"xmlns:") == 0) {
            bool declared = false;
            for (const auto& declaration : scope->GetDeclarations()) {
                if (name.compare(6, std::wstring::npos, declaration.first) == 0) declared = true;
            }
            if (declared) continue;
        }
        m_out.push_back(' ');
        status = WriteName(name);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        m_out += "=\"";
        status = WriteString(attribute.second, true);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        m_out.push_back('"');
    }
    // A tag left open never closes itself, whatever the element's kind.
    bool selfClose = !leftOpen && (element.GetKind() == ZRN_XmlElement::ZRN_KIND_EMPTY ||
                                   (emptyClose && element.GetValue().empty()));
    if (!selfClose) {
        m_out.push_back('>');
        emptyClose = false;
    } else {
        m_out += " />";
        emptyClose = true;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteEndTag(const std::wstring& name) {
    m_out += "</";
    ZRN_Status status = WriteString(name, true);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_out.push_back('>');
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteComment(const ZRN_XmlElement& element) {
    // "--" inside a comment, or a "-" at its end, would end it early or break the document.
    const std::wstring& text = element.GetValue();
    if (text.find(L"--") != std::wstring::npos || (!text.empty() && text.back() == L'-')) {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - a comment cannot hold '--' or end with '-'");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_out += "<!--";
    ZRN_Status status = WriteString(text, false);
    if (status != ZRN_STATUS_OK) {
        m_out.clear();
        return ZRN_FAIL(status);
    }
    m_out += "-->";
    status = Flush();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteOpenElement(const ZRN_XmlElement& element, const std::wstring* namespaceUri,
                                           bool complete) {
    if (!m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (element.GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT) {
        ZRN_Status status = WriteComment(element);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        return ZRN_STATUS_OK;
    }
    m_out.clear();
    bool emptyClose = complete && (m_options & ZRN_OPTION_SELF_CLOSE_EMPTY) != 0;
    // The element's own name serves as it is; a copy is made only for a prefix or to stay open.
    std::wstring prefixed;
    const std::wstring* namePointer = &element.GetName();
    if (namespaceUri && (m_options & ZRN_OPTION_PREFIXED_ELEMENTS) && namePointer->find(L':') == std::wstring::npos) {
        std::wstring prefix;
        ZRN_Status status = m_prefixHandler ? m_prefixHandler->GetPrefix(*namespaceUri, prefix)
                                            : ZRN_STATUS_INVALID_CALL;
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        prefixed.reserve(prefix.size() + 1 + namePointer->size());
        prefixed.append(prefix).append(1, L':').append(*namePointer);
        namePointer = &prefixed;
    }
    const std::wstring& name = *namePointer;
    ZRN_Status status = WriteStartTag(element, name, namespaceUri, emptyClose, !complete);
    if (status == ZRN_STATUS_OK && !emptyClose) status = WriteString(element.GetValue(), true);
    if (status == ZRN_STATUS_OK && complete && !emptyClose) status = WriteEndTag(name);
    if (status != ZRN_STATUS_OK) {
        // Nothing of a failed element reaches the buffer.
        m_out.clear();
        m_namespaces.PopElement();
        return ZRN_FAIL(status);
    }
    WriteNewLine();
    status = Flush();
    if (status != ZRN_STATUS_OK) {
        m_namespaces.PopElement();
        return ZRN_FAIL(status);
    }
    if (complete) {
        status = m_namespaces.PopElement();
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    } else {
        m_open.push_back(name);
        GrowIndent();
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteElement(const ZRN_XmlElement& element) {
    ZRN_Status status = WriteOpenElement(element, nullptr, true);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteElementNamespaced(const ZRN_XmlElement& element, const std::wstring* namespaceUri) {
    ZRN_Status status = WriteOpenElement(element, namespaceUri, true);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteStartElement(const ZRN_XmlElement& element) {
    ZRN_Status status = WriteOpenElement(element, nullptr, false);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteStartElementNamespaced(const ZRN_XmlElement& element,
                                                      const std::wstring* namespaceUri) {
    ZRN_Status status = WriteOpenElement(element, namespaceUri, false);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteEndElement() {
    if (m_open.empty() || !m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    std::wstring name = std::move(m_open.back());
    m_open.pop_back();
    m_out.clear();
    WriteIndent(m_open.size());
    ZRN_Status status = WriteEndTag(name);
    if (status != ZRN_STATUS_OK) {
        m_out.clear();
        return ZRN_FAIL(status);
    }
    WriteNewLine();
    status = Flush();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = m_namespaces.PopElement();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
