/*
 * Reads XML as a sequence of elements: a start tag with the text after it, an empty tag, an end
 * tag or a comment. Begin attaches a buffer, settles the format and, for the internal formats,
 * reads the leading fields; ReadElement and PeekElement follow, and End detaches the buffer. Bytes
 * pass through a sliding window that Refill feeds, with m_windowBase as its place in the stream.
 * Names, values and texts are first tried as plain ASCII inside the window and otherwise collected
 * byte by byte in m_bytes. m_namespaces and m_depth follow the tags.
 */
#include "xml/XmlReader.h"
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include "core/Buffer.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// The longest step back is the four bytes of "<!--" in ReadDeclarationLine, so it stays within
// these eight even right after a refill.
constexpr uint32_t kLookBack = 8;        // bytes kept before the read position when refilling
constexpr uint32_t kMaxChunk = 65536;    // largest single read from the buffer
constexpr uint32_t kMinChunk = 64;
constexpr int kVersionTextLength = 36;   // "softwareversion" is written filled to 36 characters
constexpr size_t kFileDateLength = 19;

const char kHeader10[] = "<?ZOV internal XML format version 1.0?>";
const char kHeader11[] = "<?ZOV internal XML format version 1.1?>";
const char kXmlDeclarationDouble[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char kXmlDeclarationSingle[] = "<?xml version='1.0' encoding='UTF-8'?>";

inline bool IsWhiteSpace(int c) {
    // Tab, line feed, vertical tab, form feed and carriage return stand together.
    return c == ' ' || static_cast<unsigned>(c - '\t') <= static_cast<unsigned>('\r' - '\t');
}

// The bytes that a name read in one step may hold: ASCII other than white space and the bytes that
// end or break a name ("/", ">", "<", "=", quotes, "?", "&").
struct PlainNameBytes {
    bool m_plain[256] = {};
    constexpr PlainNameBytes() {
        for (int c = 0x21; c < 0x7F; ++c) m_plain[c] = true;
        for (char c : {'/', '>', '<', '=', '"', '\'', '?', '&'}) m_plain[static_cast<unsigned char>(c)] = false;
    }
};
constexpr PlainNameBytes kPlainName;

// The bytes that stop a value read in one step: either quote, "&", ">" and every byte above ASCII.
struct ValueStopBytes {
    bool m_stop[256] = {};
    constexpr ValueStopBytes() {
        for (int c = 0x80; c < 0x100; ++c) m_stop[c] = true;
        for (char c : {'"', '\'', '&', '>'}) m_stop[static_cast<unsigned char>(c)] = true;
    }
};
constexpr ValueStopBytes kValueStop;

inline bool IsAsciiLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool EqualsNoCase(const std::string& text, const char* expected) {
    size_t length = std::strlen(expected);
    if (text.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        int a = static_cast<unsigned char>(text[i]);
        int b = static_cast<unsigned char>(expected[i]);
        if (a >= 'A' && a <= 'Z') a += 'a' - 'A';
        if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
        if (a != b) return false;
    }
    return true;
}

// Character references are turned back into UTF-8 so that they can join the raw bytes around them
// and be decoded together. U+20AC gives E2 82 AC. ReadEntity keeps out surrogates and values above
// U+10FFFF.
void AppendUtf8(std::string& bytes, uint32_t codePoint) {
    if (codePoint < 0x80) {
        bytes.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        bytes.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        bytes.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        bytes.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// One UTF-8 sequence at i; false when it is malformed (overlong, truncated, beyond U+10FFFF).
bool DecodeSequence(const std::string& bytes, size_t& i, uint32_t& codePoint) {
    const size_t n = bytes.size();
    uint32_t lead = static_cast<unsigned char>(bytes[i]);
    size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return false;
    }
    if (i + length > n) return false;
    for (size_t k = 1; k < length; ++k) {
        uint32_t next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The lead byte does not rule out every bad form: E0 80 80 decodes to 0, below the minimum of
    // 0x800, and F4 90 80 80 to 0x110000, past the top.
    if (codePoint < minimum || codePoint > 0x10FFFF) return false;
    i += length;
    return true;
}

// Strict UTF-8 decoding. A surrogate pair written as two three-byte sequences (one per UTF-16
// unit, as files of older writers hold it) is joined into its character; a lone surrogate is
// malformed.
ZRN_Status DecodeUtf8(const std::string& bytes, std::wstring& text) {
    text.clear();
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        uint32_t codePoint;
        if (!DecodeSequence(bytes, i, codePoint)) return ZRN_STATUS_OPERATION_FAILED;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            uint32_t low;
            if (codePoint > 0xDBFF || i >= bytes.size() || !DecodeSequence(bytes, i, low) || low < 0xDC00 ||
                low > 0xDFFF) {
                return ZRN_STATUS_OPERATION_FAILED;
            }
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The result goes into a single wchar_t, which must be wide enough for it.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        text.push_back(static_cast<wchar_t>(codePoint));
    }
    return ZRN_STATUS_OK;
}

// Bytes widened one to a character into a text, replacing what it held. (assign() with byte
// iterators would build a temporary string first.)
void AssignWidened(std::wstring& text, const uint8_t* __restrict begin, const uint8_t* end) {
    // The source must not lie inside text: resize may move or overwrite it, and __restrict
    // promises the compiler that the two do not overlap.
    const size_t length = static_cast<size_t>(end - begin);
    text.resize(length);
    wchar_t* __restrict out = text.data();
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<wchar_t>(begin[i]);
}

// The bytes as text: a plain copy when they are all ASCII, else UTF-8 decoding.
ZRN_Status BytesToText(const std::string& bytes, bool high, std::wstring& text) {
    // The caller must pass high as true if even one byte is 0x80 or above. With false, the bytes
    // of one UTF-8 sequence would become separate characters: C3 A9 would give U+00C3 and U+00A9
    // in place of U+00E9.
    if (!high) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        AssignWidened(text, data, data + bytes.size());
        return ZRN_STATUS_OK;
    }
    return DecodeUtf8(bytes, text);
}

}  // namespace

