/*
 * Feeds passwords, device text and XML into ZRN_User and checks the stored forms, statuses and log
 * lines that result. The derived forms are compared with what md5sum, python with openssl, and a
 * lighttpd server make of the same input, so the class is not measured only against itself. Small
 * helpers build a realm, fetch one stored form and carry a user through the XML writer and reader.
 * The tests give the user a name with Reset before SetPassword, because the name is part of the
 * digest.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "HttpTestSupport.h"
#include "core/Base64.h"
#include "core/BufferRam.h"
#include "http/User.h"
#include "support/CommandCapture.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "xml/TokenUser.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

using namespace httptest;

namespace {

// The 16 id bytes count up from the seed: 0x10 gives 0x10 to 0x1f. Since they all differ, a
// swapped or shifted byte would change what is derived from them.
ZRN_AuthRealm Realm(const std::string& realm, uint8_t seed = 0x10) {
    ZRN_AuthRealm r;
    r.m_realm = realm;
    for (int i = 0; i < 16; ++i) r.m_deviceId.m_bytes[i] = static_cast<uint8_t>(seed + i);
    return r;
}

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // The high half comes first and each byte gives two digits, so 0xA0 becomes "a0" and 16
        // bytes become 32 characters.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The status of GetPasswordByType is dropped. A form that the user does not hold shows up as an
// empty text, which the tests compare against.
std::string Stored(const ZRN_User& user, int32_t type) {
    std::string text;
    user.GetPasswordByType(type, text);
    return text;
}

std::string WriteUser(const ZRN_User& user) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    // ASSERT macros need a function that returns void, so EXPECT is used here: a failure is
    // recorded and the function still returns whatever the buffer holds.
    EXPECT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    EXPECT_EQ(user.WriteXml(writer), ZRN_STATUS_OK);
    EXPECT_EQ(writer.End(), ZRN_STATUS_OK);
    return BodyText(&buffer);
}

// Reads a "user" element of the text into the user.
ZRN_Status ReadUser(const std::string& xml, ZRN_User& user) {
    ZRN_BufferRam buffer;
    uint32_t n = static_cast<uint32_t>(xml.size());
    buffer.Write(xml.data(), n);
    ZRN_XmlReader reader;
    ZRN_Status st = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (st != ZRN_STATUS_OK) return st;
    ZRN_TokenUser token;
    // ReadXml goes on with the same reader after the token has been read. If an earlier step
    // fails, the user is not touched and keeps its former state.
    st = token.Read(reader);
    if (st != ZRN_STATUS_OK) return st;
    return user.ReadXml(reader);
}

}  // namespace

TEST(User, HttpMd5IsTheHa1OfDigestAuthentication) {
    ZRN_User user;
    user.Reset("user");
    ASSERT_EQ(user.SetPassword("pw", Realm("realm")), ZRN_STATUS_OK);
    std::string md5sum;
    // printf adds no newline, which would otherwise be hashed too. md5sum prints the file name
    // after the digest, so only the first 32 characters are compared.
    ASSERT_EQ(RunCommandCapture("printf 'user:realm:pw' | md5sum", md5sum), 0);
    EXPECT_EQ(Stored(user, ZRN_PASSWORD_TYPE_HTTP_MD5), md5sum.substr(0, 32));
    EXPECT_EQ(user.GetAuthRealm(), "realm");
    EXPECT_TRUE(user.IsAuthRealmSet());
    // The realm is hashed into the stored form, so another realm would no longer fit it; the call
    // is refused once SetPassword has set one.
    EXPECT_EQ(user.SetAuthRealm("other"), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(Stored(user, ZRN_PASSWORD_TYPE_ONVIF_HMAC_SHA1), "");
}

// The stored form decrypts with openssl under the key that python computes from the public
// derivation; the padding adds zero bytes and their count, except to a whole number of blocks.
TEST(User, OnvifNormalDecryptsWithOpenssl) {
    struct Case {
        std::string password;
        // Length of the Base64 text over the 16-byte vector and the cipher blocks. One block makes
        // 32 bytes and 44 characters; 17 password characters need two blocks, so 48 bytes and 64
        // characters.
        size_t encodedLength;
        // The decrypted bytes with their padding. The last byte counts itself: "pw" takes 13 zeros
        // and 0x0e, 14 bytes in all. The empty password still gets a full block of padding, while
        // 16 characters get none.
        std::string plain;
    };
    const Case cases[] = {
        {"", 44, std::string(15, '\0') + "\x10"},
        {"pw", 44, "pw" + std::string(13, '\0') + "\x0e"},
        {"0123456789abcdef", 44, "0123456789abcdef"},
        {"0123456789abcdefg", 64, "0123456789abcdefg" + std::string(14, '\0') + "\x0f"},
    };
    TempFolder folder;
    const ZRN_AuthRealm realm = Realm("Camera", 0xA0);
    const std::string deviceHex = Hex(realm.m_deviceId.GetBytes(), 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.size());
        ZRN_User user;
        user.Reset("operator1");
        ASSERT_EQ(user.SetPassword(c.password.c_str(), realm), ZRN_STATUS_OK);
        const std::string stored = Stored(user, ZRN_PASSWORD_TYPE_ONVIF_NORMAL);
        EXPECT_EQ(stored.size(), c.encodedLength);
        const std::string cipher = folder.Path() + "/cipher.bin";
        const std::string plain = folder.Path() + "/plain.bin";
        CommandOutput split;
        ASSERT_TRUE(split.Run({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/http/onvif_password.py",
                               "operator1", "Camera", deviceHex, stored, cipher},
                              20));
        ASSERT_EQ(split.exitCode, 0) << split.text;
        // The script prints the key as 32 hex digits, one separator and then the vector, which
        // therefore starts at 33. The exit code is asserted first because substr throws if the
        // text is shorter than that.
        const std::string key = split.text.substr(0, 32);
        const std::string iv = split.text.substr(33, 32);
        CommandOutput openssl;
        // With -nopad openssl leaves the padding in the output, where the test compares it. Its
        // default padding check expects the count in every padding byte and would reject the
        // zeros.
        ASSERT_TRUE(openssl.Run({"openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", key, "-iv", iv, "-in", cipher,
                                 "-out", plain},
                                20));
        ASSERT_EQ(openssl.exitCode, 0) << openssl.text;
        EXPECT_EQ(ReadFile(plain), c.plain);
    }
}

TEST(User, EachPasswordGetsAFreshVector) {
    ZRN_User first, second;
    first.Reset("admin");
    second.Reset("admin");
    ASSERT_EQ(first.SetPassword("s3cret", Realm("Camera")), ZRN_STATUS_OK);
    ASSERT_EQ(second.SetPassword("s3cret", Realm("Camera")), ZRN_STATUS_OK);
    // Name, realm, device id and password are equal, and the HTTP form has no random part, so it
    // must repeat.
    EXPECT_EQ(Stored(first, ZRN_PASSWORD_TYPE_HTTP_MD5), Stored(second, ZRN_PASSWORD_TYPE_HTTP_MD5));
    EXPECT_NE(Stored(first, ZRN_PASSWORD_TYPE_ONVIF_NORMAL), Stored(second, ZRN_PASSWORD_TYPE_ONVIF_NORMAL));
    std::vector<uint8_t> a, b;
    const std::string ta = Stored(first, ZRN_PASSWORD_TYPE_ONVIF_NORMAL), tb = Stored(second, ZRN_PASSWORD_TYPE_ONVIF_NORMAL);
    ASSERT_EQ(Base64DecodeText(ta.data(), ta.size(), a), ZRN_STATUS_OK);
    ASSERT_EQ(Base64DecodeText(tb.data(), tb.size(), b), ZRN_STATUS_OK);
    // The vector is the first 16 bytes of the decoded form. Comparing just these shows that the
    // vector itself differs, and not merely the cipher text behind it.
    EXPECT_NE(std::vector<uint8_t>(a.begin(), a.begin() + 16), std::vector<uint8_t>(b.begin(), b.begin() + 16));
}

TEST(User, TheCamerasTextSkipsUnknownTypes) {
    LogCapture log;
    ZRN_User user;
    user.Reset("admin");
    ASSERT_EQ(user.SetAuthRealm("Camera"), ZRN_STATUS_OK);
    // Entries are separated by commas, with the type before the colon. The last entry has no
    // colon, so all of it is taken as the type name.
    const std::wstring text = L"http-md5:0123456789abcdef0123456789abcdef,sha-256:feed,onvif-normal:QUJD,"
                              L"onvif-hmac-sha1WithoutItsColonAndMore";
    ASSERT_EQ(user.ReadFromDevice(text), ZRN_STATUS_OK);
    EXPECT_EQ(Stored(user, ZRN_PASSWORD_TYPE_HTTP_MD5), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Stored(user, ZRN_PASSWORD_TYPE_ONVIF_NORMAL), "QUJD");
    EXPECT_EQ(user.GetPasswords().size(), 2u);
    EXPECT_EQ(user.GetAuthRealm(), "Camera");  // the realm stays
    EXPECT_EQ(log.Count(L"Auth - Skipping invalid password type 'sha-256'"), 1u);
    // The long name is logged only by its length, 15 characters of "onvif-hmac-sha1" plus 22 more,
    // since a name that lost its colon may contain a stored form.
    EXPECT_EQ(log.Count(L"Auth - Skipping invalid password type '<37 characters>'"), 1u);
    // A text beyond 7 bits stops the read; what came before it stays.
    EXPECT_EQ(user.ReadFromDevice(L"http-md5:abc,onvif-normal:\x00e9t\x00e9"), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(Stored(user, ZRN_PASSWORD_TYPE_HTTP_MD5), "abc");
    // Each read replaces the earlier set: the "QUJD" of the first text is gone, although this
    // second read failed.
    EXPECT_EQ(user.GetPasswords().size(), 1u);
}

TEST(User, XmlRoundTripsAndXmllintTakesIt) {
    ZRN_User user;
    user.Reset("admin");
    user.SetAccessLevel(ZRN_ACCESS_LEVEL_OPERATOR);
    ASSERT_EQ(user.SetPassword("s3cret", Realm("Camera")), ZRN_STATUS_OK);
    // SetPassword does not produce the HMAC form, so it is added to a copy of the map and put back
    // for the XML to carry it.
    ZRN_User::PasswordMap passwords = user.GetPasswords();
    passwords[ZRN_PASSWORD_TYPE_ONVIF_HMAC_SHA1] = "c29mNQHndXOyWTMzua4=";
    user.CopyPasswords(passwords);
    const std::string xml = WriteUser(user);

    TempFolder folder;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // xmllint opens it.
    std::ofstream(folder.Path() + "/user.xml") << xml;
    CommandOutput lint;
    ASSERT_TRUE(lint.Run({"xmllint", "--noout", folder.Path() + "/user.xml"}, 20));
    EXPECT_EQ(lint.exitCode, 0) << lint.text << xml;

    ZRN_User back;
    ASSERT_EQ(ReadUser(xml, back), ZRN_STATUS_OK);
    EXPECT_EQ(back.GetName(), "admin");
    EXPECT_EQ(back.GetAccessLevel(), ZRN_ACCESS_LEVEL_OPERATOR);
    EXPECT_EQ(back.GetAuthRealm(), "Camera");
    EXPECT_TRUE(back.IsAuthRealmSet());
    EXPECT_EQ(back.GetPasswords(), user.GetPasswords());
    // Writing the copy again also catches differences that the getters do not show, such as the
    // order of elements.
    EXPECT_EQ(WriteUser(back), xml);
    EXPECT_NE(xml.find("<password type=\"onvif-hmac-sha1\">c29mNQHndXOyWTMzua4=</password>"), std::string::npos) << xml;
    // A missing "http-md5" would give npos, the largest value, and fail here as well.
    EXPECT_LT(xml.find("http-md5"), xml.find("onvif-hmac-sha1"));

    // A stored text whose type has no name cannot be written.
    LogCapture log;
    ZRN_User odd;
    // CopyPasswords lets the unknown number in; the refusal comes from WriteXml.
    odd.CopyPasswords({{7, "abc"}});
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ASSERT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    EXPECT_EQ(odd.WriteXml(writer), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(log.Count(L"Auth - Invalid password type 7"), 1u);
}

TEST(User, XmlReadsWhatStoredFilesHold) {
    LogCapture log;
    using namespace std::string_literals;
    struct Case {
        std::string xml;
        ZRN_Status status;
        // Level after the read: 3 is written as administrator and 0 as anonymous. Without an
        // accesslevel element the level is 3, whereas an unknown word lowers it to 0.
        int32_t level;
        // An empty authrealm element counts as a realm that is set.
        bool realmSet;
        size_t passwords;
        const char* rewritten;  // a part of the text written back, or null
    };
    // The s suffix keeps the NUL characters, at which a plain literal would end. Some literals are
    // split after \x00 because a following hex digit, such as the 2 or the b, would be read as
    // part of the escape. The misspelled "adminstrator" is accepted and written back in its
    // correct spelling.
    const Case cases[] = {
        {"<user><username>a</username><accesslevel>adminstrator</accesslevel></user>", ZRN_STATUS_OK, 3, false, 0,
         "<accesslevel>administrator</accesslevel>"},
        {"<user><accesslevel>superuser</accesslevel><username>a</username></user>", ZRN_STATUS_OK, 0, false, 0,
         "<accesslevel>anonymous</accesslevel>"},
        // Passwords read before the name belong to no one.
        {"<user><password type=\"http-md5\">ab</password><username>a</username><authrealm/></user>", ZRN_STATUS_OK, 3, true,
         0, "<authrealm"},
        {"<user><username>a</username><password type=\"sha-256\">ab</password></user>", ZRN_STATUS_FILE_INVALID_FORMAT, 3,
         false, 0, nullptr},
        {"<user><username>a</username><user/></user>", ZRN_STATUS_FILE_INVALID_FORMAT, 3, false, 0, nullptr},
        {"<user><username>a</username><group>x</group></user>", ZRN_STATUS_FILE_INVALID_FORMAT, 3, false, 0, nullptr},
        {"<user><username>\xc3\xa9</username></user>", ZRN_STATUS_OPERATION_FAILED, 3, false, 0, nullptr},
        // A NUL character in a value is refused, not cut off there.
        {"<user><username>a</username><password type=\"http-md5\">0011\n\x00\x00\x00"
         "2233</password></user>"s,
         ZRN_STATUS_FILE_INVALID_FORMAT, 3, false, 0, nullptr},
        {"<user><username>a\n\x00"
         "b</username></user>"s, ZRN_STATUS_FILE_INVALID_FORMAT, 3, false, 0, nullptr},
        {"<user><username>a</username><authrealm>r\x00</authrealm></user>"s, ZRN_STATUS_FILE_INVALID_FORMAT, 3, false,
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        ZRN_User user;
        EXPECT_EQ(ReadUser(c.xml, user), c.status);
        // The state is checked after failed reads too: the level stays 3, and no realm or password
        // is left behind.
        EXPECT_EQ(user.GetAccessLevel(), c.level);
        EXPECT_EQ(user.IsAuthRealmSet(), c.realmSet);
        EXPECT_EQ(user.GetPasswords().size(), c.passwords);
        if (c.rewritten) {
            EXPECT_NE(WriteUser(user).find(c.rewritten), std::string::npos);
        }
    }
    EXPECT_EQ(log.Count(L"Auth - Unknown user access level 'superuser'; setting user to anonymous"), 1u);
    EXPECT_EQ(log.Count(L"Auth - Invalid password type 'sha-256'"), 1u);
    // Without a realm there is no authrealm element, and the group may still give one.
    ZRN_User user;
    // The text is complete before ReadUser starts, so the same object can be both source and
    // target.
    ASSERT_EQ(ReadUser(WriteUser(user), user), ZRN_STATUS_OK);
    EXPECT_FALSE(user.IsAuthRealmSet());
    EXPECT_EQ(WriteUser(user).find("authrealm"), std::string::npos);
    EXPECT_EQ(user.SetAuthRealm("Camera"), ZRN_STATUS_OK);
}

TEST(User, NoLogLineCarriesAPasswordOrAStoredForm) {
    LogCapture log;
    // The mask is widened before the first password call, so that lines from SetPassword onwards
    // are captured too.
    log.Log().SetCategoryMask(0x3FFFF);
    ZRN_User user;
    user.Reset("admin");
    ASSERT_EQ(user.SetPassword("Pass-Word-42", Realm("Camera")), ZRN_STATUS_OK);
    const std::string ha1 = Stored(user, ZRN_PASSWORD_TYPE_HTTP_MD5);
    const std::string encoded = Stored(user, ZRN_PASSWORD_TYPE_ONVIF_NORMAL);
    // The first two entries have no colon, which puts the secret into the supposed type name; the
    // third has it behind an unknown type. These are the places where a message about a bad type
    // could repeat it.
    user.ReadFromDevice(L"http-md5" + Wide(ha1) + L",onvif-normal;" + Wide(encoded) + L",x:" + Wide(ha1));
    ZRN_User back;
    ReadUser("<user><username>admin</username><password type=\"bad\">" + encoded + "</password></user>", back);
    // With no line captured, the loop below would pass without checking anything.
    EXPECT_GT(log.Texts().size(), 0u);
    for (const std::wstring& line : log.Texts()) {
        EXPECT_EQ(line.find(L"Pass-Word-42"), std::wstring::npos);
        // Searching for the first 16 characters also finds a form that was logged cut short.
        EXPECT_EQ(line.find(Wide(ha1.substr(0, 16))), std::wstring::npos) << Narrow(line);
        EXPECT_EQ(line.find(Wide(encoded.substr(0, 16))), std::wstring::npos) << Narrow(line);
    }
}

// lighttpd authenticates curl's digest answer against a user file line made of the HA1 we store.
TEST(UserPeer, LighttpdTakesTheStoredHa1) {
    ZRN_User user;
    user.Reset("admin");
    ASSERT_EQ(user.SetPassword("s3cret", Realm("Camera")), ZRN_STATUS_OK);
    Lighttpd server;
    // The line holds name, realm and HA1. The HA1 covers "admin:Camera:s3cret", so name and realm
    // here must match those given to the user, or even the right password would fail.
    ASSERT_TRUE(server.Start("admin:Camera:" + Stored(user, ZRN_PASSWORD_TYPE_HTTP_MD5) + "\n"));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/config.xml";
    struct Case {
        const char* credentials;
        const char* code;
    };
    // The wrong password shows that the server really checks; a server that asked for no login
    // would answer 200 to both.
    for (const Case& c : {Case{"admin:s3cret", "200"}, Case{"admin:wrong", "401"}}) {
        SCOPED_TRACE(c.credentials);
        CommandOutput curl;
        // The body is discarded and -w prints the status code, so the captured text is the code
        // alone.
        ASSERT_TRUE(curl.Run({"curl", "-s", "--max-time", "10", "-o", "/dev/null", "-w", "%{http_code}", "--digest", "-u",
                              c.credentials, url},
                             20));
        EXPECT_EQ(curl.text, c.code);
    }
}
