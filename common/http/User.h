#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "core/Status.h"
#include "http/Auth.h"
#include "http/AuthRealm.h"

class ZRN_XmlReader;
class ZRN_XmlWriter;

// One user account of a maker's camera as the controller keeps it: name, access level, the realm
// its passwords were derived under, and its stored passwords by type. No plain password is ever
// kept: setting one derives the two stored forms at once,
//   "http-md5"      the HTTP digest HA1 (MD5 of name:realm:password, lower-case hex), and
//   "onvif-normal"  Base64 of a fresh initialisation vector and the password encrypted with
//                   AES-128-CBC under the first 16 bytes of HMAC-SHA1(name + realm,
//                   device id + "ONVIF password"),
// and keeps only those; "onvif-hmac-sha1" is carried, never computed. Every stored form is as
// good as the password to whoever holds it: none reaches a log line, a status text or a dump,
// and texts that held a password, a hash input or a key are wiped before they are released.
//
// A user belongs to one owner and is used on that owner's thread; it has no lock.
class ZRN_User {
public:
    using PasswordMap = std::map<int32_t, std::string>;

    ZRN_User();
    ZRN_User(const ZRN_User& other);
    ZRN_User& operator=(const ZRN_User& other);
    // Wipes the stored passwords.
    virtual ~ZRN_User();

    // A new copy, or null when memory runs out.
    static ZRN_User* Clone(const ZRN_User& user);

    // Sets the name, removes every password, empties the realm and clears its flag; the access
    // level stays.
    ZRN_Status Reset(const std::string& name);
    bool HasName(const std::string& text) const { return m_name == text; }
    const std::string& GetName() const { return m_name; }
    int32_t GetAccessLevel() const { return m_accessLevel; }
    void SetAccessLevel(int32_t level) { m_accessLevel = level; }

    const PasswordMap& GetPasswords() const { return m_passwords; }
    void CopyPasswords(const PasswordMap& passwords);
    // The stored text of the type into out (emptied first); 108 when the type has none.
    ZRN_Status GetPasswordByType(int32_t type, std::string& out) const;

    // Stores the realm when none is set yet (0); otherwise 201 and nothing changes.
    ZRN_Status SetAuthRealm(const std::string& realm);
    const std::string& GetAuthRealm() const { return m_realm; }
    bool IsAuthRealmSet() const { return m_realmSet; }

    // Derives and stores both forms of the password (its bytes up to the first zero byte) under
    // the realm and device id, and takes the realm. A failure of the first form leaves no
    // password, of the second only the first; the realm then stays empty.
    ZRN_Status SetPassword(const char* password, const ZRN_AuthRealm& realm);
    // Replaces the passwords by those of the camera's text: pairs "type:stored text" separated
    // by ","; a pair of an unknown type is skipped with a log line. A text that is not 7-bit
    // stops the read with 105; the pairs stored before it stay.
    ZRN_Status ReadFromDevice(const std::wstring& text);

    // The element "user": username, accesslevel, authrealm (only when set), then one
    // "password" element per stored text, in ascending type order, with its type as attribute.
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) const;
    // Reads the children of a "user" element whose start tag the reader has just given, up to
    // its end tag; a child that a user does not have, or a password of an unknown type, is 602.
    ZRN_Status ReadXml(ZRN_XmlReader& reader);

private:
    void RemovePasswords();

    std::string m_name;
    PasswordMap m_passwords;
    int32_t m_accessLevel = ZRN_ACCESS_LEVEL_ADMINISTRATOR;
    std::string m_realm;
    bool m_realmSet = false;
};
