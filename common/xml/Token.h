#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "core/Status.h"
#include "xml/XmlElement.h"
#include "xml/XsQName.h"

class ZRN_Duration;
class ZRN_Timestamp;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// One row of a token table: an element (or attribute) name with its identifier and namespace; in
// an enumeration table, an enumerator's text and value. A table ends with the row
// { nullptr, -1, nullptr }. Several rows may share an identifier: all are accepted when reading,
// the first is written.
struct TokenTableEntry {
    const wchar_t* m_name;
    int32_t m_id;
    const std::wstring* m_namespace;
};

// The cursor through which records read and write their XML: bound to a static table of the child
// names a record knows. Reading turns the next node into the identifier of its row; writing turns
// an identifier and a typed value into an element.
//
// The status keeps the first failure of the preparing calls (value and attribute setters), so a
// sequence of preparing calls followed by Write passes that failure up unchanged and writes nothing;
// a later successful setter never hides it. Read, ReadEnd and the write operations store their
// result.
class ZRN_Token {
public:
    ZRN_Token();
    virtual ~ZRN_Token();
    ZRN_Token(const ZRN_Token&) = delete;
    ZRN_Token& operator=(const ZRN_Token&) = delete;

    virtual const TokenTableEntry* GetTokenTable() const = 0;

    // Set-up and table access.
    ZRN_Status SetWriter(ZRN_XmlWriter* writer);
    ZRN_XmlWriter* GetWriter() const { return m_writer; }
    const std::wstring* SetNamespace(const std::wstring* namespaceUri);
    const std::wstring* GetNamespace() const { return m_namespace; }
    const TokenTableEntry* FindTableEntry(int32_t identifier) const;
    // The first row's name; "???" (and an Error line) for an identifier the table lacks.
    const wchar_t* GetName(int32_t identifier) const;

    int32_t GetIdentifier() const { return m_identifier; }
    ZRN_Status GetStatus() const { return m_status; }
    const ZRN_XmlElement& GetElement() const { return m_element; }
    ZRN_XmlElement& GetElement() { return m_element; }

    // Reading.
    ZRN_Status Read(ZRN_XmlReader& reader);
    // Consumes the content of the start tag just read, up to and including its own end tag
    // (nested elements counted, so a child of the same name does not end it).
    ZRN_Status SkipElement(ZRN_XmlReader& reader);
    // The next node must be the end tag of the current identifier; else
    // ZRN_STATUS_FILE_INVALID_FORMAT.
    ZRN_Status ReadEnd(ZRN_XmlReader& reader);
    ZRN_Status ReadEndIfNotEmpty(ZRN_XmlReader& reader);
    bool IsEndOf(const ZRN_Token& other) const;
    bool IsEmptyElement() const { return m_element.GetKind() == ZRN_XmlElement::ZRN_KIND_EMPTY; }

    // Values of the current element; numbers are read independently of the locale.
    bool GetBool() const;
    int32_t GetInt32() const;
    uint32_t GetUint32() const;
    float GetFloat() const;
    ZRN_Status GetPoint(int32_t& x, int32_t& y) const;
    ZRN_Status GetSize(int32_t& cx, int32_t& cy) const;
    ZRN_Status GetRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    int32_t GetEnum(const TokenTableEntry* table) const;
    // Form 0: exactly 19 characters of "yyyy/mm/dd hh:mm:ss"; form 1: ISO 8601.
    ZRN_Status GetTimestamp(ZRN_Timestamp& timestamp, int32_t form) const;
    ZRN_Status GetDuration(ZRN_Duration& duration, bool unset) const;
    // The value as a POSIX time-zone string (mode 0) into a zone. The zone type (ZRN_TimeZone) lives
    // in a higher subsystem, so it is a template parameter here: it needs SetPosixString(text, mode).
    template <class TimeZone>
    ZRN_Status GetTimeZone(TimeZone& zone, bool unset) const {
        ZRN_Status status = CheckSet(unset);
        if (status != ZRN_STATUS_OK) return status;
        return PassUp(zone.SetPosixString(m_element.GetValue().c_str(), 0));
    }
    ZRN_Status GetQName(ZRN_XsQName& name) const;
    // Appends the items of the value.
    ZRN_Status GetValueList(std::deque<std::wstring>& items, int mode) const;
    ZRN_Status GetValueQNameList(std::deque<ZRN_XsQName>& names, int mode) const;
    uint32_t GetHexLength() const;
    ZRN_Status GetHexBytes(uint8_t* bytes, uint32_t maxCount) const;

    // Attributes of the current element; each answers 0. present, when given, tells whether the
    // attribute exists.
    ZRN_Status GetAttribute(const wchar_t* localName, const std::wstring* namespaceUri, std::wstring& text,
                            bool* present = nullptr) const;
    ZRN_Status GetPlainAttribute(const wchar_t* name, std::wstring& text, bool* present = nullptr) const;
    ZRN_Status GetAttributeBool(const wchar_t* localName, const std::wstring* namespaceUri, bool& value,
                                bool* present = nullptr) const;
    ZRN_Status GetAttributeInt32(const wchar_t* localName, const std::wstring* namespaceUri, int32_t& value,
                                 bool* present = nullptr) const;
    ZRN_Status GetAttributeUint32(const wchar_t* localName, const std::wstring* namespaceUri, uint32_t& value,
                                  int form = 0, bool* present = nullptr) const;
    ZRN_Status GetAttributeFloat(const wchar_t* localName, const std::wstring* namespaceUri, float& value,
                                 bool* present = nullptr) const;
    ZRN_Status GetAttributeQName(const wchar_t* localName, const std::wstring* namespaceUri, ZRN_XsQName& name,
                                 bool* present = nullptr) const;
    // Empties the list, then appends the items of the attribute when it exists.
    ZRN_Status GetAttributeList(const wchar_t* localName, const std::wstring* namespaceUri,
                                std::deque<std::wstring>& items, int mode, bool* present = nullptr) const;

