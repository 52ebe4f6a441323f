/*
 * Writes a user's name, access level, realm and passwords as XML and reads them back into the same
 * members. ReadXml loops over child elements until the end of the user element. Its caller must
 * already have read the start of that element, since meeting the start inside the loop is a format
 * error. Password text is wiped from the token on both paths. A failed read leaves the fields read
 * so far in the object.
 */
#include <string.h>
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "http/User.h"
#include "xml/TokenUser.h"
#include "xml/TokenUserPassword.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {

// Rows of the "user" table.
enum : int32_t {
    ID_USER = 0,
    ID_USERNAME = 1,
    ID_PASSWORD = 2,
    ID_ACCESSLEVEL = 3,
    ID_AUTHREALM = 4,
};
// Rows of the "password" table.
enum : int32_t {
    ID_PASSWORD_TYPE = 1,
};

// Overwrites the text before clearing it, as clear() alone leaves the characters in the buffer. A
// compiler may drop a plain memset of memory that is not read again, but not explicit_bzero. The
// size is in bytes: 8 characters with a 4-byte wchar_t are 32.
void WipeElementValue(ZRN_Token& token) {
    std::wstring& value = token.GetElement().GetValueBuffer();
    if (!value.empty()) explicit_bzero(value.data(), value.size() * sizeof(wchar_t));
    value.clear();
}

void WipeString(std::string& text) {
    if (!text.empty()) explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

ZRN_Status ZRN_User::WriteXml(ZRN_XmlWriter& writer) const {
    ZRN_TokenUser token;
    const ZRN_TokenUserPassword passwordNames;
    ZRN_Status st = token.SetIdentifier(ID_USER).WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The name goes out ahead of the passwords because ReadXml calls RemovePasswords when it meets
    // a name.
    st = token.SetValueAscii(ID_USERNAME, m_name.c_str()).Write(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = token.SetValueEnum(ID_ACCESSLEVEL, m_accessLevel, GetAccessLevelTable()).Write(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A realm that is set but empty still goes to the writer, which keeps it distinct from no
    // realm.
    if (m_realmSet) {
        st = token.SetValueAscii(ID_AUTHREALM, m_realm.c_str()).Write(writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    for (const auto& entry : m_passwords) {
        const wchar_t* typeName = GetPasswordTypeName(entry.first);
        // An empty name marks a type with no XML spelling. The elements before it are already
        // written by then.
        if (!*typeName) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Auth - Invalid password type %d", static_cast<int>(entry.first));
            return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        }
        token.SetValueAscii(ID_PASSWORD, entry.second.c_str());
        st = token.SetPlainAttribute(passwordNames.GetName(ID_PASSWORD_TYPE), typeName);
        if (st == ZRN_STATUS_OK) st = token.Write(writer);
        // The wipe follows Write, which needs the value, but precedes the status check so that a
        // failure does not leave the password in the token.
        WipeElementValue(token);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_User::ReadXml(ZRN_XmlReader& reader) {
    // Passwords and realm start empty; the name and access level keep their old values until their
    // elements are read.
    RemovePasswords();
    m_realm.clear();
    m_realmSet = false;
    ZRN_TokenUser token;
    const ZRN_TokenUserPassword passwordNames;
    for (;;) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        const int32_t id = token.GetIdentifier();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        // ReadEndIfNotEmpty below consumes the ends of child elements, so an end met here has to
        // be that of the user.
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (id == ID_USER) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        const std::wstring& text = token.GetElement().GetValue();
        // A NUL character (which XML does not allow) would cut the text where it stands, and what
        // is kept would not read back as written.
        if (text.find(L'\0') != std::wstring::npos) {
            if (id == ID_PASSWORD) WipeElementValue(token);
            ZRN_LOG(ZRN_LOG_ERROR, L"Auth - A NUL character in a user's %S",
                    id == ID_PASSWORD ? L"password" : id == ID_USERNAME ? L"name" : L"text");
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        switch (id) {
            case ID_USERNAME: {
                std::string name;
                // Converted into a local string, so that a failed conversion leaves m_name as it
                // was.
                st = WideToAscii(text.c_str(), name, ZRN_CONVERT_REPLACE_FAIL);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                m_name.swap(name);
                RemovePasswords();  // passwords read before the name belong to no one
                break;
            }
            case ID_PASSWORD: {
                std::wstring typeName;
                token.GetAttribute(passwordNames.GetName(ID_PASSWORD_TYPE), nullptr, typeName);
                const int32_t type = PasswordTypeFromName(typeName);
                if (type == ZRN_PASSWORD_TYPE_NONE) {
                    WipeElementValue(token);
                    ZRN_LOG(ZRN_LOG_ERROR, L"Auth - Invalid password type '%S'", typeName.c_str());
                    return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                }
                std::string value;
                value.reserve(text.size());  // converted in place: no copy left behind by growing
                st = WideToAscii(text.c_str(), value, ZRN_CONVERT_REPLACE_FAIL);
                WipeElementValue(token);
                if (st != ZRN_STATUS_OK) {
                    WipeString(value);
                    return ZRN_FAIL(st);
                }
                // After the swap, value holds the password stored earlier for this type, if there
                // was one, and the wipe below removes it. A second element of the same type
                // replaces the first.
                m_passwords[type].swap(value);
                WipeString(value);
                break;
            }
            case ID_ACCESSLEVEL: {
                const int32_t level = token.GetEnum(GetAccessLevelTable());
                if (level < 0) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Auth - Unknown user access level '%S'; setting user to anonymous",
                            text.c_str());
                    m_accessLevel = ZRN_ACCESS_LEVEL_ANONYMOUS;
                } else {
                    m_accessLevel = level;
                }
                break;
            }
            case ID_AUTHREALM: {
                // The realm's conversion is not checked: a character beyond 7 bits becomes "?".
                std::string realm;
                WideToAscii(text.c_str(), realm, ZRN_CONVERT_REPLACE_FAIL);
                m_realm.swap(realm);
                m_realmSet = true;
                break;
            }
            default:
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        st = token.ReadEndIfNotEmpty(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
}