ZRN_XmlReader::ZRN_XmlReader() {
    m_fileDate.Clear();
}

ZRN_XmlReader::~ZRN_XmlReader() = default;

// Slides the tail worth keeping to the front of the window and reads new bytes behind it.
// m_position and m_end go down by what m_windowBase goes up, so the place in the stream stays the
// same: with m_end and m_position at 1000 and no mark, keepFrom is 992 and both become 8. False
// means that no more bytes will come.
bool ZRN_XmlReader::Refill() {
    if (m_dataEnded || !m_buffer) return false;
    // Keep a few bytes behind the read position for StepBack, and everything from the mark on.
    uint32_t keepFrom = m_end > kLookBack ? m_end - kLookBack : 0;
    if (m_mark >= 0 && m_mark >= m_windowBase) {
        // A mark at 300, with m_windowBase 0 and m_end 1000, lowers keepFrom from 992 to 300. The
        // 700 bytes from the mark on stay, the window grows below to take another chunk, and the
        // Seek in PeekElement finds its target without moving the buffer.
        keepFrom = std::min(keepFrom, static_cast<uint32_t>(m_mark - m_windowBase));
    }
    uint32_t keep = m_end - keepFrom;
    if (keepFrom > 0 && keep > 0) std::memmove(m_window.data(), m_window.data() + keepFrom, keep);
    m_windowBase += keepFrom;
    m_position -= keepFrom;
    m_end = keep;
    uint32_t chunk = m_window.empty() ? kMinChunk : static_cast<uint32_t>(m_window.size()) - kLookBack;
    if (chunk < kMinChunk) chunk = kMinChunk;
    if (m_window.size() < keep + chunk) m_window.resize(keep + chunk);
    uint32_t length = static_cast<uint32_t>(m_window.size()) - keep;
    ZRN_Status status = m_buffer->Read(m_window.data() + keep, length);
    // A read that succeeds with no bytes counts as the end too; otherwise SkipWhiteSpace would
    // call Refill again and again.
    if (status == ZRN_STATUS_FILE_END_OF_FILE || (status == ZRN_STATUS_OK && length == 0)) {
        m_dataEnded = true;
        return false;
    }
    if (status != ZRN_STATUS_OK) {
        // Callers see only false here, so the failure is kept: MarkupError and ReadElementInner
        // report it later in place of a format or end-of-file error.
        m_bufferStatus = static_cast<ZRN_Status>(ZRN_SITE.Error(status));
        m_dataEnded = true;
        return false;
    }
    m_end += length;
    return true;
}

bool ZRN_XmlReader::IsAtEnd() {
    return m_position >= m_end && !Refill();
}

