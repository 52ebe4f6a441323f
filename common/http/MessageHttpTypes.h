#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The words of HTTP as the system knows them: methods, status reasons, header fields,
// Connection values, media types, media-type parameters, charsets and authorization parameters.
// Each table is a list of {name, id} rows. Header names, media types and Connection values are
// matched without regard to case (ASCII letters only), and are written as the tables list them;
// methods are matched character for character. Reason texts are sent and stored as listed, the
// two misspelt ones included (cameras compare them).

// Methods (not found: -1).
enum : int32_t {
    ZRN_HTTP_METHOD_NONE = -1,
    ZRN_HTTP_METHOD_OPTIONS = 0,
    ZRN_HTTP_METHOD_GET = 1,
    ZRN_HTTP_METHOD_HEAD = 2,
    ZRN_HTTP_METHOD_POST = 3,
    ZRN_HTTP_METHOD_PUT = 4,
    ZRN_HTTP_METHOD_DELETE = 5,
    ZRN_HTTP_METHOD_TRACE = 6,
    ZRN_HTTP_METHOD_CONNECT = 7,
};

// Header fields: the group base plus the place in the group, counting from 1.
enum : int32_t {
    ZRN_HTTP_HEADER_UNKNOWN = -1,
    ZRN_HTTP_HEADER_GENERAL = 256,
    ZRN_HTTP_HEADER_CACHE_CONTROL = 257,
    ZRN_HTTP_HEADER_CONNECTION = 258,
    ZRN_HTTP_HEADER_DATE = 259,
    ZRN_HTTP_HEADER_PRAGMA = 260,
    ZRN_HTTP_HEADER_TRAILER = 261,
    ZRN_HTTP_HEADER_TRANSFER_ENCODING = 262,
    ZRN_HTTP_HEADER_UPGRADE = 263,
    ZRN_HTTP_HEADER_VIA = 264,
    ZRN_HTTP_HEADER_WARNING = 265,
    ZRN_HTTP_HEADER_COOKIE = 266,
    ZRN_HTTP_HEADER_REQUEST = 512,
    ZRN_HTTP_HEADER_ACCEPT = 513,
    ZRN_HTTP_HEADER_AUTHORIZATION = 517,
    ZRN_HTTP_HEADER_HOST = 520,
    ZRN_HTTP_HEADER_PROXY_AUTHORIZATION = 527,
    ZRN_HTTP_HEADER_USER_AGENT = 531,
    ZRN_HTTP_HEADER_RESPONSE = 768,
    ZRN_HTTP_HEADER_LOCATION = 772,
    ZRN_HTTP_HEADER_PROXY_AUTHENTICATE = 773,
    ZRN_HTTP_HEADER_SERVER = 775,
    ZRN_HTTP_HEADER_WWW_AUTHENTICATE = 777,
    ZRN_HTTP_HEADER_AUTHENTICATION_INFO = 778,
    ZRN_HTTP_HEADER_ENTITY = 1024,
    ZRN_HTTP_HEADER_CONTENT_LENGTH = 1028,
    ZRN_HTTP_HEADER_CONTENT_TYPE = 1032,
};

// Connection values (not found: 0).
enum : int32_t {
    ZRN_HTTP_CONNECTION_NONE = 0,
    ZRN_HTTP_CONNECTION_KEEP_ALIVE = 1,
    ZRN_HTTP_CONNECTION_CLOSE = 2,
};

// Media types (not found: -1, "unknown").
enum : int32_t {
    ZRN_MEDIA_TYPE_UNKNOWN = -1,
    ZRN_MEDIA_TYPE_TEXT_PLAIN = 0,
    ZRN_MEDIA_TYPE_TEXT_HTML = 1,
    ZRN_MEDIA_TYPE_TEXT_XML = 4,
    ZRN_MEDIA_TYPE_APPLICATION_XML = 5,
    ZRN_MEDIA_TYPE_APPLICATION_SOAP_XML = 9,
    ZRN_MEDIA_TYPE_OCTET_STREAM = 11,
    ZRN_MEDIA_TYPE_IMAGE_PNG = 13,
    ZRN_MEDIA_TYPE_IMAGE_GIF = 14,
    ZRN_MEDIA_TYPE_IMAGE_JPEG = 15,
    ZRN_MEDIA_TYPE_IMAGE_BMP = 16,
};

// Media-type parameters, charsets and authorization parameters (not found: -1).
enum : int32_t {
    ZRN_MEDIA_PARAMETER_CHARSET = 0,
    ZRN_MEDIA_PARAMETER_ACTION = 1,
};
enum : int32_t {
    ZRN_CHARSET_US_ASCII = 0,
    ZRN_CHARSET_UTF_8 = 1,
};
enum : int32_t {
    ZRN_AUTH_PARAMETER_USERNAME = 0,
    ZRN_AUTH_PARAMETER_REALM = 1,
    ZRN_AUTH_PARAMETER_NONCE = 2,
    ZRN_AUTH_PARAMETER_URI = 3,
    ZRN_AUTH_PARAMETER_CNONCE = 4,
    ZRN_AUTH_PARAMETER_NC = 5,
    ZRN_AUTH_PARAMETER_QOP = 6,
    ZRN_AUTH_PARAMETER_RESPONSE = 7,
    ZRN_AUTH_PARAMETER_COUNT = 8,
};

// By id to name: an id without a row gives the empty text (the media type -1: "unknown").
const wchar_t* GetHttpMethodName(int32_t id);
const wchar_t* GetHttpReason(int32_t code);
const wchar_t* GetHttpHeaderName(int32_t id);
const wchar_t* GetHttpConnectionName(int32_t id);
const wchar_t* GetMediaTypeName(int32_t id);
const wchar_t* GetMediaParameterName(int32_t id);
const wchar_t* GetCharsetName(int32_t id);
const wchar_t* GetAuthParameterName(int32_t id);

// By name to id; a name of bytes (as received) reads each byte as the character of its value.
int32_t GetHttpMethodId(const std::wstring& name);
int32_t GetHttpHeaderId(const std::wstring& name);
int32_t GetHttpHeaderId(std::string_view name);
int32_t GetHttpConnectionId(const std::wstring& name);
int32_t GetHttpConnectionId(std::string_view name);
int32_t GetMediaTypeId(std::wstring_view name);
int32_t GetAuthParameterId(const std::wstring& name);
// True when the code has a row in the status table.
bool IsHttpStatusKnown(int32_t code);

// The group tests: general, request and entity headers; general, response and entity headers.
bool IsRequestHeaderId(int32_t id);
bool IsResponseHeaderId(int32_t id);

// Equality of two texts with ASCII letters compared without regard to case.
bool HttpEqualsNoCase(const std::wstring& a, const wchar_t* b);
bool HttpEqualsNoCase(const wchar_t* a, size_t length, const wchar_t* b);
bool HttpEqualsNoCase(std::string_view a, const wchar_t* b);
// The text without spaces and tabs at either end.
std::wstring HttpTrim(const std::wstring& text);
std::string_view HttpTrim(std::string_view text);
std::wstring_view HttpTrim(std::wstring_view text);
// The same, on the text itself.
void HttpTrimInPlace(std::wstring& text);
// Bytes as received to text: each byte the character of its value (0 to 255).
std::wstring HttpWiden(std::string_view bytes);
