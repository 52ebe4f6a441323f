#include "xml/XmlWriter.h"
#include <algorithm>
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

constexpr bool IsNameStartChar(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool IsNameChar(uint32_t c) {
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The ASCII characters of names: 1 may start a name, 2 may follow.
struct AsciiNameTable {
    uint8_t m_class[128] = {};
    constexpr AsciiNameTable() {
        for (uint32_t c = 0; c < 128; ++c) {
            m_class[c] = static_cast<uint8_t>((IsNameStartChar(c) ? 1 : 0) | (IsNameChar(c) ? 2 : 0));
        }
    }
};
constexpr AsciiNameTable kAsciiName;

// The ASCII characters that text and attribute values carry as they are, escaped or not.
struct PlainTextTable {
    bool m_plain[128] = {};
    constexpr PlainTextTable() {
        for (int c = 0x20; c < 0x80; ++c) m_plain[c] = true;
        for (char c : {'&', '<', '>', '"', '\''}) m_plain[static_cast<unsigned char>(c)] = false;
    }
};
constexpr PlainTextTable kPlainText;

bool IsXmlName(const std::wstring& name) {
    if (name.empty()) return false;
    const uint32_t first = static_cast<uint32_t>(name[0]);
    if (first < 128 ? !(kAsciiName.m_class[first] & 1) : !IsNameStartChar(first)) return false;
    for (wchar_t c : name) {
        const uint32_t code = static_cast<uint32_t>(c);
        if (code < 128 ? !(kAsciiName.m_class[code] & 2) : !IsNameChar(code)) return false;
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
    size_t wanted = m_depth * kIndent;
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
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    while (p < end) {
        // A run of plain ASCII characters goes to the output in one step.
        const wchar_t* run = p;
        while (p < end && static_cast<uint32_t>(*p) < 128 && kPlainText.m_plain[*p]) ++p;
        if (p != run) {
            const size_t at = m_out.size();
            m_out.resize(at + static_cast<size_t>(p - run));
            char* out = m_out.data() + at;
            for (const wchar_t* q = run; q < p; ++q) *out++ = static_cast<char>(*q);
            if (p == end) break;
        }
        uint32_t c = static_cast<uint32_t>(*p++);
        // A UTF-16 surrogate pair held in a wide string is one character.
        if (c >= 0xD800 && c <= 0xDBFF && p < end) {
            uint32_t low = static_cast<uint32_t>(*p);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++p;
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
    // Room for a usual tag and nesting, so that the first elements do not regrow the lists.
    constexpr size_t kFirstOutput = 256;
    constexpr size_t kFirstDepth = 8;
    m_out.reserve(kFirstOutput);
    m_open.reserve(kFirstDepth);
    m_blanks.reserve(kFirstDepth * kIndent);
    m_frames.reserve(kFirstDepth);
    m_declarations.reserve(kFirstDepth);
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
    m_frames.clear();
    m_declarationCount = 0;
    m_pendingCount = 0;
    m_knownCount = 0;
    PushFrame();  // the document's own, empty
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
    if (m_depth != expected) {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - %d element(s) still open at the end of the document",
                static_cast<int>(m_depth - (m_depth >= expected ? expected : 0)));
        result = ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    } else if (expected == 1) {
        ZRN_Status status = WriteEndElement();
        if (status != ZRN_STATUS_OK) result = ZRN_FAIL(status);
    }
    m_buffer = nullptr;
    m_prefixHandler.reset();
    m_pendingCount = 0;
    m_knownCount = 0;
    return result;
}

ZRN_Status ZRN_XmlWriter::GetPrefix(const std::wstring& uri, std::wstring& prefix) {
    if (!m_prefixHandler) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Status status = m_prefixHandler->GetPrefix(uri, prefix);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (uri == ZRN_NAMESPACE_XML) return ZRN_STATUS_OK;
    // Kept in URI order; a URI pending already keeps its entry.
    size_t at = 0;
    while (at < m_pendingCount && m_pending[at].first < uri) ++at;
    if (at < m_pendingCount && m_pending[at].first == uri) return ZRN_STATUS_OK;
    if (m_pending.size() == m_pendingCount) m_pending.emplace_back();
    std::rotate(m_pending.begin() + static_cast<std::ptrdiff_t>(at),
                m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingCount),
                m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingCount + 1));
    m_pending[at].first = uri;
    m_pending[at].second = prefix;
    ++m_pendingCount;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::GetElementPrefix(const std::wstring& uri, const std::wstring*& prefix) {
    // Element names of a few namespaces follow each other: their prefixes are kept at hand.
    for (size_t k = 0; k < m_knownCount; ++k) {
        const KnownPrefix& known = m_knownPrefixes[k];
        if ((known.m_constant && known.m_constant == &uri) || known.m_uri == uri) {
            if (k > 0) std::swap(m_knownPrefixes[k], m_knownPrefixes[k - 1]);
            prefix = &m_knownPrefixes[k > 0 ? k - 1 : 0].m_prefix;
            return ZRN_STATUS_OK;
        }
    }
    if (!m_prefixHandler) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    std::wstring found;
    ZRN_Status status = m_prefixHandler->GetPrefix(uri, found);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    const size_t at = m_knownCount < kKnownPrefixes ? m_knownCount++ : kKnownPrefixes - 1;
    m_knownPrefixes[at].m_constant = ZRN_IsNamespaceConstant(&uri) ? &uri : nullptr;
    m_knownPrefixes[at].m_uri = uri;
    m_knownPrefixes[at].m_prefix = std::move(found);
    prefix = &m_knownPrefixes[at].m_prefix;
    return ZRN_STATUS_OK;
}

void ZRN_XmlWriter::Declaration::SetUri(const std::wstring& uri) {
    // A namespace constant is referred to, not copied.
    if (ZRN_IsNamespaceConstant(&uri)) {
        m_constant = &uri;
    } else {
        m_constant = nullptr;
        m_uri = uri;
    }
}

ZRN_XmlWriter::Declaration& ZRN_XmlWriter::AddDeclaration() {
    if (m_declarations.size() == m_declarationCount) m_declarations.emplace_back();
    return m_declarations[m_declarationCount++];
}

const std::wstring* ZRN_XmlWriter::FindUri(std::wstring_view prefix, size_t limit) const {
    for (size_t k = limit; k-- > 0;) {
        const Declaration& declaration = m_declarations[k];
        if (!declaration.m_default && declaration.m_prefix == prefix) return &declaration.GetUri();
    }
    // The two reserved prefixes are bound without a declaration.
    if (prefix == L"xml") return &ZRN_NAMESPACE_XML;
    if (prefix == L"xmlns") return &ZRN_NAMESPACE_XMLNS;
    return nullptr;
}

const std::wstring* ZRN_XmlWriter::FindDefault(size_t limit) const {
    for (size_t k = limit; k-- > 0;) {
        if (m_declarations[k].m_default) return &m_declarations[k].GetUri();
    }
    return nullptr;
}

ZRN_Status ZRN_XmlWriter::DeclarePrefix(std::wstring_view prefix, const std::wstring& uri) {
    for (size_t k = FrameStart(); k < m_declarationCount; ++k) {
        const Declaration& declaration = m_declarations[k];
        if (!declaration.m_default && declaration.m_prefix == prefix) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    Declaration& declaration = AddDeclaration();
    declaration.m_default = false;
    declaration.m_prefix.assign(prefix.data(), prefix.size());
    declaration.SetUri(uri);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteStartTag(const ZRN_XmlElement& element, const std::wstring& name,
                                        const std::wstring* namespaceUri, bool& emptyClose, bool leftOpen) {
    const size_t outer = m_declarationCount;
    PushFrame();
    ZRN_Status status;
    if (namespaceUri && name.size() != element.GetName().size()) {
        // A prefixed element: its prefix is declared here unless the enclosing elements bind it so.
        const std::wstring_view prefix(name.data(), name.size() - element.GetName().size() - 1);
        const std::wstring* bound = FindUri(prefix, outer);
        for (size_t k = 0; k < m_pendingCount; ++k) {
            if (m_pending[k].first == *namespaceUri) {
                std::rotate(m_pending.begin() + static_cast<std::ptrdiff_t>(k),
                            m_pending.begin() + static_cast<std::ptrdiff_t>(k + 1),
                            m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingCount));
                --m_pendingCount;
                break;
            }
        }
        if (!bound || (bound != namespaceUri && *bound != *namespaceUri)) {
            status = DeclarePrefix(prefix, *namespaceUri);
            if (status != ZRN_STATUS_OK) {
                m_pendingCount = 0;
                return ZRN_FAIL(status);
            }
        }
    } else if (namespaceUri) {
        // The default namespace is declared where the one in force differs.
        const std::wstring* inherited = FindDefault(outer);
        if (inherited ? (inherited != namespaceUri && *inherited != *namespaceUri) : !namespaceUri->empty()) {
            Declaration& declaration = AddDeclaration();
            declaration.m_default = true;
            declaration.m_prefix.clear();
            declaration.SetUri(*namespaceUri);
        }
    }
    for (size_t k = 0; k < m_pendingCount; ++k) {
        status = DeclarePrefix(m_pending[k].second, m_pending[k].first);
        if (status != ZRN_STATUS_OK) {
            m_pendingCount = 0;
            return ZRN_FAIL(status);
        }
    }
    m_pendingCount = 0;

    WriteIndent(m_depth);
    m_out.push_back('<');
    status = WriteName(name);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    // The default namespace, when declared here, is the first declaration.
    const size_t first = FrameStart();
    bool wroteDefault = false;
    for (size_t k = first; k < m_declarationCount; ++k) {
        const Declaration& declaration = m_declarations[k];
        if (declaration.m_default) {
            m_out += " xmlns=\"";
            wroteDefault = true;
        } else {
            m_out += " xmlns:";
            status = WriteName(declaration.m_prefix);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_out += "=\"";
        }
        status = WriteString(declaration.GetUri(), true);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        m_out.push_back('"');
    }
    for (const auto& attribute : element.GetAttributes()) {
        // A declaration the element carries as an attribute is written once, by the lines above.
        const std::wstring& name = attribute.first;
        if (wroteDefault && name == L"xmlns") continue;
        if (name.size() > 6 && name.compare(0, 6, L"xmlns:") == 0) {
            bool declared = false;
            for (size_t k = first; k < m_declarationCount; ++k) {
                const Declaration& declaration = m_declarations[k];
                if (!declaration.m_default && name.compare(6, std::wstring::npos, declaration.m_prefix) == 0) {
                    declared = true;
                }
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
    // An element left open keeps its name in its slot for the end tag; a complete one needs a
    // copy only for a prefix.
    std::wstring* slot = nullptr;
    if (!complete) {
        if (m_open.size() <= m_depth) m_open.resize(m_depth + 1);
        slot = &m_open[m_depth];
    }
    const std::wstring* namePointer = &element.GetName();
    if (namespaceUri && (m_options & ZRN_OPTION_PREFIXED_ELEMENTS) && namePointer->find(L':') == std::wstring::npos) {
        const std::wstring* prefix = nullptr;
        ZRN_Status status = GetElementPrefix(*namespaceUri, prefix);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        std::wstring& target = slot ? *slot : m_name;
        target.assign(*prefix).append(1, L':').append(*namePointer);
        namePointer = &target;
    } else if (slot) {
        slot->assign(*namePointer);
        namePointer = slot;
    }
    const std::wstring& name = *namePointer;
    ZRN_Status status = WriteStartTag(element, name, namespaceUri, emptyClose, !complete);
    if (status == ZRN_STATUS_OK && !emptyClose) status = WriteString(element.GetValue(), true);
    if (status == ZRN_STATUS_OK && complete && !emptyClose) status = WriteEndTag(name);
    if (status != ZRN_STATUS_OK) {
        // Nothing of a failed element reaches the buffer.
        m_out.clear();
        PopFrame();
        return ZRN_FAIL(status);
    }
    WriteNewLine();
    status = Flush();
    if (status != ZRN_STATUS_OK) {
        PopFrame();
        return ZRN_FAIL(status);
    }
    if (complete) {
        PopFrame();
    } else {
        ++m_depth;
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
    if (m_depth == 0 || !m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    --m_depth;
    PopFrame();
    m_out.clear();
    WriteIndent(m_depth);
    ZRN_Status status = WriteEndTag(m_open[m_depth]);
    if (status != ZRN_STATUS_OK) {
        m_out.clear();
        return ZRN_FAIL(status);
    }
    WriteNewLine();
    status = Flush();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
