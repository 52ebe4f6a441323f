/*
 * Manages a user's stored passwords, which sit in a map by type in derived form. SetPassword
 * computes two forms from a plain password, ReadFromDevice takes over forms that come as text, and
 * the remaining methods copy, hand out or remove them. SetPassword takes the realm over last,
 * after both forms are stored. Removal goes through RemovePasswords, so the texts are overwritten
 * before their memory is released.
 */
#include "http/User.h"
#include <string.h>
#include <new>
#include "comm/NameValueListParser.h"
#include "core/Base64.h"
#include "core/CryptAes.h"
#include "core/Hmac.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "platform/rtsp/MD5.h"

ZRN_SOURCE_FILE();

namespace {

// The fixed text of the key derivation.
constexpr char kKeyText[] = "ONVIF password";
// Leaves out the terminating zero, which must not enter the key derivation: 14 bytes.
constexpr size_t kKeyTextLength = sizeof(kKeyText) - 1;

void WipeString(std::string& text) {
    // explicit_bzero is not optimised away, as a memset ahead of clear() could be.
    if (!text.empty()) explicit_bzero(text.data(), text.size());
    text.clear();
}

void WipeWide(std::wstring& text) {
    // The length is in bytes, so the character count is multiplied by the size of a wide
    // character.
    if (!text.empty()) explicit_bzero(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

// The name of an unknown password type as a log line may show it: a long "name" is a pair that
// lacks its separator, and so may hold a stored password.
std::wstring LoggableTypeName(const std::wstring& name) {
    // The longest known type name, "onvif-hmac-sha1", has 15 characters and stays readable; an
    // entry of 30 shows as "<30 characters>".
    if (name.size() <= 20) return name;
    return L"<" + std::to_wstring(name.size()) + L" characters>";
}

}  // namespace

ZRN_User::ZRN_User() = default;

ZRN_User::ZRN_User(const ZRN_User& other)
    : m_name(other.m_name),
      m_passwords(other.m_passwords),
      m_accessLevel(other.m_accessLevel),
      m_realm(other.m_realm),
      m_realmSet(other.m_realmSet) {}

ZRN_User& ZRN_User::operator=(const ZRN_User& other) {
    if (this == &other) return *this;
    m_name = other.m_name;
    // A plain map assignment would drop or overwrite the old texts without wiping them.
    CopyPasswords(other.m_passwords);
    m_accessLevel = other.m_accessLevel;
    m_realm = other.m_realm;
    m_realmSet = other.m_realmSet;
    return *this;
}

ZRN_User::~ZRN_User() { RemovePasswords(); }

ZRN_User* ZRN_User::Clone(const ZRN_User& user) { return new (std::nothrow) ZRN_User(user); }

void ZRN_User::RemovePasswords() {
    for (auto& entry : m_passwords) WipeString(entry.second);
    m_passwords.clear();
}

ZRN_Status ZRN_User::Reset(const std::string& name) {
    m_name = name;
    RemovePasswords();
    m_realm.clear();
    m_realmSet = false;
    return ZRN_STATUS_OK;
}

void ZRN_User::CopyPasswords(const PasswordMap& passwords) {
    // A caller may pass the result of GetPasswords() of this same user; without the check the map
    // would be emptied and then copied from itself.
    if (&passwords == &m_passwords) return;
    RemovePasswords();
    m_passwords = passwords;
}

ZRN_Status ZRN_User::GetPasswordByType(int32_t type, std::string& out) const {
    // Done before the lookup, so when the type is missing the caller holds an empty text and not
    // an earlier password.
    WipeString(out);
    auto it = m_passwords.find(type);
    if (it == m_passwords.end()) return ZRN_STATUS_NOT_FOUND;
    out = it->second;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_User::SetAuthRealm(const std::string& realm) {
    // The first realm stays until Reset clears the flag; SetPassword does not ask and replaces it.
    if (m_realmSet) return ZRN_STATUS_INVALID_CALL;
    m_realm = realm;
    m_realmSet = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_User::SetPassword(const char* password, const ZRN_AuthRealm& realm) {
    // The old passwords go before anything can fail, so after a failed call the previous password
    // no longer works from here.
    RemovePasswords();
    m_realm.clear();
    if (!password) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const size_t passwordLength = strlen(password);

    // "http-md5": the hex MD5 of name:realm:password, fed in parts so the hash input is never
    // composed in one text; the hash state is wiped after.
    {
        MD5 md5;
        md5.update(m_name.data(), m_name.size());
        md5.update(":", 1);
        md5.update(realm.m_realm.data(), realm.m_realm.size());
        md5.update(":", 1);
        md5.update(password, passwordLength);
        uint8_t digest[16];
        md5.finish(digest);
        // The hash object can still hold the tail of its input, which is the password.
        explicit_bzero(static_cast<void*>(&md5), sizeof md5);
        static const char kDigits[] = "0123456789abcdef";
        std::string hex(32, '\0');
        for (int i = 0; i < 16; ++i) {
            // High half first: the byte 0xA7 gives "a7".
            hex[2 * i] = kDigits[digest[i] >> 4];
            hex[2 * i + 1] = kDigits[digest[i] & 15];
        }
        explicit_bzero(digest, sizeof digest);
        // The swap moves the text into the map without a further copy to wipe; the new entry was
        // empty, so hex ends up empty.
        m_passwords[ZRN_PASSWORD_TYPE_HTTP_MD5].swap(hex);
    }

    // "onvif-normal": the key from name, realm and device id, then the encrypted password.
    uint8_t message[16 + kKeyTextLength];
    // The message is the 16 bytes of the device id followed by the 14 of the fixed text, 30 in
    // all. Another order would give another key.
    memcpy(message, realm.m_deviceId.GetBytes(), 16);
    memcpy(message + 16, kKeyText, kKeyTextLength);
    std::string hmacKey;
    // Reserving the full length keeps the appends from moving to a larger buffer and leaving an
    // unwiped one behind.
    hmacKey.reserve(m_name.size() + realm.m_realm.size());
    hmacKey.append(m_name).append(realm.m_realm);
    uint8_t digest[20];
    ZRN_Status st = Hmac(message, sizeof message, hmacKey.data(), hmacKey.size(), digest, sizeof digest);
    WipeString(hmacKey);
    if (st != ZRN_STATUS_OK) {
        explicit_bzero(digest, sizeof digest);
        return ZRN_FAIL(st);
    }
    // AES-128 takes a key of 16 bytes, so the last 4 of the 20 digest bytes are not used.
    std::string key(reinterpret_cast<const char*>(digest), 16);
    explicit_bzero(digest, sizeof digest);
    std::string cipher;
    st = EncryptAes(password, key, cipher);
    // Key and cipher text are wiped before their status is acted on, so success and failure leave
    // the same.
    WipeString(key);
    std::string encoded;
    if (st == ZRN_STATUS_OK) st = Base64Encode(cipher.data(), static_cast<uint32_t>(cipher.size()), encoded);
    WipeString(cipher);
    if (st != ZRN_STATUS_OK) {
        WipeString(encoded);
        return ZRN_FAIL(st);
    }
    m_passwords[ZRN_PASSWORD_TYPE_ONVIF_NORMAL].swap(encoded);

    m_realm = realm.m_realm;
    m_realmSet = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_User::ReadFromDevice(const std::wstring& text) {
    // Happens before parsing, so a text without a usable pair leaves the user with no passwords.
    RemovePasswords();
    ZRN_NameValueListParser pairs(L',', L':', false, L' ');
    pairs.Parse(text);
    // A failure is kept here and not returned at once, so that the wiping loop at the end is
    // reached in that case too.
    ZRN_Status result = ZRN_STATUS_OK;
    for (auto it = pairs.Begin(); it != pairs.End(); ++it) {
        if (result != ZRN_STATUS_OK) break;
        const int32_t type = PasswordTypeFromName(it->first);
        if (type == ZRN_PASSWORD_TYPE_NONE) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Auth - Skipping invalid password type '%S'", LoggableTypeName(it->first).c_str());
            continue;
        }
        std::string value;
        value.reserve(it->second.size());  // converted in place: no copy left behind by growing
        const ZRN_Status st = WideToAscii(it->second.c_str(), value, ZRN_CONVERT_REPLACE_FAIL);
        if (st != ZRN_STATUS_OK) {
            WipeString(value);
            result = ZRN_FAIL(st);
            break;
        }
        // When a type occurs twice the later pair wins: "http-md5:a,http-md5:b" leaves b.
        m_passwords[type].swap(value);
        WipeString(value);  // the text an earlier pair of the same type stored
    }
    // The parser's copies of the stored texts go as well.
    for (auto it = pairs.Begin(); it != pairs.End(); ++it) {
        WipeWide(const_cast<std::wstring&>(it->first));
        WipeWide(const_cast<std::wstring&>(it->second));
    }
    return result;
}
