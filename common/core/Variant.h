#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include "core/ObjectIdentifier.h"
#include "core/Status.h"

// Kinds of a ZRN_Variant (the tags follow the SNMP value types where one exists).
enum ZRN_VariantType : int32_t {
    ZRN_VARIANT_TYPE_UNSET = -1,
    ZRN_VARIANT_TYPE_INT32 = 2,
    ZRN_VARIANT_TYPE_OCTET_STRING = 4,
    ZRN_VARIANT_TYPE_NULL = 5,
    ZRN_VARIANT_TYPE_UINT32 = 65,
    ZRN_VARIANT_TYPE_FLOAT = 66,
    ZRN_VARIANT_TYPE_ASCII = 67,
    ZRN_VARIANT_TYPE_UNICODE = 68,
    ZRN_VARIANT_TYPE_OID = 69,
    ZRN_VARIANT_TYPE_OBJECT = 70,
    ZRN_VARIANT_TYPE_STATUS = 71,
};

// The tagged value of message arguments and results and of SNMP values. Word kinds keep the
// value in the payload word; the octet string, ASCII text, Unicode text and object identifier
// are owned objects (absent only after a failed allocation or when set from a null pointer).
// Copies are deep. One owner, no lock.
class ZRN_Variant {
public:
    ZRN_Variant() = default;
    ZRN_Variant(int32_t value) { SetInt32(value); }
    ZRN_Variant(uint32_t value) { SetUint32(value); }
    ZRN_Variant(const char* text) { SetAscii(text); }
    ZRN_Variant(const ZRN_Variant& other) { CopyFrom(other); }
    ZRN_Variant(ZRN_Variant&& other) noexcept;
    ~ZRN_Variant() { Clear(); }

    ZRN_Variant& operator=(const ZRN_Variant& other);
    ZRN_Variant& operator=(ZRN_Variant&& other) noexcept;
    ZRN_Variant& operator=(int32_t value) { SetInt32(value); return *this; }
    ZRN_Variant& operator=(uint32_t value) { SetUint32(value); return *this; }
    ZRN_Variant& operator=(const std::string& bytes) { SetOctetString(bytes); return *this; }
    ZRN_Variant& operator=(const std::wstring& text) { SetUnicode(text); return *this; }
    ZRN_Variant& operator=(const ZRN_ObjectIdentifier& oid) { SetOid(oid); return *this; }
    ZRN_Variant& operator=(void* object) { SetObject(object); return *this; }
    // A literal text would become an octet string through std::string: say SetAscii or
    // SetOctetString instead.
    ZRN_Variant& operator=(const char* text) = delete;

    // Frees an owned payload; the variant is unset.
    void Clear();

    void SetNull();
    void SetInt32(int32_t value);
    void SetUint32(uint32_t value);
    void SetFloat(float value);
    void SetOctetString(const std::string& bytes);
    // A null pointer leaves the octet string absent.
    void SetOctetString(const void* data, size_t length);
    // A null pointer leaves the text absent.
    void SetAscii(const char* text);
    void SetUnicode(const wchar_t* text);
    void SetUnicode(const std::wstring& text);
    void SetOid(const ZRN_ObjectIdentifier& oid);
    // The object stays its owner's.
    void SetObject(void* object);
    void SetStatus(ZRN_Status status);

    // Typed getters: 0 with the value, or 201 (no log line, variable untouched) on another tag.
    ZRN_Status GetInt32(int32_t& value) const;  // tags 2 and 65
    ZRN_Status GetFloat(float& value) const;
    ZRN_Status GetOctetString(std::string& bytes) const;
    ZRN_Status GetAscii(std::string& text) const;
    ZRN_Status GetUnicode(std::wstring& text) const;
    ZRN_Status GetOid(ZRN_ObjectIdentifier& oid) const;  // an absent identifier gives a cleared one
    ZRN_Status GetObject(void*& object) const;
    ZRN_Status GetStatus(ZRN_Status& status) const;

    // Copy getters: the value for the matching tag, else an empty one.
    std::string GetOctetStringCopy() const;
    std::wstring GetUnicodeCopy() const;
    ZRN_ObjectIdentifier GetOidCopy() const;
    std::string GetBytes() const { return GetOctetStringCopy(); }
    ZRN_ObjectIdentifier GetObjectIdentifier() const { return GetOidCopy(); }

    int32_t GetType() const { return m_type; }
    // The payload word whatever the tag (the number of tags 2 and 65, 0 for unset and null).
    uintptr_t GetFirstWord() const { return m_word; }
    // An owning kind whose object is absent.
    bool IsPayloadAbsent() const { return IsOwningType(m_type) && m_word == 0; }

    bool operator==(const ZRN_Variant& other) const;
    bool operator!=(const ZRN_Variant& other) const { return !(*this == other); }

private:
    static bool IsOwningType(int32_t type);
    void FreePayload();
    void CopyFrom(const ZRN_Variant& other);
    std::string* Bytes() const { return reinterpret_cast<std::string*>(m_word); }
    std::wstring* Wide() const { return reinterpret_cast<std::wstring*>(m_word); }
    ZRN_ObjectIdentifier* Oid() const { return reinterpret_cast<ZRN_ObjectIdentifier*>(m_word); }

    uintptr_t m_word = 0;
    int32_t m_type = ZRN_VARIANT_TYPE_UNSET;
};

// The variant as text for the protocol traces.
std::wostream& operator<<(std::wostream& stream, const ZRN_Variant& value);
