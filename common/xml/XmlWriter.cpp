/*
 * Turns elements, handed over one call at a time, into indented UTF-8 markup and passes it to a
 * buffer between Begin and End. Each element is built at the end of one output array; m_committed
 * marks where the finished part stops, so a failed element is dropped by setting m_outSize back to
 * it. Flush then either writes the finished element out or, for a whole document, only moves that
 * mark and leaves the writing to End. Open elements are tracked in step by m_depth, m_frames,
 * m_openNames and the declaration list, which must grow and shrink together. Prefixes asked for
 * through GetPrefix wait in m_pending and are declared by the next element's start tag.
 */
#include "xml/XmlWriter.h"
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlPrefixHandler.h"

ZRN_SOURCE_FILE();

namespace {

// Blanks per nesting level: an element at depth 2 starts after 6 blanks.
constexpr size_t kIndent = 3;

// The colon counts as a start character, so a qualified name such as "a:b" passes as one name.
// Signs lying between the letter ranges, such as 0xD7 and 0xF7, are left out. Being constexpr lets
// the ASCII table below be filled at compile time from the same rule.
constexpr bool IsNameStartChar(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Adds the characters that may follow but not begin a name: "a1" and "a-b" are names, "1a" and
// "-a" are not.
constexpr bool IsNameChar(uint32_t c) {
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The ASCII characters of names: 1 may start a name, 2 may follow.
struct AsciiNameTable {
    // The two values are bits: 'a' gets 3, '5' gets 2 and a blank gets 0. A character that may
    // start a name may also follow, so 1 never occurs alone.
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
    // Tab, line feed and carriage return are not plain either; they end a run and go through
    // WriteChar, which accepts them and refuses most other control characters.
    bool m_plain[128] = {};
    constexpr PlainTextTable() {
        for (int c = 0x20; c < 0x80; ++c) m_plain[c] = true;
        for (char c : {'&', '<', '>', '"', '\''}) m_plain[static_cast<unsigned char>(c)] = false;
    }
};
constexpr PlainTextTable kPlainText;

// ASCII characters are looked up in the table and only the others go through the range tests. The
// loop tests the first character again, which changes nothing because a start character always
// passes as a following one.
bool IsXmlName(std::wstring_view name) {
    if (name.empty()) return false;
    const uint32_t first = static_cast<uint32_t>(name[0]);
    if (first < 128 ? !(kAsciiName.m_class[first] & 1) : !IsNameStartChar(first)) return false;
    for (wchar_t c : name) {
        const uint32_t code = static_cast<uint32_t>(c);
        if (code < 128 ? !(kAsciiName.m_class[code] & 2) : !IsNameChar(code)) return false;
    }
    return true;
}

// Copies the run of plain ASCII characters that text starts with, one byte each, to out (room
// for end - text bytes); gives the run's length.
size_t CopyPlainRun(const wchar_t* text, const wchar_t* end, char* out) {
    const wchar_t* p = text;
#if defined(__SSE2__)
    // Each 128-bit load below must take exactly four characters, so four loads make the sixteen
    // that are packed into one register of bytes.
    static_assert(sizeof(wchar_t) == 4, "wide characters of 32 bits");
    // Sixteen characters at a time: packed with saturation to bytes, a character outside ASCII
    // becomes a byte of 0x80 or more (or 0 when negative), so a byte below 0x20 as a signed number
    // or one of the five escaped characters marks the end of the run.
    while (end - p >= 16) {
        const __m128i* in = reinterpret_cast<const __m128i*>(p);
        const __m128i bytes =
            _mm_packus_epi16(_mm_packs_epi32(_mm_loadu_si128(in), _mm_loadu_si128(in + 1)),
                             _mm_packs_epi32(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3)));
        __m128i stop = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
        for (char special : {'&', '<', '>', '"', '\''}) {
            stop = _mm_or_si128(stop, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(special)));
        }
        // All sixteen bytes are stored even when the run ends among them. They fit, since at least
        // sixteen characters remain and out has a byte for each; the caller counts only the
        // returned length and overwrites the rest.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (p - text)), bytes);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        // Bit n of the mask belongs to character n, so the lowest set bit is the length of the run
        // within this block: for "abc&..." it is bit 3, and three characters are added to those of
        // earlier blocks.
        if (mask) return static_cast<size_t>(p - text) + static_cast<size_t>(__builtin_ctz(mask));
        p += 16;
    }
#endif
    // Handles the last fewer than sixteen characters, or the whole run where SSE2 is not
    // available. It must stop at the same characters as the block loop.
    for (; p < end; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        if (c >= 128 || !kPlainText.m_plain[c]) break;
        out[p - text] = static_cast<char>(c);
    }
    return static_cast<size_t>(p - text);
}

// Blanks enough for most indents in one step.
constexpr char kBlanks[] = "                                                ";

}  // namespace

