#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "xml/XmlElement.h"
#include "xml/XmlNamespace.h"

class ZRN_Buffer;

// Reads one XML document of the system from a buffer, one node per call: start tag with its text,
// end tag, empty-element tag or comment. Documents of the internal format begin with the header
// line "<?ZOV internal XML format version 1.0?>" (or 1.1) and the root "zov" with the children
// "softwareversion", "filedate" (and in 1.1 "filename"); documents of format 3 begin with an XML
// declaration, or with their payload where the caller allows that.
class ZRN_XmlReader {
public:
    enum : int32_t {
        ZRN_FORMAT_NONE = 0,
        ZRN_FORMAT_INTERNAL_1_0 = 1,
        ZRN_FORMAT_INTERNAL_1_1 = 2,
        ZRN_FORMAT_XML = 3,
    };
    // Elements open at once (the root included); a start tag deeper than this is refused with
    // ZRN_STATUS_FILE_INVALID_FORMAT. It leaves room for a SOAP envelope around records nested
    // as deep as the record engine reads them.
    static constexpr uint32_t MAX_DEPTH = 256;

    ZRN_XmlReader();
    virtual ~ZRN_XmlReader();
    ZRN_XmlReader(const ZRN_XmlReader&) = delete;
    ZRN_XmlReader& operator=(const ZRN_XmlReader&) = delete;

    // Attaches the buffer (owned by the caller until End) and reads the header. Forced format 0
    // requires a recognised header line; any other value is the format assumed when the header
    // line is missing or not recognised. One reader reads one document.
    ZRN_Status Begin(ZRN_Buffer* buffer, int32_t forcedFormat);
    // The next node; ZRN_STATUS_FILE_END_OF_FILE when only white space is left.
    ZRN_Status ReadElement(ZRN_XmlElement& element);
    // The next node without consuming it: the next ReadElement returns it again.
    ZRN_Status PeekElement(ZRN_XmlElement& element);
    // Formats 1 and 2: the next node must close "zov". Gives the buffer back, its read position
    // just after the last byte the reader consumed.
    ZRN_Status End();
    // The next node must be the start tag of exactly this name and the one after it its end tag;
    // text is the element's text (empty on failure, which is ZRN_STATUS_FILE_INVALID_FORMAT).
    ZRN_Status ReadTextElement(const wchar_t* name, std::wstring& text);

    int32_t GetFormat() const { return m_format; }
    const std::wstring& GetDeclaration() const { return m_declaration; }
    const ZRN_Version& GetSoftwareVersion() const { return m_softwareVersion; }
    const ZRN_Timestamp& GetFileDate() const { return m_fileDate; }
    const std::wstring& GetFileName() const { return m_fileName; }

private:
    // Byte access through a window over the buffer. ReadByte gives -1 at the end of the data (or
    // when the buffer fails, which m_bufferStatus then records).
    int ReadByte() {
        if (m_position < m_end) return m_window[m_position++];
        return Refill() ? m_window[m_position++] : -1;
    }
    bool Refill();
    void StepBack(uint32_t count = 1) { m_position -= count; }
    bool IsAtEnd();
    int64_t Tell() const { return m_windowBase + m_position; }
    ZRN_Status Seek(int64_t position);
    // Skips white space; the next ReadByte gives the first other byte.
    void SkipWhiteSpace();

    ZRN_Status ReadElementInner(ZRN_XmlElement& element);
    ZRN_Status ReadHeaderLine(bool& present, std::string& line);
    ZRN_Status ReadDeclarationLine();
    ZRN_Status ReadName(ZRN_XmlElement& element, int& terminator);
    ZRN_Status ReadAttributes(ZRN_XmlElement& element);
    ZRN_Status ReadText(std::wstring& text);
    ZRN_Status ReadEntity(std::string& bytes, bool& high);
    ZRN_Status ReadComment(std::wstring& text);
    // The failure to report for a markup error: the buffer's own failure when it failed.
    ZRN_Status MarkupError() const;

    int32_t m_format = ZRN_FORMAT_NONE;
    std::wstring m_declaration;
    ZRN_Version m_softwareVersion;
    ZRN_Timestamp m_fileDate;
    std::wstring m_fileName;
    ZRN_Buffer* m_buffer = nullptr;
    bool m_peeked = false;
    uint32_t m_depth = 0;
    const ZRN_XmlNamespaceScope* m_peekedScope = nullptr;
    ZRN_XmlNamespace m_namespaces;

    std::vector<uint8_t> m_window;
    uint32_t m_position = 0;      // next byte in the window
    uint32_t m_end = 0;           // end of the valid bytes in the window
    int64_t m_windowBase = 0;     // buffer position of m_window[0]
    int64_t m_mark = -1;          // bytes from here on stay in the window (a peek in progress)
    bool m_dataEnded = false;     // the buffer has nothing more to give
    ZRN_Status m_bufferStatus = ZRN_STATUS_OK;
    std::string m_bytes;          // scratch: the raw bytes of a name, value or text
};
