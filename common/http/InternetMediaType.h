#pragma once
#include <cstdint>
#include <string>
#include "comm/NameValueListParser.h"

// A media type with its parameters ("application/soap+xml; charset=utf-8"): the type's id in the
// media-type table (-1 for a type the table lacks), the type text as received, and the
// parameters as pairs (separated by ";", written "; ", quotes kept in values). Types are
// matched without regard to case.
class ZRN_InternetMediaType : public ZRN_NameValueListParser {
public:
    ZRN_InternetMediaType();
    ZRN_InternetMediaType(const ZRN_InternetMediaType& other);
    ZRN_InternetMediaType& operator=(const ZRN_InternetMediaType& other);
    ~ZRN_InternetMediaType() override;

    // Also sets the id -1 and empties the type text.
    void Clear() override;
    // The text before the first ";" is the type, the rest its parameters.
    ZRN_Status Parse(const std::wstring& text) override;
    // The table's name of the id, then "; " and the parameters when there are any. A type
    // without an id (-1) cannot be written: 105 and an empty text.
    ZRN_Status Write(std::wstring& out) const override;

    // Stores the id and its table name and removes every parameter; an id without a row gives -1.
    void SetType(int32_t id);
    // Appends a parameter (a null value counts as empty); a null name answers 200.
    ZRN_Status AddParameter(const wchar_t* name, const wchar_t* value);

    int32_t GetId() const { return m_id; }
    const std::wstring& GetTypeText() const { return m_typeText; }

private:
    int32_t m_id = -1;
    std::wstring m_typeText;
};
