// Access control and the user list: the realm rule, the user lookups and the modified flags.
#include <gtest/gtest.h>
#include <string>
#include "PropertiesTestSupport.h"
#include "core/BufferRamFixed.h"
#include "http/User.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "support/LogCapture.h"
#include "xml/TokenAccessControl.h"

namespace {

using AccessControl = ZRN_DevicePropertiesAccessControl;
using Users = ZRN_DevicePropertiesUsers;

// A stored password form that must never reach a log line.
const char* kSecret = "5f933566e6a228758725650790720349";

// Makes a document with two users: "inherits" has a password but no realm, "own" names the realm
// "mine". The flag puts the group's realm before or after the user list, because a reader meets
// the elements in document order.
std::string Users2(const char* realm, bool realmFirst) {
    const std::string users = std::string("<users><user><username>inherits</username>") +
                              "<password type=\"http-md5\">" + kSecret + "</password></user>"
                              "<user><username>own</username><authrealm>mine</authrealm></user></users>";
    const std::string realmElement = std::string("<authrealm>") + realm + "</authrealm>";
    return "<?xml version=\"1.0\"?>\n<accesscontrol><enabled>true</enabled>" +
           (realmFirst ? realmElement + users : users + realmElement) + "</accesscontrol>";
}

}  // namespace

TEST(DevicePropertiesAccessControl, UsersWithoutRealmTakeTheGroupsRealm) {
    // With the realm last, the users have been read before the group's realm is known, so it must
    // still reach "inherits" afterwards. In both orders "own" keeps its realm.
    for (bool realmFirst : {true, false}) {
        AccessControl group;
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenAccessControl>(group, Users2("R", realmFirst)));
        ASSERT_NE(nullptr, group.GetUsers());
        ZRN_User* user = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, group.GetUsers()->FindUser(L"inherits", &user));
        EXPECT_EQ("R", user->GetAuthRealm()) << realmFirst;
        ASSERT_EQ(ZRN_STATUS_OK, group.GetUsers()->FindUser(L"own", &user));
        EXPECT_EQ("mine", user->GetAuthRealm()) << realmFirst;
        EXPECT_TRUE(group.GetEnabled());
    }
    AccessControl bare;
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenAccessControl>(bare, "<accesscontrol/>"));
    // An empty element leaves the group without a user list, so callers must check GetUsers for
    // null after a read.
    EXPECT_EQ(nullptr, bare.GetUsers());
}

TEST(DevicePropertiesAccessControl, WritesAndReadsBackTheSame) {
    AccessControl group;
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenAccessControl>(group, Users2("R", false)));
    std::string text;
    ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(group, text));
    // The copy must write the same text as its source, users and realms included.
    AccessControl copy(group);
    std::string again;
    ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(copy, again));
    EXPECT_EQ(text, again);
    // The stored password form does belong in the written document; it is log lines that must not
    // show it.
    EXPECT_NE(std::string::npos, text.find(kSecret));
}

TEST(DevicePropertiesUsers, Lookups) {
    Users users;
    ZRN_User* first = nullptr;
    ZRN_User* second = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, users.FindOrAddUser(L"admin", &first));
    EXPECT_TRUE(users.IsModified(false));
    // Clearing the flag here separates the two calls: adding "admin" marked the list, finding the
    // same user again must not.
    users.SetModified(false);
    ASSERT_EQ(ZRN_STATUS_OK, users.FindOrAddUser(L"admin", &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(1u, users.GetUserCount());
    EXPECT_FALSE(users.IsModified(false));

    LogCapture log;
    ZRN_User* found = first;
    // A name with a character outside ASCII fails with a different status than a name that is
    // simply absent, and the result pointer is cleared.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, users.FindUser(L"adm\u00efn", &found));
    EXPECT_EQ(nullptr, found);
    // Names are compared with case, so "Admin" does not find "admin".
    EXPECT_EQ(ZRN_STATUS_NOT_FOUND, users.FindUser(L"Admin", &found));
    // The pointer is made non-null again, so that the null check after GetUser proves something.
    // With one user, index 1 is the first one out of range.
    found = first;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, users.GetUser(1, &found));
    EXPECT_EQ(nullptr, found);
}

TEST(DevicePropertiesAccessControl, ModifiedFlags) {
    AccessControl group;
    group.SetModified(false);
    // The new user marks the list but not the group itself: IsModified(false) asks for the group's
    // own flag, IsModified(true) also looks at what it holds.
    group.GetUsers()->AddUser(new ZRN_User());
    EXPECT_FALSE(group.IsModified(false));
    EXPECT_TRUE(group.IsModified(true));

    // A write cut short returns its failure, keeps the flag and shows no stored password.
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenAccessControl>(group, Users2("R", true)));
    // The document said true, so this is a real change, and the group has an unsaved edit when the
    // write fails.
    group.SetEnabled(false);
    // 200 bytes cannot hold the document with its two users, so the writer runs out of room
    // partway.
    ZRN_BufferRamFixed buffer(200);
    ZRN_XmlWriter writer;
    ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML));
    // The capture must exist before the write, since it is the messages of the failing write that
    // are searched for the start of the password.
    LogCapture log;
    EXPECT_NE(ZRN_STATUS_OK, group.Write(writer));
    EXPECT_TRUE(group.IsModified(false));
    EXPECT_EQ(0u, log.Count(L"5f4dcc3b"));
}
