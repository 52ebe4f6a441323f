#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

// A URL kept both as one text and as its six components (still percent-encoded): setting the
// text parses it, setting a component rebuilds the text.
class ZRN_Url {
public:
    enum ZRN_eComponent : int32_t {
        ZRN_URL_PART_SCHEME = 0,
        ZRN_URL_PART_OPAQUE = 1,
        ZRN_URL_PART_AUTHORITY = 2,
        ZRN_URL_PART_PATH = 3,
        ZRN_URL_PART_QUERY = 4,
        ZRN_URL_PART_FRAGMENT = 5,
        ZRN_URL_PART_COUNT = 6,
    };
    enum ZRN_eEscape : int32_t {
        ZRN_URL_ESCAPE_NONE = 0,
        ZRN_URL_ESCAPE_FORM = 1,      // space as '+', other unsafe bytes as %XX
        ZRN_URL_ESCAPE_TEXT = 2,      // every unsafe byte as %XX
        ZRN_URL_ESCAPE_USERINFO = 3,  // controls, ':', '@', '/' and non-ASCII as %XX
    };
    enum ZRN_eScheme : int32_t {
        ZRN_URL_SCHEME_HTTP = 1,
        ZRN_URL_SCHEME_FTP = 2,
        ZRN_URL_SCHEME_RTSP = 3,
        ZRN_URL_SCHEME_DEVICE = 4,
    };

    ZRN_Url();
    explicit ZRN_Url(const std::wstring& text);
    ZRN_Url(const ZRN_Url& other);
    ZRN_Url& operator=(const ZRN_Url& other);
    virtual ~ZRN_Url();

    // Stores and parses a new text; a parse failure is logged, not returned.
    ZRN_Url& SetText(const std::wstring& text);
    ZRN_Url& operator=(const std::wstring& text) { return SetText(text); }
    const std::wstring& GetText() const { return m_text; }

    // Parses the text; only a successful parse replaces the components.
    ZRN_Status Parse();
    // Parses the text into the given outputs (each may be null); the components are not touched.
    ZRN_Status GetParts(std::wstring* scheme, std::wstring* authority, std::wstring* path, std::wstring* query,
                        std::wstring* fragment) const;
    // Components as stored (encoded).
    const std::wstring& GetComponent(int32_t index) const;
    // True when the stored components are those GetParts gives for the text as it stands (the
    // text's last parse succeeded and neither changed since).
    bool HasComponentsOfText() const { return m_componentsOfText; }

    ZRN_Status SetParts(const wchar_t* scheme, const wchar_t* authority, const wchar_t* path, const wchar_t* query,
                        const wchar_t* fragment, int32_t escape);
    ZRN_Status SetComponent(int32_t index, const wchar_t* text, int32_t escape);
    ZRN_Status AppendComponent(int32_t index, const wchar_t* text, int32_t escape);
    ZRN_Status DecodeComponents();
    ZRN_Status UpdateText();
    void Clear();

    // Scheme table: a number without a row gives the empty name, a name without a row 0.
    static const wchar_t* GetSchemeName(int32_t scheme);
    static int32_t GetSchemeNumber(const std::wstring& name);

protected:
    std::wstring m_text;
    std::wstring m_components[ZRN_URL_PART_COUNT];

private:
    bool m_componentsOfText = false;
};

// Percent-encodes the UTF-8 bytes of the text in place (escape class 1 to 3; 0 leaves it).
ZRN_Status PercentEncode(std::wstring& text, int32_t escape);
// Decodes %XX escapes (UTF-8) in place; mode 1 also turns '+' into a space. On failure the text
// is unchanged.
ZRN_Status PercentDecode(std::wstring& text, int32_t mode);
