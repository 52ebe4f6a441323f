#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "core/Status.h"
#include "xml/XmlElement.h"
#include "xml/XmlPrefixHandler.h"
#include "xml/XmlUri.h"

class ZRN_Buffer;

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
        // The document goes to the buffer in one write at End, nothing before (a buffer that
        // cannot take it fails End); without it each element goes to the buffer when written.
        ZRN_OPTION_WHOLE_DOCUMENT = 8,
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
    // One namespace declaration of an open element (or of the one being written): a prefix, by
    // the number of its namespace, or the default namespace.
    struct Declaration {
        size_t m_namespace = 0;  // a prefix's namespace (ZRN_XmlPrefixHandler)
        ZRN_XmlUri m_defaultUri;  // the default namespace
        bool m_default = false;
    };
    // What an element being written or left open holds in the lists below.
    struct Frame {
        size_t m_declarations;  // its first declaration
        size_t m_name;          // where its name starts in m_openNames
    };
    static constexpr size_t kNoPrefix = static_cast<size_t>(-1);

    ZRN_Status WriteOpenElement(const ZRN_XmlElement& element, const std::wstring* namespaceUri, bool complete);
    // Writes the start tag; the element's qualified name is left at [nameStart, nameEnd) of the output.
    ZRN_Status WriteStartTag(const ZRN_XmlElement& element, size_t prefix, const std::wstring* namespaceUri,
                             bool& emptyClose, bool leftOpen, size_t& nameStart, size_t& nameEnd);
    // The end tag of the name at [nameStart, nameEnd) of the output.
    void WriteEndTag(size_t nameStart, size_t nameEnd);
    ZRN_Status WriteComment(const ZRN_XmlElement& element);
    // Appends text to the pending output as UTF-8, escaped or not. Characters that XML cannot
    // carry give ZRN_STATUS_INVALID_PARAMETER.
    ZRN_Status WriteString(std::wstring_view text, bool escape);
    ZRN_Status WriteChar(uint32_t c, bool escape);
    // A name, which must be an XML name; with one of the writer's prefixes, that prefix, a colon
    // and the name.
    ZRN_Status WriteName(std::wstring_view name, size_t prefix = kNoPrefix);
    void WriteNewLine() { Append("\r\n", 2); }
    void WriteIndent(size_t depth);
    // Ends an operation: hands its output to the buffer, or keeps it for End when the whole
    // document is written at once.
    ZRN_Status Flush();
    // Hands all the pending output to the buffer.
    ZRN_Status WriteOut();

    // The pending output: Reserve makes room for count more bytes and returns where they go.
    char* Reserve(size_t count) {
        if (m_outCapacity - m_outSize < count) Grow(count);
        return m_out.get() + m_outSize;
    }
    void Grow(size_t count);
    void Append(const char* text, size_t count) {
        char* out = Reserve(count);
        for (size_t k = 0; k < count; ++k) out[k] = text[k];
        m_outSize += count;
    }
    void Append(char c) { *Reserve(1) = c; ++m_outSize; }

    // The namespace declarations in force: those of the open elements, innermost last. Each
    // element's declarations start at its frame; the storage is reused from element to element.
    void PushFrame() { m_frames.push_back(Frame{m_declarationCount, m_openNames.size()}); }
    void PopFrame() {
        m_declarationCount = m_frames.back().m_declarations;
        m_frames.pop_back();
    }
    size_t FrameStart() const { return m_frames.back().m_declarations; }
    Declaration& AddDeclaration();
    // Whether a declaration below limit binds the prefix of the namespace.
    bool IsPrefixBound(size_t prefix, size_t limit) const;
    // The default namespace in force by the declarations below limit; null when there is none.
    const std::wstring* FindDefault(size_t limit) const;
    // Declares a prefix on the element being written; a prefix it declares already gives
    // ZRN_STATUS_INVALID_CALL.
    ZRN_Status DeclarePrefix(size_t prefix);

    ZRN_Buffer* m_buffer = nullptr;
    size_t m_depth = 0;
    uint32_t m_options = 0;
    int32_t m_format = 0;
    std::vector<Declaration> m_declarations;
    size_t m_declarationCount = 0;
    std::vector<Frame> m_frames;
    std::string m_openNames;  // the UTF-8 names of the open elements, one after the other
    ZRN_XmlPrefixHandler m_prefixes;
    bool m_prefixesReady = false;  // between Begin and End
    // The namespaces declared on the next start tag, in URI order.
    std::vector<size_t> m_pending;
    std::unique_ptr<char[]> m_out;  // the pending output: of the current operation, or kept for End
    size_t m_outSize = 0;
    size_t m_outCapacity = 0;
    size_t m_committed = 0;  // the output of the operations done, kept for End (whole document)
};
