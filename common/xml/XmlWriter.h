#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "core/Status.h"
#include "xml/XmlElement.h"

class ZRN_Buffer;
class ZRN_XmlPrefixHandler;

// Writes one XML document into a buffer: indented by three blanks per open element, lines ended
// by CR LF, text and attribute values escaped, namespaces declared on the elements that need them.
// What it writes reads back through ZRN_XmlReader unchanged.
class ZRN_XmlWriter {
public:
    enum : int32_t {
        ZRN_FORMAT_INTERNAL = 1,   // "<?ZOV internal XML format version 1.0?>" and the root "zov"
        ZRN_FORMAT_XML = 3,        // an XML declaration, no root of the system's own
        ZRN_FORMAT_NO_HEADER = 4,  // nothing before the first element (SOAP and WS-Discovery)
    };
    enum : uint32_t {
        // An element with an empty value closes as an empty-element tag " />".
        ZRN_OPTION_SELF_CLOSE_EMPTY = 2,
        // An element in a namespace is written with the namespace's prefix (ns0, ns1, ...), declared
        // where it is not in scope yet, instead of as a default namespace (SOAP documents).
        ZRN_OPTION_PREFIXED_ELEMENTS = 4,
    };

    ZRN_XmlWriter();
    ~ZRN_XmlWriter();
    ZRN_XmlWriter(const ZRN_XmlWriter&) = delete;
    ZRN_XmlWriter& operator=(const ZRN_XmlWriter&) = delete;

    void SetOptions(uint32_t options) { m_options = options; }
    uint32_t GetOptions() const { return m_options; }

    // Attaches the buffer (owned by the caller) and writes the header: format 0 or 1 the internal
    // header line and the root "zov" with "softwareversion" and "filedate" (recorded as format 1),
    // format 3 an XML declaration, format 4 nothing. A leading text, when given, is written as it is
    // right after the header line. One writer writes one document.
    ZRN_Status Begin(ZRN_Buffer* buffer, int32_t format, const wchar_t* leadingText = nullptr);
    // Format 1 closes "zov", which must be the only element still open (other formats: no element
    // may be open); then the buffer is given back.
    ZRN_Status End();

    // One complete element (a comment element is written as a comment).
    ZRN_Status WriteElement(const ZRN_XmlElement& element);
    ZRN_Status WriteElementNamespaced(const ZRN_XmlElement& element, const std::wstring* namespaceUri);
    // The start tag and the element's text; the element stays open.
    ZRN_Status WriteStartElement(const ZRN_XmlElement& element);
    ZRN_Status WriteStartElementNamespaced(const ZRN_XmlElement& element, const std::wstring* namespaceUri);
    // Closes the innermost open element; ZRN_STATUS_INVALID_CALL when none is open.
    ZRN_Status WriteEndElement();

    // The prefix of a namespace for a qualified attribute name or value; its declaration goes on
    // the next start tag written.
    ZRN_Status GetPrefix(const std::wstring& uri, std::wstring& prefix);

    int32_t GetFormat() const { return m_format; }
    size_t GetDepth() const { return m_depth; }

private:
    // One namespace declaration of an open element (or of the one being written): a prefix, or the
    // default namespace.
    struct Declaration {
        std::wstring m_prefix;
        std::wstring m_uri;                       // a copy, unless the URI is a namespace constant
        const std::wstring* m_constant = nullptr;  // that constant
        bool m_default = false;
        const std::wstring& GetUri() const { return m_constant ? *m_constant : m_uri; }
        void SetUri(const std::wstring& uri);
    };

    ZRN_Status WriteOpenElement(const ZRN_XmlElement& element, const std::wstring* namespaceUri, bool complete);
    ZRN_Status WriteStartTag(const ZRN_XmlElement& element, const std::wstring& name,
                             const std::wstring* namespaceUri, bool& emptyClose, bool leftOpen);
    ZRN_Status WriteEndTag(const std::wstring& name);
    ZRN_Status WriteComment(const ZRN_XmlElement& element);
    // Appends text to the pending output as UTF-8, escaped or not. Characters that XML cannot
    // carry give ZRN_STATUS_INVALID_PARAMETER.
    ZRN_Status WriteText(const wchar_t* text, bool escape);
    ZRN_Status WriteString(const std::wstring& text, bool escape);
    ZRN_Status WriteChar(uint32_t c, bool escape);
    ZRN_Status WriteName(const std::wstring& name);
    void WriteNewLine() { m_out += "\r\n"; }
    void WriteIndent(size_t depth);
    void GrowIndent();
    // Hands the pending output to the buffer.
    ZRN_Status Flush();

    // The namespace declarations in force: those of the open elements, innermost last. Each
    // element's declarations start at its frame; the storage is reused from element to element.
    void PushFrame() { m_frames.push_back(m_declarationCount); }
    void PopFrame() {
        m_declarationCount = m_frames.back();
        m_frames.pop_back();
    }
    size_t FrameStart() const { return m_frames.back(); }
    Declaration& AddDeclaration();
    // The URI bound to a prefix by the declarations below limit (or the reserved "xml" and
    // "xmlns"); null when it is unbound.
    const std::wstring* FindUri(std::wstring_view prefix, size_t limit) const;
    // The default namespace in force by the declarations below limit; null when there is none.
    const std::wstring* FindDefault(size_t limit) const;
    // Declares a prefix on the element being written; a prefix it declares already gives
    // ZRN_STATUS_INVALID_CALL.
    ZRN_Status DeclarePrefix(std::wstring_view prefix, const std::wstring& uri);
    // The prefix of a namespace for an element's name.
    ZRN_Status GetElementPrefix(const std::wstring& uri, const std::wstring*& prefix);

    ZRN_Buffer* m_buffer = nullptr;
    std::vector<std::wstring> m_open;  // names of the open elements; slots past m_depth are kept for reuse
    size_t m_depth = 0;
    std::string m_blanks;
    uint32_t m_options = 0;
    int32_t m_format = 0;
    std::vector<Declaration> m_declarations;
    size_t m_declarationCount = 0;
    std::vector<size_t> m_frames;
    std::unique_ptr<ZRN_XmlPrefixHandler> m_prefixHandler;
    // URI and prefix pairs declared on the next start tag, in URI order.
    std::vector<std::pair<std::wstring, std::wstring>> m_pending;
    size_t m_pendingCount = 0;
    // The prefixes of the namespaces of the last element names, most recent first.
    static constexpr size_t kKnownPrefixes = 4;
    struct KnownPrefix {
        const std::wstring* m_constant = nullptr;  // the namespace constant asked for, if it was one
        std::wstring m_uri;
        std::wstring m_prefix;
    };
    KnownPrefix m_knownPrefixes[kKnownPrefixes];
    size_t m_knownCount = 0;
    std::wstring m_name;        // the qualified name of a complete element being written
    std::string m_out;          // output of the current operation
};