    // Preparing an element: each names the element after the first row of the identifier, with the
    // value shown, and takes the row's namespace when it has one.
    ZRN_Token& SetIdentifier(int32_t identifier);
    ZRN_Token& SetValue(int32_t identifier, const wchar_t* text);
    ZRN_Token& SetValue(int32_t identifier, const std::wstring& text);
    ZRN_Token& SetValueAscii(int32_t identifier, const char* text);
    ZRN_Token& SetValueInt32(int32_t identifier, int32_t value);
    // Form 0 decimal, form 1 "0x" and eight upper-case hexadecimal digits.
    ZRN_Token& SetValueUint32(int32_t identifier, uint32_t value, int form = 0);
    ZRN_Token& SetValueFloat(int32_t identifier, float value);
    ZRN_Token& SetValueBool(int32_t identifier, bool value);
    ZRN_Token& SetValuePoint(int32_t identifier, int32_t x, int32_t y);
    ZRN_Token& SetValueRect(int32_t identifier, int32_t left, int32_t top, int32_t right, int32_t bottom);
    ZRN_Token& SetValueHex(int32_t identifier, const uint8_t* bytes, uint32_t count);
    ZRN_Token& SetValueEnum(int32_t identifier, int32_t value, const TokenTableEntry* table);
    ZRN_Token& SetValueTimestamp(int32_t identifier, const ZRN_Timestamp& timestamp, int32_t form);
    ZRN_Token& SetValueDuration(int32_t identifier, const ZRN_Duration& duration, bool unset);
    // The zone's POSIX time-zone string (mode 0); the zone type needs GetPosixString(text, mode).
    template <class TimeZone>
    ZRN_Token& SetValueTimeZone(int32_t identifier, const TimeZone& zone, bool unset) {
        Prepare(identifier);
        ZRN_Status status = CheckSet(unset);
        if (status == ZRN_STATUS_OK) {
            std::wstring text;
            status = PassUp(zone.GetPosixString(text, 0));
            if (status == ZRN_STATUS_OK) m_element.SetValue(text);
        }
        StoreStatus(status);
        return *this;
    }
    ZRN_Token& SetValueList(int32_t identifier, const std::deque<std::wstring>& items, int mode);
    ZRN_Token& SetValueQName(int32_t identifier, const ZRN_XsQName& name);
    ZRN_Token& SetValueQNameList(int32_t identifier, const std::deque<ZRN_XsQName>& names, int mode);
    // An element whose name is not in the table.
    ZRN_Token& SetName(const wchar_t* name);

    // Attributes of the element being prepared.
    ZRN_Status SetAttribute(const wchar_t* localName, const std::wstring* namespaceUri, const std::wstring& text);
    ZRN_Status AddAttribute(const wchar_t* localName, const std::wstring* namespaceUri, const std::wstring& text);
    ZRN_Status SetPlainAttribute(const wchar_t* name, const std::wstring& text);
    ZRN_Status SetAttributeInt32(const wchar_t* localName, const std::wstring* namespaceUri, int32_t value);
    ZRN_Status SetAttributeUint32(const wchar_t* localName, const std::wstring* namespaceUri, uint32_t value,
                                  int form = 0);
    ZRN_Status SetAttributeFloat(const wchar_t* localName, const std::wstring* namespaceUri, float value);
    ZRN_Status SetAttributeBool(const wchar_t* localName, const std::wstring* namespaceUri, bool value);
    // A value the table lacks sets no attribute (result 0, status untouched).
    ZRN_Status SetAttributeEnum(const wchar_t* localName, const std::wstring* namespaceUri, int32_t value,
                                const TokenTableEntry* table);
    ZRN_Status SetAttributeQName(const wchar_t* localName, const std::wstring* namespaceUri,
                                 const ZRN_XsQName& name);
    ZRN_Status SetAttributeList(const wchar_t* localName, const std::wstring* namespaceUri,
                                const std::deque<std::wstring>& items, int mode);

    // Writing: nothing is written while the status holds a failure, which is returned.
    ZRN_Status Write(ZRN_XmlWriter& writer);
    ZRN_Status WriteStart(ZRN_XmlWriter& writer);
    ZRN_Status WriteEnd(ZRN_XmlWriter& writer);

private:
    // Clears the element and names it after the identifier's first row.
    const TokenTableEntry* Prepare(int32_t identifier);
    // Keeps the first failure.
    void StoreStatus(ZRN_Status status) {
        if (m_status == ZRN_STATUS_OK) m_status = status;
    }
    // ZRN_STATUS_INVALID_PARAMETER (logged) for a value marked unset.
    static ZRN_Status CheckSet(bool unset);
    // Logs a failure passed up from a callee.
    static ZRN_Status PassUp(ZRN_Status status);
    // The qualified form of a name in a namespace: the writer's prefix, ":" and the name.
    ZRN_Status QualifyName(const std::wstring& localName, const std::wstring* namespaceUri, std::wstring& name);
    ZRN_Status FormatQName(const ZRN_XsQName& name, std::wstring& text);
    ZRN_Status StoreAttribute(const wchar_t* localName, const std::wstring* namespaceUri, const std::wstring& text,
                              bool add);

    ZRN_XmlWriter* m_writer = nullptr;
    int32_t m_identifier = -1;
    ZRN_XmlElement m_element;
    ZRN_Status m_status = ZRN_STATUS_OK;
    const std::wstring* m_namespace = nullptr;
};
