/*
 * Translates between XML elements and program values with the help of a token table, which pairs
 * names and namespaces with integer identifiers. When reading, Read fetches the next element and
 * finds its identifier, and the getters then convert the value or attributes of that current
 * element. When writing, a setter clears the element and gives it a name and value, the attribute
 * setters add to it, and Write or WriteStart sends it out. Both directions share one element, one
 * namespace and one status, so a token holds a single element at a time. Names that need a prefix
 * can be built only after SetWriter has supplied a writer.
 */
#include "xml/Token.h"
#include <charconv>
#include <cwchar>
#include <limits>
#include "core/Duration.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/Timestamp.h"
#include "xml/TokenText.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

const std::wstring kEmpty;

inline bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Returns -1 both for a character that is no digit and for a digit too large for the base, so '8'
// ends an octal number and 'a' ends a decimal one.
int DigitValue(wchar_t c, int base) {
    int value;
    if (c >= L'0' && c <= L'9') {
        value = c - L'0';
    } else if (c >= L'a' && c <= L'f') {
        value = c - L'a' + 10;
    } else if (c >= L'A' && c <= L'F') {
        value = c - L'A' + 10;
    } else {
        return -1;
    }
    return value < base ? value : -1;
}

// Digits of a base from p, at most maxDigits of them; the magnitude saturates at 2^32.
bool ScanDigits(const wchar_t*& p, const wchar_t* end, int base, uint64_t& magnitude, size_t maxDigits = SIZE_MAX) {
    magnitude = 0;
    size_t count = 0;
    while (p < end && count < maxDigits) {
        int digit = DigitValue(*p, base);
        if (digit < 0) break;
        magnitude = magnitude * base + static_cast<uint64_t>(digit);
        // Clamping at each step keeps the next product below 2^37, so the 64-bit value can't wrap
        // however many digits follow. Callers need only see that the result lies beyond 32 bits.
        if (magnitude > 0x100000000ull) magnitude = 0x100000000ull;
        ++p;
        ++count;
    }
    // False means that there was no digit at all; a number followed by other text succeeds, with p
    // left at the first character not used.
    return count > 0;
}

// "0x" and at most eight hexadecimal digits.
bool ScanHex8(const std::wstring& text, uint32_t& value) {
    // Callers have already checked the two prefix characters, so skipping them stays inside the
    // text. Eight digits fill exactly 32 bits, and further ones are ignored: "0x123456789" gives
    // 0x12345678.
    const wchar_t* p = text.data() + 2;
    uint64_t magnitude;
    if (!ScanDigits(p, text.data() + text.size(), 16, magnitude, 8)) return false;
    value = static_cast<uint32_t>(magnitude);
    return true;
}

// A signed integer as the C library reads "%d" (base 10) or "%i" (base 0: 0x hexadecimal, leading
// 0 octal): white space, an optional sign, digits. The magnitude saturates.
bool ScanInteger(const wchar_t*& p, const wchar_t* end, int base, bool& negative, uint64_t& magnitude) {
    while (p < end && IsSpace(*p)) ++p;
    negative = false;
    if (p < end && (*p == L'+' || *p == L'-')) {
        negative = *p == L'-';
        ++p;
    }
    if (base == 0) {
        // The prefix counts only when a hexadecimal digit follows it. Otherwise the "0" is read as
        // an octal number of its own and the scan stops at the "x".
        if (p + 1 < end && *p == L'0' && (p[1] == L'x' || p[1] == L'X') && DigitValue(p + 2 < end ? p[2] : 0, 16) >= 0) {
            p += 2;
            base = 16;
        } else if (p < end && *p == L'0') {
            // The leading zero is not consumed here, so that a lone "0" still has a digit to scan.
            // "010" gives 8.
            base = 8;
        } else {
            base = 10;
        }
    }
    return ScanDigits(p, end, base, magnitude);
}