ZRN_Status ZRN_XmlReader::Seek(int64_t position) {
    if (position >= m_windowBase && position <= m_windowBase + m_end) {
        m_position = static_cast<uint32_t>(position - m_windowBase);
        return ZRN_STATUS_OK;
    }
    // Outside the window: move the buffer itself (relative to the end of what it gave us).
    int32_t offset = static_cast<int32_t>(position - (m_windowBase + m_end));
    ZRN_Status status = m_buffer->SeekRead(1, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_windowBase = position;
    m_position = 0;
    m_end = 0;
    // Cleared only on this path: for a target inside the window the buffer itself has not moved,
    // so an end already met still holds.
    m_dataEnded = false;
    return ZRN_STATUS_OK;
}

void ZRN_XmlReader::SkipWhiteSpace() {
    for (;;) {
        while (m_position < m_end) {
            if (!IsWhiteSpace(m_window[m_position])) return;
            ++m_position;
        }
        if (!Refill()) return;
    }
}

// Data that breaks off early often looks like bad markup. If a failed buffer read was the cause,
// its status is reported and not a format error.
ZRN_Status ZRN_XmlReader::MarkupError() const {
    return m_bufferStatus != ZRN_STATUS_OK ? m_bufferStatus : ZRN_STATUS_FILE_INVALID_FORMAT;
}

// A second Begin is refused until End has released the buffer, and that holds after a failed Begin
// past this point too. A forcedFormat of 0 demands a known header line; another value lets the
// header be absent or unknown, but a known header still overrides it.
ZRN_Status ZRN_XmlReader::Begin(ZRN_Buffer* buffer, int32_t forcedFormat) {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_buffer = buffer;
    m_peeked = false;
    m_depth = 0;
    m_format = forcedFormat;
    m_window.clear();
    m_position = m_end = 0;
    m_windowBase = 0;
    m_mark = -1;
    m_dataEnded = false;
    m_bufferStatus = ZRN_STATUS_OK;
    uint32_t readable = 0;
    // Without a known size the largest chunk is used. A readable size of 10 gives a window of 64 +
    // 8 bytes, one of 1000 gives 1008.
    if (buffer->GetReadableSize(readable) != ZRN_STATUS_OK) readable = kMaxChunk;
    m_window.resize(std::clamp(readable, kMinChunk, kMaxChunk) + kLookBack);

    // Header line, after white space and a byte-order mark.
    bool present = false;
    std::string line;
    ZRN_Status status = ReadHeaderLine(present, line);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (present) {
        if (line == kHeader11) {
            m_format = ZRN_FORMAT_INTERNAL_1_1;
        } else if (line == kHeader10) {
            m_format = ZRN_FORMAT_INTERNAL_1_0;
        } else if (line == kXmlDeclarationDouble || EqualsNoCase(line, kXmlDeclarationDouble) ||
                   EqualsNoCase(line, kXmlDeclarationSingle)) {
            m_format = ZRN_FORMAT_XML;
        } else if (forcedFormat == 0) {
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
    }
    if (m_format == ZRN_FORMAT_XML) {
        status = ReadDeclarationLine();
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }

    status = m_namespaces.Reset();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // In other formats the caller reads the root element itself. The internal formats have their
    // root and leading fields read here, and the root stays open: m_depth is 1 when Begin returns,
    // and End reads the closing tag.
    if (m_format != ZRN_FORMAT_INTERNAL_1_0 && m_format != ZRN_FORMAT_INTERNAL_1_1) return ZRN_STATUS_OK;

    ZRN_XmlElement root;
    status = ReadElementInner(root);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (root.GetKind() != ZRN_XmlElement::ZRN_KIND_START || root.GetName() != L"zov") {
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }

    std::wstring text;
    status = ReadTextElement(L"softwareversion", text);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (text.size() > kVersionTextLength) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    // ReadText has cut the trailing blanks that filled the field, so they are put back before
    // parsing: a text of 30 characters gets 6.
    text.resize(kVersionTextLength, L' ');
    status = m_softwareVersion.Parse(text, kVersionTextLength);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    status = ReadTextElement(L"filedate", text);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (text.size() != kFileDateLength) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    status = m_fileDate.Parse(text, ZRN_Timestamp::ZRN_FORM_LOG);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    if (m_format == ZRN_FORMAT_INTERNAL_1_1) {
        status = ReadTextElement(L"filename", m_fileName);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    return ZRN_STATUS_OK;
}

// Leaves the position behind the "?>" or, when there is no header and the format is forced, back
// on the "<" of the first tag; present tells which. Either way the first byte after white space
// and the mark must be "<".
ZRN_Status ZRN_XmlReader::ReadHeaderLine(bool& present, std::string& line) {
    present = false;
    line.clear();
    SkipWhiteSpace();
    int c = ReadByte();
    if (c == 0xEF) {
        if (ReadByte() != 0xBB || ReadByte() != 0xBF) return ZRN_FAIL(MarkupError());
        SkipWhiteSpace();
        c = ReadByte();
    }
    if (c != '<') return ZRN_FAIL(MarkupError());
    c = ReadByte();
    if (c != '?') {
        if (m_format == 0) return ZRN_FAIL(MarkupError());
        StepBack(c < 0 ? 1 : 2);
        return ZRN_STATUS_OK;
    }
    line = "<?";
    for (;;) {
        // What the window holds up to the "?" is taken at once.
        const uint8_t* run = m_window.data() + m_position;
        const uint32_t available = m_end - m_position;
        const void* mark = available > 0 ? std::memchr(run, '?', available) : nullptr;
        const uint32_t taken = mark ? static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - run) : available;
        line.append(reinterpret_cast<const char*>(run), taken);
        m_position += taken;
        if (mark) {
            ++m_position;
            break;
        }
        c = ReadByte();
        if (c < 0) return ZRN_FAIL(MarkupError());
        if (c == '?') break;
        line.push_back(static_cast<char>(c));
    }
    if (ReadByte() != '>') return ZRN_FAIL(MarkupError());
    line += "?>";
    present = true;
    return ZRN_STATUS_OK;
}

// Stores an optional "<!...>" line, up to and including its first ">", in m_declaration. If
// something else comes next, the position goes back to its "<" and m_declaration stays empty.
ZRN_Status ZRN_XmlReader::ReadDeclarationLine() {
    m_declaration.clear();
    SkipWhiteSpace();
    int c = ReadByte();
    if (c != '<') return ZRN_FAIL(MarkupError());
    c = ReadByte();
    if (c != '!') {
        StepBack(c < 0 ? 1 : 2);
        return ZRN_STATUS_OK;
    }
    // A comment here is a node of the document, not its declaration.
    int d1 = ReadByte();
    if (d1 == '-') {
        int d2 = ReadByte();
        if (d2 == '-') {
            StepBack(4);
            return ZRN_STATUS_OK;
        }
        if (d2 >= 0) StepBack();
    }
    if (d1 >= 0) StepBack();
    std::string bytes = "<!";
    bool high = false;
    for (;;) {
        c = ReadByte();
        if (c < 0) return ZRN_FAIL(MarkupError());
        bytes.push_back(static_cast<char>(c));
        high |= c >= 0x80;
        if (c == '>') break;
    }
    ZRN_Status status = BytesToText(bytes, high, m_declaration);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlReader::ReadElement(ZRN_XmlElement& element) {
    if (!m_buffer) {
        element.Clear();
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    ZRN_Status status = ReadElementInner(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Parses the next element in full, with its effects on m_namespaces and m_depth, then moves only
// the read position back. m_peeked tells the next read to parse the same bytes without repeating
// those effects, so that a peek and the read after it count once.
ZRN_Status ZRN_XmlReader::PeekElement(ZRN_XmlElement& element) {
    if (!m_buffer) {
        element.Clear();
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    int64_t start = Tell();
    // The mark keeps Refill from dropping the start of the tag, however long the tag is.
    m_mark = start;
    ZRN_Status status = ReadElementInner(element);
    m_mark = -1;
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = Seek(start);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_peeked = true;
    // For a closing or empty tag the peek has already popped the element from m_namespaces, so the
    // read that follows cannot ask there for the scope and takes this one.
    m_peekedScope = element.GetNamespaceScope();
    return ZRN_STATUS_OK;
}

// Parses one tag or comment and, for a start tag, the text up to the next "<". A start or empty
// tag pushes a level, and an end or empty tag pops one, unless m_peeked says that the peek has
// done so. The kind is set last, once the whole input has been accepted.
ZRN_Status ZRN_XmlReader::ReadElementInner(ZRN_XmlElement& element) {
    element.Clear();
    if (IsAtEnd()) return ZRN_FAIL(m_bufferStatus != ZRN_STATUS_OK ? m_bufferStatus : ZRN_STATUS_FILE_END_OF_FILE);
    SkipWhiteSpace();
    int c = ReadByte();
    if (c < 0) return ZRN_FAIL(m_bufferStatus != ZRN_STATUS_OK ? m_bufferStatus : ZRN_STATUS_FILE_END_OF_FILE);
    if (c != '<') return ZRN_FAIL(MarkupError());

    int32_t kind;
    c = ReadByte();
    if (c == '/') {
        kind = ZRN_XmlElement::ZRN_KIND_END;
    } else if (c == '!') {
        int d1 = ReadByte();
        if (d1 != '-') {
            if (d1 >= 0) StepBack();
            return ZRN_FAIL(MarkupError());
        }
        int d2 = ReadByte();
        if (d2 != '-') {
            if (d2 >= 0) StepBack();
            return ZRN_FAIL(MarkupError());
        }
        ZRN_Status status = ReadComment(element.GetValueBuffer());
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        element.SetKind(ZRN_XmlElement::ZRN_KIND_COMMENT);
        m_peeked = false;
        return ZRN_STATUS_OK;
    } else {
        if (c >= 0) StepBack();
        kind = ZRN_XmlElement::ZRN_KIND_START;
        if (!m_peeked) {
            // A bounded depth keeps what callers build from a document (and write back) in
            // proportion to its size.
            if (m_depth >= MAX_DEPTH) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            // Pushed before the attributes are read, because ReadAttributes enters the tag's own
            // xmlns declarations into the current element.
            m_namespaces.PushElement();
            ++m_depth;
        }
    }

    int terminator = -1;
    ZRN_Status status = ReadName(element, terminator);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (element.HasEmptyName()) return ZRN_FAIL(MarkupError());

    if (kind == ZRN_XmlElement::ZRN_KIND_END) {
        // "</", the name, optional white space, ">".
        if (IsWhiteSpace(terminator)) {
            SkipWhiteSpace();
            terminator = ReadByte();
        }
        if (terminator != '>') return ZRN_FAIL(MarkupError());
    } else {
        if (IsWhiteSpace(terminator)) {
            // ReadAttributes stops in front of "/" or ">", so that byte is read after it; a name
            // with no white space behind it has brought its terminator along already.
            status = ReadAttributes(element);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            terminator = ReadByte();
        }
        if (terminator == '/') {
            kind = ZRN_XmlElement::ZRN_KIND_EMPTY;
            terminator = ReadByte();
        }
        if (terminator != '>') return ZRN_FAIL(MarkupError());
        if (kind == ZRN_XmlElement::ZRN_KIND_START) {
            // The text belongs to the start tag: "<a> 12 </a>" gives a with the value 12 and stops
            // at the "<" of the closing tag. Text after a closing tag or a comment is refused by
            // the next read, which expects "<".
            status = ReadText(element.GetValueBuffer());
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
    }

    // The scope is taken before the pop, so that a closing tag resolves with its own element's
    // declarations.
    element.SetNamespaceScope(m_peeked ? m_peekedScope : m_namespaces.GetCurrentScope());
    // Resolved only now, because the declaration that binds the tag's own prefix may stand among
    // its attributes.
    element.ResolveName();
    // An empty element was pushed above like a start tag and is popped here, as no closing tag
    // will follow to do it.
    if (kind != ZRN_XmlElement::ZRN_KIND_START && !m_peeked) {
        status = m_namespaces.PopElement();
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (m_depth > 0) --m_depth;
    }
    element.SetKind(kind);
    m_peeked = false;
    return ZRN_STATUS_OK;
}

// Consumes the name and the one byte that ends it, which goes to terminator; a negative value
// means that the data ended. The attempt inside the window moves nothing unless it succeeds, so
// the loop after it starts again at the first byte of the name.
ZRN_Status ZRN_XmlReader::ReadName(ZRN_XmlElement& element, int& terminator) {
    // A plain ASCII name that ends inside the window is taken as it stands.
    const uint8_t* window = m_window.data();
    const uint8_t* const first = window + m_position;
    const uint8_t* const limit = window + m_end;
    const uint8_t* end = first;
    while (end < limit && kPlainName.m_plain[*end]) ++end;
    if (end < limit) {
        const int c = *end;
        if (IsWhiteSpace(c) || c == '/' || c == '>') {
            element.SetShortName(reinterpret_cast<const char*>(first), static_cast<size_t>(end - first));
            terminator = c;
            m_position = static_cast<uint32_t>(end - window) + 1;
            return ZRN_STATUS_OK;
        }
    }
    m_bytes.clear();
    bool high = false;
    for (;;) {
        int c = ReadByte();
        if (c < 0 || IsWhiteSpace(c) || c == '/' || c == '>') {
            terminator = c;
            break;
        }
        if (c == '<' || c == '=' || c == '"' || c == '\'' || c == '?') {
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (c == '&') {
            ZRN_Status status = ReadEntity(m_bytes, high);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        }
        m_bytes.push_back(static_cast<char>(c));
        high |= c >= 0x80;
    }
    ZRN_Status status = BytesToText(m_bytes, high, element.GetNameBuffer());
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlReader::ReadAttributes(ZRN_XmlElement& element) {
    ZRN_XmlElement::Attributes& attributes = element.GetAttributesBuffer();
    // An attribute named twice in one tag makes no well-formed document (and a namespace declared
    // twice would leave the element's names in doubt). A few names are compared in turn; past
    // kFewAttributes, a set holds them.
    constexpr size_t kFewAttributes = 16;
    std::unordered_set<std::wstring> names;
    for (;;) {
        SkipWhiteSpace();
        int c = ReadByte();
        if (c < 0) return ZRN_STATUS_OK;  // the tag's end is missing: the caller fails
        if (c == '/' || c == '>') {
            StepBack();
            return ZRN_STATUS_OK;
        }
        if (!IsAsciiLetter(c) && c != '_' && c < 0x80) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);

        if (attributes.capacity() == 0) attributes.reserve(4);  // one step for the usual few
        attributes.emplace_back();
        std::wstring& name = attributes.back().first;
        std::wstring& value = attributes.back().second;

        // The name runs up to "="; white space may stand around the "=". A plain ASCII name
        // followed directly by "=" inside the window is taken as it stands.
        bool high = false;
        uint32_t nameEnd = m_position;
        while (nameEnd < m_end && kPlainName.m_plain[m_window[nameEnd]]) ++nameEnd;
        const bool plainName = nameEnd < m_end && m_window[nameEnd] == '=' && c < 0x80;
        if (plainName) {
            AssignWidened(name, m_window.data() + m_position - 1, m_window.data() + nameEnd);
            m_position = nameEnd + 1;
        }
        m_bytes.clear();
        for (; !plainName;) {
            if (c < 0 || c == '/' || c == '>') return ZRN_FAIL(MarkupError());
            if (c == '=') break;
            if (c == '<' || c == '"' || c == '\'') return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            m_bytes.push_back(static_cast<char>(c));
            high |= c >= 0x80;
            c = ReadByte();
        }
        ZRN_Status status;
        if (!plainName) {
            while (!m_bytes.empty() && IsWhiteSpace(static_cast<unsigned char>(m_bytes.back()))) m_bytes.pop_back();
            for (char byte : m_bytes) {
                if (IsWhiteSpace(static_cast<unsigned char>(byte))) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
            status = BytesToText(m_bytes, high, name);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
        // The new attribute is in the list already and is left out of the count. The 17th
        // attribute finds a count of 16, so the 16 earlier names go into the set first; from then
        // on each name costs one insert.
        const size_t count = attributes.size() - 1;
        if (count < kFewAttributes) {
            for (size_t k = 0; k < count; ++k) {
                if (attributes[k].first == name) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
        } else {
            if (names.empty()) {
                for (size_t k = 0; k < count; ++k) names.insert(attributes[k].first);
            }
            if (!names.insert(name).second) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }

        SkipWhiteSpace();
        int quote = ReadByte();
        if (quote != '"' && quote != '\'') return ZRN_FAIL(MarkupError());
        // A plain ASCII value whose closing quote lies inside the window is taken as it stands.
        const uint8_t* window = m_window.data();
        const uint32_t limit = m_end;
        uint32_t valueEnd = m_position;
        for (;;) {
            while (valueEnd < limit && !kValueStop.m_stop[window[valueEnd]]) ++valueEnd;
            // The other quote is part of the value.
            if (valueEnd < limit && window[valueEnd] != quote && (window[valueEnd] == '"' || window[valueEnd] == '\'')) {
                ++valueEnd;
                continue;
            }
            break;
        }
        // False when the scan stopped at "&", ">", a byte above ASCII or the end of the window.
        // m_position has not moved then, and the loop below reads the value from its start.
        const bool plainValue = valueEnd < m_end && m_window[valueEnd] == quote;
        if (plainValue) {
            AssignWidened(value, m_window.data() + m_position, m_window.data() + valueEnd);
            m_position = valueEnd + 1;
        }
        m_bytes.clear();
        high = false;
        for (; !plainValue;) {
            c = ReadByte();
            // Inside a value ">" has to be written as an entity. Refusing a bare one means that a
            // missing closing quote is noticed at the end of the tag.
            if (c < 0 || c == '>') return ZRN_FAIL(MarkupError());
            if (c == quote) break;
            if (c == '&') {
                status = ReadEntity(m_bytes, high);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
                continue;
            }
            m_bytes.push_back(static_cast<char>(c));
            high |= c >= 0x80;
        }
        if (!plainValue) {
            status = BytesToText(m_bytes, high, value);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }

        if (m_peeked) continue;  // declared already when the tag was peeked
        // "xmlns" sets the default namespace, "xmlns:a" binds the prefix a (the text from index
        // 6), and a name such as "xmlnsx" is an ordinary attribute. Declarations also stay in the
        // attribute list.
        if (name.size() >= 5 && name.compare(0, 5, L"xmlns") == 0) {
            if (name.size() == 5) {
                m_namespaces.DeclareDefaultNamespace(value);
            } else if (name[5] == L':') {
                if (name.size() == 6) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"XML empty namespace prefix for namespace '%S'", value.c_str());
                    return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                }
                m_namespaces.DeclarePrefix(std::wstring_view(name).substr(6), value);
            }
        }
    }
}

// Gives the text up to the next "<", which is left unread. If the data ends first, what was
// collected is returned as it is, and the next ReadElementInner reports the end or the buffer's
// error.
ZRN_Status ZRN_XmlReader::ReadText(std::wstring& text) {
    // Has to come before the window pointer is taken, since it may refill and so move or resize
    // m_window.
    SkipWhiteSpace();
    // Plain ASCII text that ends inside the window is taken as it stands, less its trailing white
    // space.
    const uint8_t* window = m_window.data();
    uint32_t end = m_position;
    while (end < m_end) {
        const uint8_t byte = window[end];
        if (byte == '<' || byte == '&' || byte >= 0x80) break;
        ++end;
    }
    if (end < m_end && window[end] == '<') {
        uint32_t last = end;
        while (last > m_position && IsWhiteSpace(window[last - 1])) --last;
        AssignWidened(text, window + m_position, window + last);
        m_position = end;
        return ZRN_STATUS_OK;
    }
    m_bytes.clear();
    bool high = false;
    for (;;) {
        int c = ReadByte();
        if (c < 0) break;
        if (c == '<') {
            StepBack();
            break;
        }
        if (c == '&') {
            ZRN_Status status = ReadEntity(m_bytes, high);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        }
        m_bytes.push_back(static_cast<char>(c));
        high |= c >= 0x80;
    }
    while (!m_bytes.empty() && IsWhiteSpace(static_cast<unsigned char>(m_bytes.back()))) m_bytes.pop_back();
    // The trim above works on decoded bytes, so a blank written as "&#32;" at the end is cut too.
    // The character 17 from "&nbsp;" stays, as IsWhiteSpace accepts just 9 to 13 and 32.
    ZRN_Status status = BytesToText(m_bytes, high, text);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlReader::ReadEntity(std::string& bytes, bool& high) {
    // The "&" is read. The byte after it decides: a, g, l, n and q must complete one of the
    // entities, "#" a character reference; after any other byte the "&" is an ordinary character
    // and that byte is read again as what it is.
    auto expect = [this](const char* rest) {
        for (const char* p = rest; *p; ++p) {
            if (ReadByte() != static_cast<unsigned char>(*p)) return false;
        }
        return true;
    };
    int c = ReadByte();
    switch (c) {
    case 'a': {
        int d = ReadByte();
        if (d == 'm' && expect("p;")) {
            bytes.push_back('&');
        } else if (d == 'p' && expect("os;")) {
            bytes.push_back('\'');
        } else {
            return ZRN_FAIL(MarkupError());
        }
        return ZRN_STATUS_OK;
    }
    case 'g':
        if (!expect("t;")) return ZRN_FAIL(MarkupError());
        bytes.push_back('>');
        return ZRN_STATUS_OK;
    case 'l':
        if (!expect("t;")) return ZRN_FAIL(MarkupError());
        bytes.push_back('<');
        return ZRN_STATUS_OK;
    case 'n':
        // The system's files carry the character 17 as "&nbsp;".
        if (!expect("bsp;")) return ZRN_FAIL(MarkupError());
        bytes.push_back('\x11');
        return ZRN_STATUS_OK;
    case 'q':
        if (!expect("uot;")) return ZRN_FAIL(MarkupError());
        bytes.push_back('"');
        return ZRN_STATUS_OK;
    case '#': {
        int d = ReadByte();
        bool hex = d == 'x';
        if (hex) d = ReadByte();
        uint32_t codePoint = 0;
        int digits = 0;
        for (;; d = ReadByte()) {
            int value;
            if (d >= '0' && d <= '9') {
                value = d - '0';
            } else if (hex && d >= 'a' && d <= 'f') {
                value = d - 'a' + 10;
            } else if (hex && d >= 'A' && d <= 'F') {
                value = d - 'A' + 10;
            } else {
                break;
            }
            // The limit below is tested after each digit, so this cannot overflow: 0x10FFFF * 16 +
            // 15 fits in 32 bits. "&#x41;" goes from 4 to 4 * 16 + 1 = 65, the letter A.
            codePoint = codePoint * (hex ? 16 : 10) + static_cast<uint32_t>(value);
            if (codePoint > 0x10FFFF) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            ++digits;
        }
        // Refuses a reference without digits ("&#;", "&#x;"), the character 0 and the surrogates.
        // If surrogates passed, DecodeUtf8 would join two such references in a row into one
        // character.
        if (d != ';' || digits == 0 || codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return ZRN_FAIL(MarkupError());
        }
        AppendUtf8(bytes, codePoint);
        high |= codePoint >= 0x80;
        return ZRN_STATUS_OK;
    }
    default:
        // Thus "a & b" keeps its "&", and a quote right after "&" is put back and still ends the
        // attribute value.
        bytes.push_back('&');
        if (c >= 0) StepBack();
        return ZRN_STATUS_OK;
    }
}

// Starts behind the "<!--" and consumes the closing "-->". The text is kept as written: no entity
// is decoded and no white space is cut. Data that ends inside a comment is an error.
ZRN_Status ZRN_XmlReader::ReadComment(std::wstring& text) {
    // Each "-" is taken with the bytes after it: "-->" ends the comment; anything else stays in
    // the text and scanning goes on after it.
    m_bytes.clear();
    bool high = false;
    for (;;) {
        int c = ReadByte();
        if (c < 0) return ZRN_FAIL(MarkupError());
        if (c != '-') {
            m_bytes.push_back(static_cast<char>(c));
            high |= c >= 0x80;
            continue;
        }
        int c1 = ReadByte();
        if (c1 < 0) return ZRN_FAIL(MarkupError());
        if (c1 != '-') {
            m_bytes.push_back('-');
            m_bytes.push_back(static_cast<char>(c1));
            high |= c1 >= 0x80;
            continue;
        }
        int c2 = ReadByte();
        if (c2 < 0) return ZRN_FAIL(MarkupError());
        if (c2 == '>') break;
        m_bytes.append("--");
        m_bytes.push_back(static_cast<char>(c2));
        high |= c2 >= 0x80;
    }
    ZRN_Status status = BytesToText(m_bytes, high, text);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Reads a start tag with its text and the closing tag that must come right after it. An empty tag,
// a comment or a nested element is refused, and any failed read is turned into a format error. The
// output is filled only when both tags have been accepted.
ZRN_Status ZRN_XmlReader::ReadTextElement(const wchar_t* name, std::wstring& text) {
    text.clear();
    ZRN_XmlElement element;
    ZRN_Status status = ReadElement(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    if (element.GetKind() != ZRN_XmlElement::ZRN_KIND_START || !element.IsName(name)) {
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    std::wstring value = element.GetValue();
    status = ReadElement(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    if (element.GetKind() != ZRN_XmlElement::ZRN_KIND_END || !element.IsName(name)) {
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    text = std::move(value);
    return ZRN_STATUS_OK;
}

// In the internal formats the caller must have read everything up to the closing "zov" tag; in the
// others the reader may stop anywhere. The first failure becomes the result, but the buffer is
// released in either case, so that Begin can be called again.
ZRN_Status ZRN_XmlReader::End() {
    if (!m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Status result = ZRN_STATUS_OK;
    if (m_format == ZRN_FORMAT_INTERNAL_1_0 || m_format == ZRN_FORMAT_INTERNAL_1_1) {
        ZRN_XmlElement element;
        ZRN_Status status = ReadElementInner(element);
        if (status != ZRN_STATUS_OK) {
            result = ZRN_FAIL(status);
        } else if (element.GetKind() != ZRN_XmlElement::ZRN_KIND_END || !element.IsName(L"zov")) {
            result = ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
    }
    // Give back what was fetched but not consumed, so the buffer stands after the document.
    uint32_t unread = m_end > m_position ? m_end - m_position : 0;
    if (unread > 0) {
        int32_t offset = -static_cast<int32_t>(unread);
        ZRN_Status status = m_buffer->SeekRead(1, offset);
        if (status != ZRN_STATUS_OK && result == ZRN_STATUS_OK) result = ZRN_FAIL(status);
    }
    m_buffer = nullptr;
    m_peeked = false;
    m_window.clear();
    m_window.shrink_to_fit();
    m_position = m_end = 0;
    return result;
}