ZRN_XmlWriter::ZRN_XmlWriter() = default;
ZRN_XmlWriter::~ZRN_XmlWriter() = default;

// Doubles the capacity, or takes the exact need when doubling is not enough: with 250 of 256 bytes
// used, 10 more give 512, but 1000 more give 1250. Only the m_outSize counted bytes are carried
// over, so bytes written but not yet counted are lost, and pointers into the old output become
// invalid.
void ZRN_XmlWriter::Grow(size_t count) {
    size_t capacity = m_outCapacity < 256 ? 256 : m_outCapacity * 2;
    if (capacity - m_outSize < count) capacity = m_outSize + count;
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (m_outSize) std::memcpy(grown.get(), m_out.get(), m_outSize);
    m_out = std::move(grown);
    m_outCapacity = capacity;
}

// Called after each finished piece of output. In whole-document mode the bytes stay in memory and
// become the point to which a later failed element falls back; otherwise the output is emptied
// into the buffer and both counters return to 0.
ZRN_Status ZRN_XmlWriter::Flush() {
    if ((m_options & ZRN_OPTION_WHOLE_DOCUMENT) && m_buffer) {
        m_committed = m_outSize;
        return ZRN_STATUS_OK;
    }
    ZRN_Status status = WriteOut();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteOut() {
    const size_t size = m_outSize;
    // The counters are cleared before the write, so bytes that the buffer refuses are dropped and
    // not sent again with the next element.
    m_outSize = 0;
    m_committed = 0;
    if (size == 0) return ZRN_STATUS_OK;
    if (!m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    uint32_t length = static_cast<uint32_t>(size);
    ZRN_Status status = m_buffer->Write(m_out.get(), length);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // A partial write counts as a failure. So does an output too large for 32 bits, whose size no
    // 32-bit length can equal.
    if (length != size) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

void ZRN_XmlWriter::WriteIndent(size_t depth) {
    // Whole steps of blanks, of which the last is cut to the indent.
    constexpr size_t kStep = sizeof(kBlanks) - 1;
    // A full step is always reserved and copied, but only the blanks needed are counted: depth 2
    // copies a whole step and advances by 6, and depth 0 advances by nothing. What follows
    // overwrites the surplus.
    for (size_t blanks = depth * kIndent;; blanks -= kStep) {
        std::memcpy(Reserve(kStep), kBlanks, kStep);
        if (blanks <= kStep) {
            m_outSize += blanks;
            return;
        }
        m_outSize += kStep;
    }
}

// Writes one code point as UTF-8, or as an entity when escape is set. m_outSize moves only on
// success, so a refused character leaves no partial bytes. The value 0x11 passes only with escape;
// without it, it is refused like the other control characters.
ZRN_Status ZRN_XmlWriter::WriteChar(uint32_t c, bool escape) {
    if (escape) {
        switch (c) {
        case '&': Append("&amp;", 5); return ZRN_STATUS_OK;
        case '<': Append("&lt;", 4); return ZRN_STATUS_OK;
        case '>': Append("&gt;", 4); return ZRN_STATUS_OK;
        case '"': Append("&quot;", 6); return ZRN_STATUS_OK;
        case '\'': Append("&apos;", 6); return ZRN_STATUS_OK;
        case 0x11: Append("&nbsp;", 6); return ZRN_STATUS_OK;  // the system's files carry 17 so
        default: break;
        }
    }
    // Four bytes are the longest encoding, so one reservation serves all branches. The lead byte
    // tells the length and each further byte carries six bits: 0xE9 becomes C3 A9, 0x20AC becomes
    // E2 82 AC and 0x1F600 becomes F0 9F 98 80.
    char* out = Reserve(4);
    if (c < 0x80) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - the character 0x%X cannot be written", c);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        out[0] = static_cast<char>(c);
        m_outSize += 1;
    } else if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        m_outSize += 2;
    } else if (c < 0x10000) {
        // Surrogates are halves of a UTF-16 pair and not characters. WriteString has already
        // joined proper pairs, so one that arrives here stands alone and is refused.
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - the character 0x%X cannot be written", c);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        m_outSize += 3;
    } else if (c <= 0x10FFFF) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        m_outSize += 4;
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - the character 0x%X cannot be written", c);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return ZRN_STATUS_OK;
}

// Alternates between copying a plain run and passing the one character that ended it to WriteChar.
// On failure the text before the bad character stays in the output, and the caller has to reset
// m_outSize.
ZRN_Status ZRN_XmlWriter::WriteString(std::wstring_view text, bool escape) {
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    while (p < end) {
        // Plain ASCII characters go to the output as they are, one byte each.
        const size_t run = CopyPlainRun(p, end, Reserve(static_cast<size_t>(end - p)));
        // The reservation allowed one byte for each remaining character. Entities and longer
        // encodings take more, so WriteChar reserves for itself and the next round reserves anew.
        m_outSize += run;
        p += run;
        if (p == end) break;
        uint32_t c = static_cast<uint32_t>(*p++);
        // A UTF-16 surrogate pair held in a wide string is one character.
        if (c >= 0xD800 && c <= 0xDBFF && p < end) {
            uint32_t low = static_cast<uint32_t>(*p);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. A high half without a low one is passed on unchanged and refused by
                // WriteChar.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++p;
            }
        }
        ZRN_Status status = WriteChar(c, escape);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    return ZRN_STATUS_OK;
}

// Writes a name, with the prefix and a colon before it unless prefix is kNoPrefix, and checks it
// on the way. The common ASCII name is checked and copied in a single pass; a name with other
// characters is checked completely first and then encoded by WriteString.
ZRN_Status ZRN_XmlWriter::WriteName(std::wstring_view name, size_t prefix) {
    const size_t start = m_outSize;
    if (prefix != kNoPrefix) {
        // The prefix is a name, so the whole is one when what follows the colon is made of name
        // characters.
        const std::wstring& text = m_prefixes.GetPrefix(prefix);
        char* out = Reserve(text.size() + 1);
        // Each character is narrowed to one byte, which is correct only while the prefixes in
        // m_prefixes are plain ASCII.
        for (wchar_t c : text) *out++ = static_cast<char>(c);
        *out = ':';
        m_outSize += text.size() + 1;
    } else if (name.empty() || static_cast<uint32_t>(name[0]) >= 128 ||
               !(kAsciiName.m_class[static_cast<uint32_t>(name[0])] & 1)) {
        // Reached only when the first character is not an ASCII start character. A name that
        // begins with one skips this check, because the loops below test all its characters
        // anyway.
        if (!IsXmlName(name)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - '%S' is not a name", std::wstring(name).c_str());
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
    }
    // ASCII name characters are written as they are; anything else takes the general way.
    char* const first = Reserve(name.size());
    char* out = first;
    for (wchar_t c : name) {
        const uint32_t code = static_cast<uint32_t>(c);
        // A null out marks that the fast way failed. The bytes copied so far were never counted in
        // m_outSize, so WriteString writes over them.
        if (code >= 128 || !(kAsciiName.m_class[code] & 2)) {
            out = nullptr;
            break;
        }
        *out++ = static_cast<char>(code);
    }
    if (out) {
        m_outSize += static_cast<size_t>(out - first);
        return ZRN_STATUS_OK;
    }
    bool valid = true;
    for (wchar_t c : name) {
        const uint32_t code = static_cast<uint32_t>(c);
        if (code < 128 ? !(kAsciiName.m_class[code] & 2) : !IsNameChar(code)) valid = false;
    }
    if (!valid) {
        std::wstring qualified;
        if (prefix != kNoPrefix) qualified.assign(m_prefixes.GetPrefix(prefix)).push_back(L':');
        qualified.append(name);
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - '%S' is not a name", qualified.c_str());
        // Takes back the prefix and colon, which were already counted.
        m_outSize = start;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Status status = WriteString(name, false);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Writes the header and the leading text, sets up the lists and, in the internal format, opens the
// root and writes its first two children. The leading text goes out without escaping, so the
// caller must supply it as finished markup.
ZRN_Status ZRN_XmlWriter::Begin(ZRN_Buffer* buffer, int32_t format, const wchar_t* leadingText) {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (format < 0 || format == 2 || format > ZRN_FORMAT_NO_HEADER) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // One writer writes one document.
    if (m_buffer || m_format != 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);

    m_buffer = buffer;
    // End leaves m_format set, and that is what makes a later Begin on the same writer fail once
    // m_buffer is null again.
    m_format = format == 0 ? ZRN_FORMAT_INTERNAL : format;
    m_outSize = 0;
    m_committed = 0;
    // Room for a usual tag (or a short whole document, such as a request) and nesting, so that
    // the first elements do not regrow the lists.
    constexpr size_t kFirstOutput = 256;
    constexpr size_t kFirstDocument = 1024;
    constexpr size_t kFirstDepth = 8;
    constexpr size_t kFirstNames = 128;
    Reserve((m_options & ZRN_OPTION_WHOLE_DOCUMENT) ? kFirstDocument : kFirstOutput);
    m_openNames.reserve(kFirstNames);
    m_frames.reserve(kFirstDepth);
    m_declarations.reserve(kFirstDepth);
    if (m_format == ZRN_FORMAT_INTERNAL) {
        constexpr char kHeader[] = "<?ZOV internal XML format version 1.0?>";
        Append(kHeader, sizeof(kHeader) - 1);
        WriteNewLine();
    } else if (m_format == ZRN_FORMAT_XML) {
        constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        Append(kHeader, sizeof(kHeader) - 1);
        WriteNewLine();
    }
    ZRN_Status status;
    if (leadingText) {
        status = WriteString(leadingText, false);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // The header must be committed before the first element, since WriteOpenElement starts by
    // cutting the output back to m_committed and would otherwise drop it.
    status = Flush();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    m_prefixes.Clear();
    m_prefixesReady = true;
    m_frames.clear();
    m_declarationCount = 0;
    m_pending.clear();
    m_openNames.clear();
    PushFrame();  // the document's own, empty
    if (m_format != ZRN_FORMAT_INTERNAL) return ZRN_STATUS_OK;

    // The root is left open on purpose: it counts as one level in m_depth, later elements are
    // indented below it, and End writes its end tag.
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
    // The internal format must arrive here with just its root open, the others with nothing open.
    // With two more elements open inside the root, m_depth is 3 and 2 is logged. A caller that
    // closed the root itself arrives with 0 and is refused too.
    if (m_depth != expected) {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - %d element(s) still open at the end of the document",
                static_cast<int>(m_depth - (m_depth >= expected ? expected : 0)));
        result = ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    } else if (expected == 1) {
        ZRN_Status status = WriteEndElement();
        if (status != ZRN_STATUS_OK) result = ZRN_FAIL(status);
    }
    // A whole document goes to the buffer now.
    m_outSize = m_committed;
    // Anything after the last finished element has just been cut off. This runs after an error as
    // well, so finished elements still reach the buffer, and it must come before m_buffer is
    // cleared. The first error is the one returned.
    ZRN_Status status = WriteOut();
    if (status != ZRN_STATUS_OK && result == ZRN_STATUS_OK) result = ZRN_FAIL(status);
    m_buffer = nullptr;
    m_prefixes.Clear();
    m_prefixesReady = false;
    m_pending.clear();
    return result;
}

// Gives the prefix for a namespace that is used inside a value or attribute and notes it for
// declaration. Call it before writing the element that uses the prefix, because the next start tag
// takes over the pending list and empties it.
ZRN_Status ZRN_XmlWriter::GetPrefix(const std::wstring& uri, std::wstring& prefix) {
    if (!m_prefixesReady) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const size_t number = m_prefixes.Find(uri);
    prefix = m_prefixes.GetPrefix(number);
    if (number == ZRN_XmlPrefixHandler::kXml) return ZRN_STATUS_OK;
    // Kept in URI order; a URI pending already keeps its entry.
    size_t at = 0;
    while (at < m_pending.size() && m_prefixes.GetUri(m_pending[at]) < uri) ++at;
    // The search stopped at the first URI not less than this one, so an entry for the same URI can
    // only be at this place.
    if (at < m_pending.size() && m_pending[at] == number) return ZRN_STATUS_OK;
    m_pending.insert(m_pending.begin() + static_cast<std::ptrdiff_t>(at), number);
    return ZRN_STATUS_OK;
}

// Entries past m_declarationCount are kept and reused, so the one returned may still hold old
// values and the caller must set each field that will be read. The reference is good only until
// the next call, which may move the list.
ZRN_XmlWriter::Declaration& ZRN_XmlWriter::AddDeclaration() {
    if (m_declarations.size() == m_declarationCount) m_declarations.emplace_back();
    return m_declarations[m_declarationCount++];
}

bool ZRN_XmlWriter::IsPrefixBound(size_t prefix, size_t limit) const {
    // The reserved prefix "xml" is bound without a declaration; every other prefix stands for one
    // namespace in the whole document.
    if (prefix == ZRN_XmlPrefixHandler::kXml) return true;
    // Only declarations below limit are looked at. WriteStartTag passes the count taken before its
    // own frame, which restricts the search to the enclosing elements.
    for (size_t k = limit; k-- > 0;) {
        const Declaration& declaration = m_declarations[k];
        if (!declaration.m_default && declaration.m_namespace == prefix) return true;
    }
    return false;
}

// Searches from the innermost declaration outwards, so the nearest default wins. Null means that
// no default was declared at all, while an empty URI means that one was switched off. The pointer
// may lead into m_declarations and must not be used after AddDeclaration.
const std::wstring* ZRN_XmlWriter::FindDefault(size_t limit) const {
    for (size_t k = limit; k-- > 0;) {
        if (m_declarations[k].m_default) return &m_declarations[k].m_defaultUri.Get();
    }
    return nullptr;
}

// Refuses a second declaration of the same prefix on one element, since a start tag with a
// repeated attribute is not well-formed. Enclosing elements may declare the same prefix.
ZRN_Status ZRN_XmlWriter::DeclarePrefix(size_t prefix) {
    for (size_t k = FrameStart(); k < m_declarationCount; ++k) {
        const Declaration& declaration = m_declarations[k];
        if (!declaration.m_default && declaration.m_namespace == prefix) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    Declaration& declaration = AddDeclaration();
    declaration.m_default = false;
    declaration.m_namespace = prefix;
    return ZRN_STATUS_OK;
}

// Settles the declarations first, then writes the indent, name, declarations and attributes. On
// entry emptyClose says whether an element without text may close itself; on return, whether the
// tag did. The frame pushed here is not removed on failure: WriteOpenElement does that for all its
// error cases. The name is returned as offsets because the output may move.
ZRN_Status ZRN_XmlWriter::WriteStartTag(const ZRN_XmlElement& element, size_t prefix,
                                        const std::wstring* namespaceUri, bool& emptyClose, bool leftOpen,
                                        size_t& nameStart, size_t& nameEnd) {
    const size_t outer = m_declarationCount;
    PushFrame();
    ZRN_Status status;
    if (prefix != kNoPrefix) {
        // A prefixed element: its prefix is declared here unless the enclosing elements bind it.
        for (size_t k = 0; k < m_pending.size(); ++k) {
            if (m_pending[k] == prefix) {
                m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        }
        // The element's own prefix has just left the pending list, so it is not declared twice.
        // The prefixes that remain pending are declared below even where an enclosing element
        // already binds them.
        if (!IsPrefixBound(prefix, outer)) {
            status = DeclarePrefix(prefix);
            if (status != ZRN_STATUS_OK) {
                m_pending.clear();
                return ZRN_FAIL(status);
            }
        }
    } else if (namespaceUri) {
        // The default namespace is declared where the one in force differs.
        const std::wstring* inherited = FindDefault(outer);
        // Without a default in force, "urn:a" is declared and an empty URI needs nothing. With
        // "urn:a" in force, the same URI needs nothing, while an empty one is declared to switch
        // the default off. Comparing addresses first saves the text comparison for shared
        // constants.
        if (inherited ? (inherited != namespaceUri && *inherited != *namespaceUri) : !namespaceUri->empty()) {
            Declaration& declaration = AddDeclaration();
            declaration.m_default = true;
            // Refer copies any text that is not a namespace constant, so the declaration stays
            // valid for the children of an open element after the caller's string is gone.
            declaration.m_defaultUri.Refer(*namespaceUri);
        }
    }
    for (size_t pending : m_pending) {
        status = DeclarePrefix(pending);
        if (status != ZRN_STATUS_OK) {
            m_pending.clear();
            return ZRN_FAIL(status);
        }
    }
    m_pending.clear();

    WriteIndent(m_depth);
    Append('<');
    nameStart = m_outSize;
    status = WriteName(element.GetName(), prefix);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    nameEnd = m_outSize;

    const size_t first = FrameStart();
    bool wroteDefault = false;
    for (size_t k = first; k < m_declarationCount; ++k) {
        const Declaration& declaration = m_declarations[k];
        if (declaration.m_default) {
            Append(" xmlns=\"", 8);
            status = WriteString(declaration.m_defaultUri.Get(), true);
            wroteDefault = true;
        } else {
            Append(" xmlns:", 7);
            status = WriteString(m_prefixes.GetPrefix(declaration.m_namespace), false);
            Append("=\"", 2);
            if (status == ZRN_STATUS_OK) status = WriteString(m_prefixes.GetUri(declaration.m_namespace), true);
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        Append('"');
    }
    for (const auto& attribute : element.GetAttributes()) {
        // A declaration the element carries as an attribute is written once, by the lines above.
        const std::wstring& name = attribute.first;
        if (wroteDefault && name == L"xmlns") continue;
        // Only a prefix declared on this very element suppresses the attribute, whatever URI the
        // attribute holds. Other xmlns attributes are written like ordinary ones.
        if (name.size() > 6 && name.compare(0, 6, L"xmlns:") == 0) {
            bool declared = false;
            for (size_t k = first; k < m_declarationCount; ++k) {
                const Declaration& declaration = m_declarations[k];
                if (!declaration.m_default &&
                    name.compare(6, std::wstring::npos, m_prefixes.GetPrefix(declaration.m_namespace)) == 0) {
                    declared = true;
                }
            }
            if (declared) continue;
        }
        Append(' ');
        status = WriteName(name);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        Append("=\"", 2);
        status = WriteString(attribute.second, true);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        Append('"');
    }
    // A tag left open never closes itself, whatever the element's kind.
    bool selfClose = !leftOpen && (element.GetKind() == ZRN_XmlElement::ZRN_KIND_EMPTY ||
                                   (emptyClose && element.GetValue().empty()));
    // An element of the empty kind closes itself even without the option, and its value, if it has
    // one, is then not written.
    if (!selfClose) {
        Append('>');
        emptyClose = false;
    } else {
        Append(" />", 3);
        emptyClose = true;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlWriter::WriteComment(const ZRN_XmlElement& element) {
    // "--" inside a comment, or a "-" at its end, would end it early or break the document.
    const std::wstring& text = element.GetValue();
    if (text.find(L"--") != std::wstring::npos || (!text.empty() && text.back() == L'-')) {
        ZRN_LOG(ZRN_LOG_ERROR, L"XML writer - a comment cannot hold '--' or end with '-'");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    Append("<!--", 4);
    ZRN_Status status = WriteString(text, false);
    if (status != ZRN_STATUS_OK) {
        // Removes the opening marks and the part of the text already written.
        m_outSize = m_committed;
        return ZRN_FAIL(status);
    }
    Append("-->", 3);
    status = Flush();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// The common way of all element calls. With complete set, it writes start tag, value and end tag
// on one line; otherwise it stops after the value and leaves the element open. A comment opens no
// level in either case, so no WriteEndElement belongs to it.
ZRN_Status ZRN_XmlWriter::WriteOpenElement(const ZRN_XmlElement& element, const std::wstring* namespaceUri,
                                           bool complete) {
    if (!m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (element.GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT) {
        ZRN_Status status = WriteComment(element);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        return ZRN_STATUS_OK;
    }
    m_outSize = m_committed;
    bool emptyClose = complete && (m_options & ZRN_OPTION_SELF_CLOSE_EMPTY) != 0;
    size_t prefix = kNoPrefix;
    // A name that already holds a colon keeps the prefix it came with.
    if (namespaceUri && (m_options & ZRN_OPTION_PREFIXED_ELEMENTS) &&
        element.GetName().find(L':') == std::wstring::npos) {
        if (!m_prefixesReady) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        prefix = m_prefixes.Find(*namespaceUri);
    }
    size_t nameStart = 0;
    size_t nameEnd = 0;
    ZRN_Status status = WriteStartTag(element, prefix, namespaceUri, emptyClose, !complete, nameStart, nameEnd);
    if (status == ZRN_STATUS_OK && !emptyClose) status = WriteString(element.GetValue(), true);
    if (status == ZRN_STATUS_OK && complete && !emptyClose) WriteEndTag(nameStart, nameEnd);
    if (status != ZRN_STATUS_OK) {
        // Nothing of a failed element reaches the buffer.
        m_outSize = m_committed;
        // WriteStartTag pushed a frame before anything could fail, so exactly one is removed here.
        // The element does not count as open, and the caller must not end it.
        PopFrame();
        return ZRN_FAIL(status);
    }
    WriteNewLine();
    // An element left open keeps its name for its end tag.
    if (!complete) m_openNames.append(m_out.get() + nameStart, nameEnd - nameStart);
    // The name had to be copied before this call, which may empty the output and so give its bytes
    // up for the next element.
    status = Flush();
    if (status != ZRN_STATUS_OK) {
        // Cuts off the name just added, so that m_openNames again ends with the enclosing
        // element's name. For a complete element nothing was added and nothing changes.
        m_openNames.resize(m_frames.back().m_name);
        PopFrame();
        return ZRN_FAIL(status);
    }
    if (complete) {
        PopFrame();
    } else {
        // The frame stays, which keeps this element's declarations in force for its children until
        // WriteEndElement removes it.
        ++m_depth;
    }
    return ZRN_STATUS_OK;
}

void ZRN_XmlWriter::WriteEndTag(size_t nameStart, size_t nameEnd) {
    const size_t length = nameEnd - nameStart;
    char* out = Reserve(length + 3);  // may move the output: the name is taken after it
    out[0] = '<';
    out[1] = '/';
    std::memcpy(out + 2, m_out.get() + nameStart, length);
    out[length + 2] = '>';
    m_outSize += length + 3;
}

// Passes no namespace, so no default namespace is declared and the name gets no prefix, even with
// ZRN_OPTION_PREFIXED_ELEMENTS set.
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

// The element's value is written directly after the start tag, before any children. Each
// successful call for an element other than a comment needs its own WriteEndElement.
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

// Closes the innermost open element, with the name taken from m_openNames. The element counts as
// closed even when the flush fails, so the call must not be repeated for it.
ZRN_Status ZRN_XmlWriter::WriteEndElement() {
    if (m_depth == 0 || !m_buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // Lowered before the indent is written, so the end tag lines up with its start tag.
    --m_depth;
    const size_t name = m_frames.back().m_name;
    PopFrame();
    m_outSize = m_committed;
    WriteIndent(m_depth);
    // Open names lie end to end with the innermost last: with "zov" and "item" open the text is
    // "zovitem", name is 3 and length is 4. The five extra bytes are "</", ">" and the line break.
    const size_t length = m_openNames.size() - name;
    char* out = Reserve(length + 5);
    out[0] = '<';
    out[1] = '/';
    std::memcpy(out + 2, m_openNames.data() + name, length);
    out[length + 2] = '>';
    out[length + 3] = '\r';
    out[length + 4] = '\n';
    m_outSize += length + 5;
    m_openNames.resize(name);
    ZRN_Status status = Flush();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