// The limit is one higher on the negative side. The magnitude 0x80000000 is handled by the
// comparison, because negating it as an int32_t would overflow.
int32_t ClampInt32(bool negative, uint64_t magnitude) {
    if (negative) {
        return magnitude >= 0x80000000ull ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    }
    return magnitude > 0x7FFFFFFFull ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

int32_t ParseInt32(const std::wstring& text) {
    // A lower-case "0x" is read as a bit pattern, so "0xFFFFFFFF" gives -1. With "0X" the text
    // goes through the signed scan instead, where the same digits are clamped to 2147483647.
    if (text.size() >= 2 && text[0] == L'0' && text[1] == L'x') {
        uint32_t value = 0;
        return ScanHex8(text, value) ? static_cast<int32_t>(value) : 0;
    }
    const wchar_t* p = text.data();
    bool negative;
    uint64_t magnitude;
    // Text without a number gives 0, which a caller can't tell from a stored "0". Text after the
    // number is ignored, so "12px" gives 12.
    if (!ScanInteger(p, text.data() + text.size(), 0, negative, magnitude)) return 0;
    return ClampInt32(negative, magnitude);
}

uint32_t ParseUint32(const std::wstring& text) {
    if (text.size() >= 2 && text[0] == L'0' && text[1] == L'x') {
        uint32_t value = 0;
        return ScanHex8(text, value) ? value : 0;
    }
    const wchar_t* p = text.data();
    bool negative;
    uint64_t magnitude;
    // Base 10 is fixed here, unlike in ParseInt32: "010" gives 10, not 8.
    if (!ScanInteger(p, text.data() + text.size(), 10, negative, magnitude)) return 0;
    uint32_t value = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;  // "%u" takes "-1" as the largest value
}

float ParseFloat(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    // from_chars accepts a leading minus but no plus and no leading white space, so both are
    // removed first.
    if (i < text.size() && text[i] == L'+') ++i;
    // The number is ASCII; gather it and read it independently of the locale.
    char narrow[64];
    size_t n = 0;
    // Gathering ends at white space, at a character outside ASCII or when the buffer is full. No
    // terminator is needed, since from_chars is given the end of the range.
    for (; i < text.size() && n < sizeof(narrow); ++i) {
        wchar_t c = text[i];
        if (c <= 0 || c > 127 || IsSpace(c)) break;
        narrow[n++] = static_cast<char>(c);
    }
    float value = 0.0f;
    auto result = std::from_chars(narrow, narrow + n, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a float: keep the sign and the direction.
        double wide = 0.0;
        std::from_chars(narrow, narrow + n, wide);
        return static_cast<float>(wide);
    }
    // As with the integers, text after the number is ignored and text without a number gives 0:
    // "2.5s" is read as 2.5.
    return result.ec == std::errc() ? value : 0.0f;
}

// n integers separated by "," as "%d,%d[,...]" reads them.
bool ParseIntegers(const std::wstring& text, int32_t* values, int count) {
    const wchar_t* p = text.data();
    const wchar_t* end = text.data() + text.size();
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            // The comma must follow the number directly, while white space after it is skipped by
            // ScanInteger: "10, 20" is accepted and "10 ,20" is not.
            if (p >= end || *p != L',') return false;
            ++p;
        }
        bool negative;
        uint64_t magnitude;
        // Values before the failing one are already written by now, so callers pass a local array
        // and copy from it only on success.
        if (!ScanInteger(p, end, 10, negative, magnitude)) return false;
        values[k] = ClampInt32(negative, magnitude);
    }
    return true;
}

template <class T>
std::wstring NumberText(T value) {
    // The longest 32-bit integer, "-2147483648", has 11 characters, so the conversion can't run
    // out of room. to_chars writes no terminator, and the text therefore ends at result.ptr.
    char narrow[32];
    auto result = std::to_chars(narrow, narrow + sizeof(narrow), value);
    return std::wstring(narrow, result.ptr);
}

// The decimal digits of a number into a text, replacing what it held.
template <class T>
void AssignNumber(std::wstring& text, T value) {
    char narrow[32];
    auto result = std::to_chars(narrow, narrow + sizeof(narrow), value);
    // Widened in place: assign() with byte pointers would build a temporary string first.
    const size_t length = static_cast<size_t>(result.ptr - narrow);
    text.resize(length);
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<wchar_t>(narrow[i]);
}

// A name read as ASCII is exactly a row's name. The name holds no NUL, so the row name's end
// differs from every byte of it and stops the comparison in time.
bool AsciiNameIs(std::string_view name, const wchar_t* rowName) {
    const size_t size = name.size();
    size_t i = 0;
    while (i < size && rowName[i] == static_cast<unsigned char>(name[i])) ++i;
    return i == size && rowName[size] == L'\0';
}

std::wstring FloatText(float value) {
    char narrow[64];
    // Six decimals are always written, so 1.5 gives "1.500000" and magnitudes below half a
    // millionth come out as zero. The largest float has 39 digits before the point, which fits the
    // buffer along with the sign and decimals.
    auto result = std::to_chars(narrow, narrow + sizeof(narrow), static_cast<double>(value), std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return L"0.000000";
    return std::wstring(narrow, result.ptr);
}

std::wstring HexText32(uint32_t value) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = L"0x";
    // Runs from the highest four bits to the lowest and keeps leading zeros, so 255 gives
    // "0x000000FF". ScanHex8 reads such a text back to the same value.
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 15]);
    return text;
}

