/*
 * Implements a tagged value: m_type names the kind, and m_word holds either the value itself or a
 * pointer to a heap payload. A setter reuses a payload of the same type or frees the old one, then
 * stores the new type and word. The getters that return a status refuse a mismatched type with
 * ZRN_STATUS_INVALID_CALL. An owning type with a zero word is a legal state, the absent payload,
 * left by a null argument or a failed allocation; comparison and most stream output tell it apart
 * from an empty value.
 */
#include "core/Variant.h"
#include <bit>
#include <charconv>
#include <new>
#include <ostream>
#include "core/StringConvert.h"

namespace {

// Owned payloads are made without letting an allocation failure escape: the payload stays
// absent instead.
template <typename T, typename... Args>
uintptr_t NewPayload(Args&&... args) {
    try {
        return reinterpret_cast<uintptr_t>(new T(std::forward<Args>(args)...));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void WriteDecimal(std::wostream& stream, uint64_t value, bool negative) {
    // Room for a sign and the 20 digits of the largest uint64_t, 18446744073709551615, so the
    // conversion cannot run out of space.
    char digits[24];
    char* p = digits;
    if (negative) *p++ = '-';
    // to_chars knows nothing of the stream's locale or number base, so a stream set to hex or to
    // digit grouping still gets plain decimal digits.
    const auto result = std::to_chars(p, digits + sizeof(digits), value);
    stream << std::wstring(digits, result.ptr);
}

}  // namespace

ZRN_Variant::ZRN_Variant(ZRN_Variant&& other) noexcept : m_word(other.m_word), m_type(other.m_type) {
    // The source gives up its pointer; otherwise both variants would delete the same payload.
    other.m_word = 0;
    other.m_type = ZRN_VARIANT_TYPE_UNSET;
}

ZRN_Variant& ZRN_Variant::operator=(const ZRN_Variant& other) {
    // CopyFrom frees this variant's payload before it reads the other's, so self-assignment would
    // read a deleted object.
    if (this != &other) CopyFrom(other);
    return *this;
}

ZRN_Variant& ZRN_Variant::operator=(ZRN_Variant&& other) noexcept {
    if (this != &other) {
        FreePayload();
        m_word = other.m_word;
        m_type = other.m_type;
        other.m_word = 0;
        other.m_type = ZRN_VARIANT_TYPE_UNSET;
    }
    return *this;
}

// These are the types whose word is a heap pointer owned by the variant. The list must agree with
// the cases in FreePayload and the deep copies in CopyFrom.
bool ZRN_Variant::IsOwningType(int32_t type) {
    return type == ZRN_VARIANT_TYPE_OCTET_STRING || type == ZRN_VARIANT_TYPE_ASCII ||
           type == ZRN_VARIANT_TYPE_UNICODE || type == ZRN_VARIANT_TYPE_OID;
}

void ZRN_Variant::FreePayload() {
    // m_type decides how the word is deleted, so callers must change the type only after this
    // call. The type is left as it was, and a zero word is harmless because deleting a null
    // pointer does nothing.
    switch (m_type) {
    case ZRN_VARIANT_TYPE_OCTET_STRING:
    case ZRN_VARIANT_TYPE_ASCII: delete Bytes(); break;
    case ZRN_VARIANT_TYPE_UNICODE: delete Wide(); break;
    case ZRN_VARIANT_TYPE_OID: delete Oid(); break;
    default: break;
    }
    m_word = 0;
}

void ZRN_Variant::Clear() {
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_UNSET;
}

// Copies values by word and owned payloads by duplicating them. FreePayload has already zeroed the
// word, so an absent payload in the source, or a failed allocation here, leaves the copy with the
// right type and no payload.
void ZRN_Variant::CopyFrom(const ZRN_Variant& other) {
    FreePayload();
    m_type = other.m_type;
    switch (other.m_type) {
    case ZRN_VARIANT_TYPE_INT32:
    case ZRN_VARIANT_TYPE_UINT32:
    case ZRN_VARIANT_TYPE_FLOAT:
    // Only the pointer is copied: both variants then refer to the same object, and neither deletes
    // it.
    case ZRN_VARIANT_TYPE_OBJECT:
    case ZRN_VARIANT_TYPE_STATUS: m_word = other.m_word; break;
    case ZRN_VARIANT_TYPE_OCTET_STRING:
    case ZRN_VARIANT_TYPE_ASCII:
        if (other.m_word) m_word = NewPayload<std::string>(*other.Bytes());
        break;
    case ZRN_VARIANT_TYPE_UNICODE:
        if (other.m_word) m_word = NewPayload<std::wstring>(*other.Wide());
        break;
    case ZRN_VARIANT_TYPE_OID:
        if (other.m_word) {
            m_word = NewPayload<ZRN_ObjectIdentifier>();
            if (m_word) Oid()->Assign(*other.Oid());
        }
        break;
    default: break;
    }
}

void ZRN_Variant::SetNull() {
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_NULL;
}

void ZRN_Variant::SetInt32(int32_t value) {
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_INT32;
    // Going through uint32_t keeps the upper half of a 64-bit word zero: -1 is stored as
    // 0xFFFFFFFF, not sign-extended.
    m_word = static_cast<uint32_t>(value);
}

void ZRN_Variant::SetUint32(uint32_t value) {
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_UINT32;
    m_word = value;
}

void ZRN_Variant::SetFloat(float value) {
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_FLOAT;
    // Keeps the bit pattern rather than converting the number: 1.0f is stored as 0x3F800000.
    m_word = std::bit_cast<uint32_t>(value);
}

void ZRN_Variant::SetOctetString(const std::string& bytes) {
    // A payload of the same type is assigned in place, which spares a new string object. An absent
    // payload has nothing to assign to and takes the allocating path below.
    if (m_type == ZRN_VARIANT_TYPE_OCTET_STRING && m_word) {
        try {
            *Bytes() = bytes;
        } catch (const std::bad_alloc&) {
            // If the assignment runs out of memory the old bytes are dropped too, so the variant
            // reads as absent instead of keeping a stale value.
            FreePayload();
        }
        return;
    }
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_OCTET_STRING;
    m_word = NewPayload<std::string>(bytes);
}

void ZRN_Variant::SetOctetString(const void* data, size_t length) {
    // Null data gives an absent payload whatever the length, while non-null data of length 0 gives
    // a present, empty string. The two compare unequal.
    if (data == nullptr) {
        FreePayload();
        m_type = ZRN_VARIANT_TYPE_OCTET_STRING;
        return;
    }
    SetOctetString(std::string(static_cast<const char*>(data), length));
}

void ZRN_Variant::SetAscii(const char* text) {
    if (text == nullptr) {
        FreePayload();
        m_type = ZRN_VARIANT_TYPE_ASCII;
        return;
    }
    if (m_type == ZRN_VARIANT_TYPE_ASCII && m_word) {
        try {
            // Copies up to the terminating zero, so unlike an octet string this type cannot take
            // in embedded zeros here.
            Bytes()->assign(text);
        } catch (const std::bad_alloc&) {
            FreePayload();
        }
        return;
    }
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_ASCII;
    m_word = NewPayload<std::string>(text);
}

void ZRN_Variant::SetUnicode(const wchar_t* text) {
    if (text == nullptr) {
        FreePayload();
        m_type = ZRN_VARIANT_TYPE_UNICODE;
        return;
    }
    if (m_type == ZRN_VARIANT_TYPE_UNICODE && m_word) {
        try {
            Wide()->assign(text);
        } catch (const std::bad_alloc&) {
            FreePayload();
        }
        return;
    }
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_UNICODE;
    m_word = NewPayload<std::wstring>(text);
}

void ZRN_Variant::SetUnicode(const std::wstring& text) {
    // Taking a std::wstring keeps embedded zero characters, which the pointer overload would cut
    // off.
    if (m_type == ZRN_VARIANT_TYPE_UNICODE && m_word) {
        try {
            *Wide() = text;
        } catch (const std::bad_alloc&) {
            FreePayload();
        }
        return;
    }
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_UNICODE;
    m_word = NewPayload<std::wstring>(text);
}

void ZRN_Variant::SetOid(const ZRN_ObjectIdentifier& oid) {
    if (m_type == ZRN_VARIANT_TYPE_OID && m_word) {
        *Oid() = oid;
        return;
    }
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_OID;
    m_word = NewPayload<ZRN_ObjectIdentifier>();
    if (m_word) Oid()->Assign(oid);
}

void ZRN_Variant::SetObject(void* object) {
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_OBJECT;
    // The object is borrowed: FreePayload has no case for this type, so the caller must keep it
    // alive as long as the pointer is used.
    m_word = reinterpret_cast<uintptr_t>(object);
}

void ZRN_Variant::SetStatus(ZRN_Status status) {
    FreePayload();
    m_type = ZRN_VARIANT_TYPE_STATUS;
    m_word = static_cast<uint32_t>(status);
}

ZRN_Status ZRN_Variant::GetInt32(int32_t& value) const {
    // Accepts the unsigned type as well and reinterprets its 32 bits: a stored 4294967295 is read
    // as -1.
    if (m_type != ZRN_VARIANT_TYPE_INT32 && m_type != ZRN_VARIANT_TYPE_UINT32) return ZRN_STATUS_INVALID_CALL;
    value = static_cast<int32_t>(static_cast<uint32_t>(m_word));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Variant::GetFloat(float& value) const {
    if (m_type != ZRN_VARIANT_TYPE_FLOAT) return ZRN_STATUS_INVALID_CALL;
    value = std::bit_cast<float>(static_cast<uint32_t>(m_word));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Variant::GetOctetString(std::string& bytes) const {
    if (m_type != ZRN_VARIANT_TYPE_OCTET_STRING) return ZRN_STATUS_INVALID_CALL;
    // An absent payload still succeeds and reads as empty, so a caller who needs the difference
    // must check IsPayloadAbsent. The ASCII, Unicode and OID getters follow the same rule.
    if (m_word) bytes = *Bytes(); else bytes.clear();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Variant::GetAscii(std::string& text) const {
    if (m_type != ZRN_VARIANT_TYPE_ASCII) return ZRN_STATUS_INVALID_CALL;
    if (m_word) text = *Bytes(); else text.clear();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Variant::GetUnicode(std::wstring& text) const {
    if (m_type != ZRN_VARIANT_TYPE_UNICODE) return ZRN_STATUS_INVALID_CALL;
    if (m_word) text = *Wide(); else text.clear();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Variant::GetOid(ZRN_ObjectIdentifier& oid) const {
    if (m_type != ZRN_VARIANT_TYPE_OID) return ZRN_STATUS_INVALID_CALL;
    if (m_word) oid = *Oid(); else oid = ZRN_ObjectIdentifier();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Variant::GetObject(void*& object) const {
    if (m_type != ZRN_VARIANT_TYPE_OBJECT) return ZRN_STATUS_INVALID_CALL;
    object = reinterpret_cast<void*>(m_word);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Variant::GetStatus(ZRN_Status& status) const {
    if (m_type != ZRN_VARIANT_TYPE_STATUS) return ZRN_STATUS_INVALID_CALL;
    // Narrowing to 32 bits before the signed cast restores the sign of a negative status, which
    // SetStatus stored zero-extended.
    status = static_cast<ZRN_Status>(static_cast<int32_t>(static_cast<uint32_t>(m_word)));
    return ZRN_STATUS_OK;
}

std::string ZRN_Variant::GetOctetStringCopy() const {
    // A wrong type and an absent payload both give an empty result here, with no status to tell
    // them apart.
    if (m_type == ZRN_VARIANT_TYPE_OCTET_STRING && m_word) return *Bytes();
    return std::string();
}

std::wstring ZRN_Variant::GetUnicodeCopy() const {
    if (m_type == ZRN_VARIANT_TYPE_UNICODE && m_word) return *Wide();
    return std::wstring();
}

ZRN_ObjectIdentifier ZRN_Variant::GetOidCopy() const {
    if (m_type == ZRN_VARIANT_TYPE_OID && m_word) return *Oid();
    return ZRN_ObjectIdentifier();
}

bool ZRN_Variant::operator==(const ZRN_Variant& other) const {
    // Types are never converted for comparison: an int32 5 and a uint32 5 are unequal.
    if (m_type != other.m_type) return false;
    switch (m_type) {
    case ZRN_VARIANT_TYPE_INT32:
    case ZRN_VARIANT_TYPE_UINT32:
    case ZRN_VARIANT_TYPE_OBJECT:
    case ZRN_VARIANT_TYPE_STATUS: return m_word == other.m_word;
    case ZRN_VARIANT_TYPE_FLOAT:
        // Compared as numbers, not as bits: 0.0f and -0.0f are equal although their words differ,
        // and a NaN is unequal even to itself.
        return std::bit_cast<float>(static_cast<uint32_t>(m_word)) ==
               std::bit_cast<float>(static_cast<uint32_t>(other.m_word));
    case ZRN_VARIANT_TYPE_OCTET_STRING:
    case ZRN_VARIANT_TYPE_ASCII:
        // Two absent payloads are equal, and an absent one never equals a present one, even an
        // empty one. The check also keeps the line below from dereferencing null.
        if (!m_word || !other.m_word) return !m_word && !other.m_word;
        return *Bytes() == *other.Bytes();
    case ZRN_VARIANT_TYPE_UNICODE:
        if (!m_word || !other.m_word) return !m_word && !other.m_word;
        return *Wide() == *other.Wide();
    case ZRN_VARIANT_TYPE_OID:
        if (!m_word || !other.m_word) return !m_word && !other.m_word;
        return Oid()->Equals(*other.Oid());
    // Null and unset carry no value, so matching types are enough.
    default: return true;
    }
}

std::wostream& operator<<(std::wostream& stream, const ZRN_Variant& value) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    switch (value.GetType()) {
    case ZRN_VARIANT_TYPE_INT32: {
        int32_t v = 0;
        value.GetInt32(v);
        // Widened before the sign is flipped, because -2147483648 has no positive counterpart in
        // 32 bits; in 64 bits it becomes 2147483648 and prints correctly.
        const int64_t wide = v;
        WriteDecimal(stream, static_cast<uint64_t>(wide < 0 ? -wide : wide), wide < 0);
        break;
    }
    case ZRN_VARIANT_TYPE_UINT32:
        WriteDecimal(stream, static_cast<uint32_t>(value.GetFirstWord()), false);
        break;
    case ZRN_VARIANT_TYPE_OCTET_STRING: {
        if (value.IsPayloadAbsent()) {
            stream << L"<Null pointer c_poOctetString>";
            break;
        }
        const std::string bytes = value.GetOctetStringCopy();
        std::wstring text;
        // Each byte takes two digits and at most one space.
        text.reserve(bytes.size() * 3);
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Made unsigned because a plain char may be negative, which would give a negative
            // index into kHex. The bytes 0x0A 0xFF print as "0A FF".
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (i > 0) text += L' ';
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
        stream << text;
        break;
    }
    case ZRN_VARIANT_TYPE_NULL: stream << L"NULL"; break;
    case ZRN_VARIANT_TYPE_ASCII: {
        if (value.IsPayloadAbsent()) {
            stream << L"<Null pointer c_psStringAscii>";
            break;
        }
        std::string text;
        value.GetAscii(text);
        std::wstring wide;
        AsciiToWide(text.c_str(), wide, ZRN_CONVERT_REPLACE_FAIL);
        stream << wide;
        break;
    }
    // Only a marker is written, whether the payload is present, empty or absent.
    case ZRN_VARIANT_TYPE_UNICODE: stream << L"<UNICODE>"; break;
    case ZRN_VARIANT_TYPE_OID:
        if (value.IsPayloadAbsent()) {
            stream << L"<Null pointer c_poObjectIdentifier>";
            break;
        }
        stream << value.GetOidCopy();
        break;
    case ZRN_VARIANT_TYPE_STATUS: {
        ZRN_Status status = ZRN_STATUS_OK;
        value.GetStatus(status);
        stream << GetStatusName(status);
        break;
    }
    case ZRN_VARIANT_TYPE_UNSET: stream << L"UNKNOWN"; break;
    default:
        stream << L"<UnknownType(";
        WriteDecimal(stream, static_cast<uint64_t>(value.GetType()), false);
        stream << L"))>";
        break;
    }
    return stream;
}