// A table ends with a row whose name is null. When several rows share an identifier, the first one
// supplies the text.
const TokenTableEntry* FindEnumRow(const TokenTableEntry* table, int32_t value) {
    if (!table) return nullptr;
    for (const TokenTableEntry* row = table; row->m_name; ++row) {
        if (row->m_id == value) return row;
    }
    return nullptr;
}

}  // namespace

ZRN_Token::ZRN_Token() = default;
ZRN_Token::~ZRN_Token() = default;

ZRN_Status ZRN_Token::CheckSet(bool unset) {
    if (unset) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

// Lets a status be passed on within an expression, as the timestamp and duration setters do.
ZRN_Status ZRN_Token::PassUp(ZRN_Status status) {
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// This writer serves only to look up prefixes; the write methods take their own as a parameter.
// Both should be the same object, because a prefix has meaning only in the document that declares
// it.
ZRN_Status ZRN_Token::SetWriter(ZRN_XmlWriter* writer) {
    m_writer = writer;
    return ZRN_STATUS_OK;
}

// Only the pointer is kept, so the string must outlive its use here. The previous one is returned
// so that a caller can put it back after a nested part.
const std::wstring* ZRN_Token::SetNamespace(const std::wstring* namespaceUri) {
    const std::wstring* previous = m_namespace;
    m_namespace = namespaceUri;
    return previous;
}

const TokenTableEntry* ZRN_Token::FindTableEntry(int32_t identifier) const {
    for (const TokenTableEntry* row = GetTokenTable(); row && row->m_name; ++row) {
        if (row->m_id == identifier) return row;
    }
    return nullptr;
}

const wchar_t* ZRN_Token::GetName(int32_t identifier) const {
    const TokenTableEntry* row = FindTableEntry(identifier);
    if (row) return row->m_name;
    ZRN_LOG(ZRN_LOG_ERROR, L"Token - Invalid token identifier specified: %d", identifier);
    return L"???";
}

// ---- Reading ----

ZRN_Status ZRN_Token::Read(ZRN_XmlReader& reader) {
    // Reset first, so that a failed read, a comment or a name not in the table leaves -1 instead
    // of the previous element's identifier.
    m_identifier = -1;
    ZRN_Status status = reader.ReadElement(m_element);
    m_status = status;
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (m_element.GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT) return ZRN_STATUS_OK;
    // Rows whose name differs in the local part are passed over without resolving a namespace.
    std::string_view ascii;
    const bool asAscii = m_element.GetAsciiLocalName(ascii);
    const wchar_t first = m_element.GetLocalNameFirst();
    for (const TokenTableEntry* row = GetTokenTable(); row && row->m_name; ++row) {
        // The tests run from cheap to costly: first character, then local name, then namespace.
        // Most rows normally drop out at the first one.
        if (row->m_name[0] != first) continue;
        if (asAscii ? !AsciiNameIs(ascii, row->m_name) : !m_element.IsLocalName(row->m_name)) continue;
        // A namespace set on the token takes precedence over the one in the row. If the namespace
        // differs the search goes on, since a later row may hold the same local name for another
        // namespace.
        if (m_element.IsNameInNamespace(m_namespace ? m_namespace : row->m_namespace)) {
            m_identifier = row->m_id;
            break;
        }
    }
    // An element that matches no row is still a success. The caller sees the identifier -1 and may
    // pass over the element with SkipElement.
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::SkipElement(ZRN_XmlReader& reader) {
    // Only a start tag has content to skip; for any other kind nothing is read, so the following
    // element isn't lost.
    if (m_element.GetKind() != ZRN_XmlElement::ZRN_KIND_START) return ZRN_STATUS_OK;
    // Nesting is counted, so an element that holds a child of its own name is skipped whole.
    ZRN_XmlElement node;
    // The start tag already read counts as the first level. For <a><a></a></a> the depth goes 1,
    // 2, 1, 0, and the loop ends at the outer end tag.
    size_t depth = 1;
    while (depth > 0) {
        ZRN_Status status = reader.ReadElement(node);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (node.GetKind() == ZRN_XmlElement::ZRN_KIND_START) {
            ++depth;
        } else if (node.GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
            --depth;
        }
    }
    // Reading into a separate node has kept the start tag in m_element, so its name can be
    // compared with that of the tag that brought the depth to zero.
    if (node.GetName() != m_element.GetName()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Token - element '%S' closed by '%S'", m_element.GetName().c_str(),
                node.GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::ReadEnd(ZRN_XmlReader& reader) {
    // Saved before the call because Read overwrites m_identifier. The token must still hold the
    // identifier of the element to be closed.
    int32_t identifier = m_identifier;
    ZRN_Status status = Read(reader);
    // The very next node must be the matching end tag: a child element or a comment in between
    // fails too. A read error is also reported as an invalid format, which replaces the reader's
    // own status.
    if (status != ZRN_STATUS_OK || m_identifier != identifier || m_element.GetKind() != ZRN_XmlElement::ZRN_KIND_END) {
        m_status = ZRN_STATUS_FILE_INVALID_FORMAT;
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::ReadEndIfNotEmpty(ZRN_XmlReader& reader) {
    // An element written as <a/> has no end tag of its own, so reading on here would consume
    // whatever follows it.
    if (IsEmptyElement()) return ZRN_STATUS_OK;
    ZRN_Status status = ReadEnd(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Meant for a loop over children: one token keeps the start tag while another reads on, until it
// meets the end tag of the same name.
bool ZRN_Token::IsEndOf(const ZRN_Token& other) const {
    return m_element.GetKind() == ZRN_XmlElement::ZRN_KIND_END && m_element.IsSameName(other.m_element);
}

// ---- Values ----

bool ZRN_Token::GetBool() const {
    // The comparison is exact, so "TRUE" and "1" give false. GetAttributeBool differs in that it
    // ignores case.
    return m_element.GetValue() == L"true";
}

int32_t ZRN_Token::GetInt32() const {
    return ParseInt32(m_element.GetValue());
}

uint32_t ZRN_Token::GetUint32() const {
    return ParseUint32(m_element.GetValue());
}

float ZRN_Token::GetFloat() const {
    return ParseFloat(m_element.GetValue());
}

ZRN_Status ZRN_Token::GetPoint(int32_t& x, int32_t& y) const {
    int32_t values[2];
    // Both numbers are parsed before either output is assigned, so x and y keep their values on
    // failure. Numbers beyond the int32_t range are clamped, not rejected.
    if (!ParseIntegers(m_element.GetValue(), values, 2)) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    x = values[0];
    y = values[1];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetSize(int32_t& cx, int32_t& cy) const {
    // A size has the same "a,b" text as a point, and cx and cy are likewise unchanged on failure.
    ZRN_Status status = GetPoint(cx, cy);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    int32_t values[4];
    if (!ParseIntegers(m_element.GetValue(), values, 4)) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    left = values[0];
    top = values[1];
    right = values[2];
    bottom = values[3];
    return ZRN_STATUS_OK;
}

int32_t ZRN_Token::GetEnum(const TokenTableEntry* table) const {
    if (!table) return -1;
    // The first row's namespace stands in for every row that has none of its own, so a table needs
    // to name it only once.
    const std::wstring* tableNamespace = table->m_namespace;
    const TokenTableEntry* row = table;
    for (; row->m_name; ++row) {
        if (m_element.IsValueNamed(row->m_name, row->m_namespace ? row->m_namespace : tableNamespace)) {
            return row->m_id;
        }
    }
    // Here row is the closing row with the null name, so its identifier is the table's own result
    // for an unknown value. A table that needs a special "unknown" value sets it there.
    return row->m_id;
}

ZRN_Status ZRN_Token::GetTimestamp(ZRN_Timestamp& timestamp, int32_t form) const {
    ZRN_Status status;
    if (form == 0) {
        // The length is checked before parsing, so form 0 accepts no shorter text and nothing
        // after the nineteenth character.
        if (m_element.GetValue().size() != 19) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        status = timestamp.Parse(m_element.GetValue(), ZRN_Timestamp::ZRN_FORM_LOG);
    } else if (form == 1) {
        status = timestamp.Parse(m_element.GetValue(), ZRN_Timestamp::ZRN_FORM_ISO_DATE_TIME);
    } else {
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetDuration(ZRN_Duration& duration, bool unset) const {
    // With unset true the call fails before the text is looked at, and duration stays untouched.
    ZRN_Status status = CheckSet(unset);
    if (status != ZRN_STATUS_OK) return status;
    status = duration.Parse(m_element.GetValue(), ZRN_Duration::ZRN_FORM_ISO_DURATION);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetQName(ZRN_XsQName& name) const {
    name.SetLocalName(m_element.GetValue());
    // A prefix has meaning only through the declarations in scope at this element, so it is
    // resolved now, before the next Read replaces the element.
    name.SetNamespace(m_element.FindNamespaceUri(m_element.GetValue(), true));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetValueList(std::deque<std::wstring>& items, int mode) const {
    SplitValueList(m_element.GetValue(), items, mode);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetValueQNameList(std::deque<ZRN_XsQName>& names, int mode) const {
    std::deque<std::wstring> items;
    SplitValueList(m_element.GetValue(), items, mode);
    for (const std::wstring& item : items) {
        ZRN_XsQName name;
        name.SetLocalName(item);
        name.SetNamespace(m_element.FindNamespaceUri(item, true));
        // Names are appended and the list isn't cleared first, so entries already in it stay in
        // front.
        names.push_back(std::move(name));
    }
    return ZRN_STATUS_OK;
}

uint32_t ZRN_Token::GetHexLength() const {
    // Two digits make one byte and the division drops an odd last digit: "ABC" counts as 1.
    return static_cast<uint32_t>(m_element.GetValue().size() / 2);
}

ZRN_Status ZRN_Token::GetHexBytes(uint8_t* bytes, uint32_t maxCount) const {
    uint32_t count = GetHexLength();
    // Longer data is cut to the caller's buffer without an error; compare with GetHexLength to
    // notice it. A null buffer is accepted when there is nothing to copy.
    if (count > maxCount) count = maxCount;
    if (count > 0 && !bytes) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const std::wstring& text = m_element.GetValue();
    for (uint32_t i = 0; i < count; ++i) {
        int high = DigitValue(text[2 * i], 16);
        int low = DigitValue(text[2 * i + 1], 16);
        // Bytes before the bad digit have already been stored, so the buffer contents must not be
        // used after a failure.
        if (high < 0 || low < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        // The first digit is the upper half: "1F" gives 1 * 16 + 15 = 31.
        bytes[i] = static_cast<uint8_t>((high << 4) | low);
    }
    return ZRN_STATUS_OK;
}

// ---- Attributes of the current element ----

ZRN_Status ZRN_Token::GetAttribute(const wchar_t* localName, const std::wstring* namespaceUri, std::wstring& text,
                                   bool* present) const {
    // A missing attribute is not an error: the status is still OK and the text is emptied, so no
    // old value remains. Only present tells a missing attribute from an empty one.
    const std::wstring* value = m_element.FindAttribute(localName, namespaceUri);
    if (present) *present = value != nullptr;
    if (value) {
        text = *value;
    } else {
        text.clear();
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetPlainAttribute(const wchar_t* name, std::wstring& text, bool* present) const {
    const std::wstring* value = m_element.FindAttribute(name);
    if (present) *present = value != nullptr;
    if (value) {
        text = *value;
    } else {
        text.clear();
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetAttributeBool(const wchar_t* localName, const std::wstring* namespaceUri, bool& value,
                                       bool* present) const {
    const std::wstring* text = m_element.FindAttribute(localName, namespaceUri);
    if (present) *present = text != nullptr;
    // The null test comes first, so a missing attribute gives false without being compared.
    value = text && CompareNoCase(*text, L"true") == 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetAttributeInt32(const wchar_t* localName, const std::wstring* namespaceUri, int32_t& value,
                                        bool* present) const {
    const std::wstring* text = m_element.FindAttribute(localName, namespaceUri);
    if (present) *present = text != nullptr;
    value = text ? ParseInt32(*text) : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetAttributeUint32(const wchar_t* localName, const std::wstring* namespaceUri, uint32_t& value,
                                         int /*form*/, bool* present) const {
    const std::wstring* text = m_element.FindAttribute(localName, namespaceUri);
    if (present) *present = text != nullptr;
    // ParseUint32 recognizes hexadecimal text by its "0x" prefix, so both written forms are read
    // without consulting the form argument.
    value = text ? ParseUint32(*text) : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetAttributeFloat(const wchar_t* localName, const std::wstring* namespaceUri, float& value,
                                        bool* present) const {
    const std::wstring* text = m_element.FindAttribute(localName, namespaceUri);
    if (present) *present = text != nullptr;
    value = text ? ParseFloat(*text) : 0.0f;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetAttributeQName(const wchar_t* localName, const std::wstring* namespaceUri,
                                        ZRN_XsQName& name, bool* present) const {
    // Cleared first, so that a missing attribute doesn't leave the local name or namespace of an
    // earlier call.
    name.Clear();
    const std::wstring* text = m_element.FindAttribute(localName, namespaceUri);
    if (present) *present = text != nullptr;
    if (text) {
        name.SetLocalName(*text);
        name.SetNamespace(m_element.FindNamespaceUri(*text, true));
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::GetAttributeList(const wchar_t* localName, const std::wstring* namespaceUri,
                                       std::deque<std::wstring>& items, int mode, bool* present) const {
    // Emptied before the lookup, so a missing attribute gives an empty list.
    items.clear();
    const std::wstring* text = m_element.FindAttribute(localName, namespaceUri);
    if (present) *present = text != nullptr;
    if (text) SplitValueList(*text, items, mode);
    return ZRN_STATUS_OK;
}

// ---- Preparing an element ----

const TokenTableEntry* ZRN_Token::Prepare(int32_t identifier) {
    m_identifier = identifier;
    // This drops the previous element's content, so attributes must be set after the call that
    // sets the identifier or value.
    m_element.Clear();
    const TokenTableEntry* row = FindTableEntry(identifier);
    if (row) {
        m_element.GetNameBuffer().assign(row->m_name);
        // The row's namespace replaces the one set on the token, and Write then uses it. A row
        // without a namespace leaves the current one in force.
        if (row->m_namespace) m_namespace = row->m_namespace;
    }
    return row;
}

ZRN_Token& ZRN_Token::SetIdentifier(int32_t identifier) {
    Prepare(identifier);
    return *this;
}

ZRN_Token& ZRN_Token::SetValue(int32_t identifier, const wchar_t* text) {
    Prepare(identifier);
    m_element.SetValue(text);
    return *this;
}

ZRN_Token& ZRN_Token::SetValue(int32_t identifier, const std::wstring& text) {
    Prepare(identifier);
    m_element.SetValue(text);
    return *this;
}

ZRN_Token& ZRN_Token::SetValueAscii(int32_t identifier, const char* text) {
    Prepare(identifier);
    // A null text leaves the value empty, as Prepare made it.
    if (text) AsciiToWide(text, m_element.GetValueBuffer(), ZRN_CONVERT_REPLACE);
    return *this;
}

ZRN_Token& ZRN_Token::SetValueInt32(int32_t identifier, int32_t value) {
    Prepare(identifier);
    // The number goes straight into the element's own buffer, which avoids a temporary string for
    // each value written.
    AssignNumber(m_element.GetValueBuffer(), value);
    return *this;
}

ZRN_Token& ZRN_Token::SetValueUint32(int32_t identifier, uint32_t value, int form) {
    Prepare(identifier);
    // Form 1 writes eight hexadecimal digits, so 255 becomes "0x000000FF"; other forms write it in
    // decimal, "255".
    if (form == 1) {
        m_element.SetValue(HexText32(value));
    } else {
        AssignNumber(m_element.GetValueBuffer(), value);
    }
    return *this;
}

ZRN_Token& ZRN_Token::SetValueFloat(int32_t identifier, float value) {
    Prepare(identifier);
    m_element.SetValue(FloatText(value));
    return *this;
}

ZRN_Token& ZRN_Token::SetValueBool(int32_t identifier, bool value) {
    Prepare(identifier);
    m_element.GetValueBuffer().assign(value ? L"true" : L"false");
    return *this;
}

ZRN_Token& ZRN_Token::SetValuePoint(int32_t identifier, int32_t x, int32_t y) {
    Prepare(identifier);
    // Writes the form that GetPoint reads, with no space before the comma: 10 and -5 give "10,-5".
    m_element.SetValue(NumberText(x) + L"," + NumberText(y));
    return *this;
}

ZRN_Token& ZRN_Token::SetValueRect(int32_t identifier, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Prepare(identifier);
    m_element.SetValue(NumberText(left) + L"," + NumberText(top) + L"," + NumberText(right) + L"," +
                       NumberText(bottom));
    return *this;
}

ZRN_Token& ZRN_Token::SetValueHex(int32_t identifier, const uint8_t* bytes, uint32_t count) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    Prepare(identifier);
    std::wstring& value = m_element.GetValueBuffer();
    // Null bytes give an empty value, whatever the count is.
    if (!bytes) return *this;
    value.reserve(count * 2);
    for (uint32_t i = 0; i < count; ++i) {
        // The upper half comes first, so 0x1F becomes "1F" and GetHexBytes restores the same byte.
        value.push_back(kDigits[bytes[i] >> 4]);
        value.push_back(kDigits[bytes[i] & 15]);
    }
    return *this;
}

ZRN_Token& ZRN_Token::SetValueEnum(int32_t identifier, int32_t value, const TokenTableEntry* table) {
    Prepare(identifier);
    const TokenTableEntry* row = FindEnumRow(table, value);
    const wchar_t* text = row ? row->m_name : L"???";
    std::wstring& out = m_element.GetValueBuffer();
    ZRN_Status status = ZRN_STATUS_OK;
    // The first row alone decides whether the text gets a prefix, and its namespace is used for
    // the whole table.
    if (table && table->m_namespace) {
        // The prefix, ":" and the enumerator, built in place.
        if (!m_writer) {
            status = ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        } else {
            // The prefix is written into the value buffer itself, and the colon and name are then
            // appended to it.
            status = m_writer->GetPrefix(*table->m_namespace, out);
            if (status != ZRN_STATUS_OK) status = ZRN_FAIL(status);
        }
        if (status == ZRN_STATUS_OK) {
            out.push_back(L':');
            out.append(text);
        } else {
            // Empties the buffer, so that a failed prefix lookup leaves no partial text as the
            // value.
            out.clear();
        }
    } else {
        out.assign(text);
    }
    StoreStatus(status);
    return *this;
}

ZRN_Token& ZRN_Token::SetValueTimestamp(int32_t identifier, const ZRN_Timestamp& timestamp, int32_t form) {
    Prepare(identifier);
    ZRN_Status status;
    std::wstring text;
    if (form == 0) {
        status = PassUp(timestamp.Format(text, ZRN_Timestamp::ZRN_FORM_LOG));
    } else if (form == 1) {
        status = PassUp(timestamp.Format(text, ZRN_Timestamp::ZRN_FORM_ISO_DATE_TIME));
    } else {
        status = ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // The text is taken over only after successful formatting; otherwise the element keeps its
    // name and an empty value.
    if (status == ZRN_STATUS_OK) m_element.SetValue(text);
    StoreStatus(status);
    return *this;
}

ZRN_Token& ZRN_Token::SetValueDuration(int32_t identifier, const ZRN_Duration& duration, bool unset) {
    Prepare(identifier);
    // The flag is checked before formatting, so an unset duration gives an element with an empty
    // value and a failure status, not a made-up duration.
    ZRN_Status status = CheckSet(unset);
    if (status == ZRN_STATUS_OK) {
        std::wstring text;
        status = PassUp(duration.Format(text, ZRN_Duration::ZRN_FORM_ISO_DURATION));
        if (status == ZRN_STATUS_OK) m_element.SetValue(text);
    }
    StoreStatus(status);
    return *this;
}

ZRN_Token& ZRN_Token::SetValueList(int32_t identifier, const std::deque<std::wstring>& items, int mode) {
    Prepare(identifier);
    JoinValueList(m_element.GetValueBuffer(), items, mode);
    return *this;
}

ZRN_Token& ZRN_Token::SetValueQName(int32_t identifier, const ZRN_XsQName& name) {
    Prepare(identifier);
    std::wstring text;
    ZRN_Status status = FormatQName(name, text);
    if (status == ZRN_STATUS_OK) {
        m_element.SetValue(text);
    } else {
        StoreStatus(status);
    }
    return *this;
}

ZRN_Token& ZRN_Token::SetValueQNameList(int32_t identifier, const std::deque<ZRN_XsQName>& names, int mode) {
    Prepare(identifier);
    std::deque<std::wstring> items;
    ZRN_Status status = ZRN_STATUS_OK;
    for (const ZRN_XsQName& name : names) {
        std::wstring text;
        status = FormatQName(name, text);
        // One name that can't be formatted ends the loop, and the value then stays empty instead
        // of holding part of the list.
        if (status != ZRN_STATUS_OK) break;
        items.push_back(std::move(text));
    }
    if (status == ZRN_STATUS_OK) JoinValueList(m_element.GetValueBuffer(), items, mode);
    StoreStatus(status);
    return *this;
}

ZRN_Token& ZRN_Token::SetName(const wchar_t* name) {
    // For a name that isn't in the table. The identifier and namespace of the token stay as they
    // were, and a null name leaves the element unnamed.
    m_element.Clear();
    if (name) m_element.SetName(name);
    return *this;
}

ZRN_Status ZRN_Token::QualifyName(const std::wstring& localName, const std::wstring* namespaceUri,
                                  std::wstring& name) {
    // Without a namespace the local name is used as it is and no writer is needed. With one, a
    // prefix "p" and the name "Item" give "p:Item".
    if (!namespaceUri) {
        name = localName;
        return ZRN_STATUS_OK;
    }
    if (!m_writer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // A separate string receives the prefix, so name is unchanged if the lookup fails.
    std::wstring prefix;
    ZRN_Status status = m_writer->GetPrefix(*namespaceUri, prefix);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    name = prefix;
    name.push_back(L':');
    name += localName;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::FormatQName(const ZRN_XsQName& name, std::wstring& text) {
    if (!name.HasNamespace()) {
        text = name.GetLocalName();
        return ZRN_STATUS_OK;
    }
    ZRN_Status status = QualifyName(name.GetLocalName(), &name.GetNamespace(), text);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// ---- Attributes of the element being prepared ----

ZRN_Status ZRN_Token::StoreAttribute(const wchar_t* localName, const std::wstring* namespaceUri,
                                     const std::wstring& text, bool add) {
    std::wstring name;
    // The attribute setters all end here, so qualifying the name and storing the status are done
    // in one place. A null local name is treated as empty.
    ZRN_Status status = QualifyName(localName ? localName : L"", namespaceUri, name);
    if (status == ZRN_STATUS_OK) {
        status = add ? m_element.AddAttribute(name, text) : m_element.SetAttribute(name, text);
    }
    // The status is both stored and returned, so a caller may set several attributes without
    // checking each call.
    StoreStatus(status);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::SetAttribute(const wchar_t* localName, const std::wstring* namespaceUri,
                                   const std::wstring& text) {
    return StoreAttribute(localName, namespaceUri, text, false);
}

ZRN_Status ZRN_Token::AddAttribute(const wchar_t* localName, const std::wstring* namespaceUri,
                                   const std::wstring& text) {
    return StoreAttribute(localName, namespaceUri, text, true);
}

ZRN_Status ZRN_Token::SetPlainAttribute(const wchar_t* name, const std::wstring& text) {
    return StoreAttribute(name, nullptr, text, false);
}

ZRN_Status ZRN_Token::SetAttributeInt32(const wchar_t* localName, const std::wstring* namespaceUri, int32_t value) {
    return StoreAttribute(localName, namespaceUri, NumberText(value), false);
}

ZRN_Status ZRN_Token::SetAttributeUint32(const wchar_t* localName, const std::wstring* namespaceUri, uint32_t value,
                                         int form) {
    // The same two forms as in SetValueUint32, so GetAttributeUint32 can read back either.
    return StoreAttribute(localName, namespaceUri, form == 1 ? HexText32(value) : NumberText(value), false);
}

ZRN_Status ZRN_Token::SetAttributeFloat(const wchar_t* localName, const std::wstring* namespaceUri, float value) {
    return StoreAttribute(localName, namespaceUri, FloatText(value), false);
}

ZRN_Status ZRN_Token::SetAttributeBool(const wchar_t* localName, const std::wstring* namespaceUri, bool value) {
    return StoreAttribute(localName, namespaceUri, value ? L"true" : L"false", false);
}

ZRN_Status ZRN_Token::SetAttributeEnum(const wchar_t* localName, const std::wstring* namespaceUri, int32_t value,
                                       const TokenTableEntry* table) {
    const TokenTableEntry* row = FindEnumRow(table, value);
    // A value without a row leaves the attribute out and still reports success, so a reader sees
    // it as missing. The name is written without a prefix, even if the table has a namespace.
    if (!row) return ZRN_STATUS_OK;
    return StoreAttribute(localName, namespaceUri, row->m_name, false);
}

ZRN_Status ZRN_Token::SetAttributeQName(const wchar_t* localName, const std::wstring* namespaceUri,
                                        const ZRN_XsQName& name) {
    std::wstring text;
    ZRN_Status status = FormatQName(name, text);
    if (status != ZRN_STATUS_OK) {
        // StoreAttribute isn't reached on this path, so the failure has to be stored here.
        StoreStatus(status);
        return ZRN_FAIL(status);
    }
    return StoreAttribute(localName, namespaceUri, text, false);
}

ZRN_Status ZRN_Token::SetAttributeList(const wchar_t* localName, const std::wstring* namespaceUri,
                                       const std::deque<std::wstring>& items, int mode) {
    std::wstring text;
    JoinValueList(text, items, mode);
    return StoreAttribute(localName, namespaceUri, text, false);
}

// ---- Writing ----

ZRN_Status ZRN_Token::Write(ZRN_XmlWriter& writer) {
    // An earlier failure is returned before the writer is touched, so an element with an
    // incomplete value isn't sent out. Each later write on this token also stops here while the
    // status remains.
    if (m_status != ZRN_STATUS_OK) return ZRN_FAIL(m_status);
    m_status = m_namespace ? writer.WriteElementNamespaced(m_element, m_namespace) : writer.WriteElement(m_element);
    if (m_status != ZRN_STATUS_OK) return ZRN_FAIL(m_status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::WriteStart(ZRN_XmlWriter& writer) {
    if (m_status != ZRN_STATUS_OK) return ZRN_FAIL(m_status);
    // The start tag stays open for children, so each successful call needs a WriteEnd after them.
    // As in Write, the token's namespace decides which writer call is used.
    m_status = m_namespace ? writer.WriteStartElementNamespaced(m_element, m_namespace)
                           : writer.WriteStartElement(m_element);
    if (m_status != ZRN_STATUS_OK) return ZRN_FAIL(m_status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Token::WriteEnd(ZRN_XmlWriter& writer) {
    // The element is cleared even when the status check then stops the call. Its name isn't
    // needed, since WriteEndElement takes none, so the token may have prepared child elements in
    // the meantime.
    m_element.Clear();
    if (m_status != ZRN_STATUS_OK) return ZRN_FAIL(m_status);
    m_status = writer.WriteEndElement();
    if (m_status != ZRN_STATUS_OK) return ZRN_FAIL(m_status);
    return ZRN_STATUS_OK;
}
