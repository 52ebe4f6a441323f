// The device properties record: its whole document, the communications element, the all-or-
// nothing read, and the camera's factory.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include "PropertiesTestSupport.h"
#include "core/BufferRamFixed.h"
#include "camera/Camera.h"
#include "properties/ConfigValidator.h"
#include "properties/DeviceProperties.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/TokenProperties.h"

namespace {

using Record = ZRN_DeviceProperties;

// Reads a file of the fuzz corpus in the source tree. A file that cannot be opened gives an empty
// string, which shows up later as a failed comparison or read.
std::string Corpus(const char* name) {
    std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/tests/properties/fuzz/corpus/DevicePropertiesXmlFuzz/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ZRN_Status Read(Record& record, const std::string& text) { return ReadDocument<ZRN_TokenProperties>(record, text); }

// Writes the whole record into memory and returns the text. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value; after a failure the caller gets whatever the
// buffer holds.
std::string Written(Record& record, bool withBootTexts = true) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    EXPECT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML));
    EXPECT_EQ(ZRN_STATUS_OK, record.Write(writer, withBootTexts));
    EXPECT_EQ(ZRN_STATUS_OK, writer.End());
    return BufferText(buffer);
}

// An empty result means that the document is well formed. If xmllint cannot be run the result is a
// message, so a missing tool fails the test instead of passing it.
std::string XmlLintProblems(const std::string& document) {
    TempFolder folder;
    TempFolder::WriteAll(folder.File("properties.xml"), document);
    CommandOutput lint;
    if (!lint.Run({"xmllint", "--noout", folder.Path() + "/properties.xml"}, 30)) return "xmllint did not run";
    return lint.exitCode == 0 ? std::string() : lint.text;
}

// The "communications" element of a record's document.
std::string Communications(Record& record) {
    const std::string text = Written(record);
    const size_t begin = text.find("<communications>");
    const size_t end = text.find("</communications>");
    // The text runs from the start tag up to the end tag, which is left out. If either is missing
    // the result is empty, and a search for an expected element then fails.
    return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

// A document of the record with its "communications" children replaced.
std::string WithCommunications(const std::string& children) {
    // The other elements of a record are absent here, so such a read also exercises what happens
    // to values that the document does not mention.
    return "<?xml version=\"1.0\"?>\n<properties><communications>" + children + "</communications></properties>";
}

}  // namespace

TEST(DeviceProperties, NewRecordWritesTheFixtureAndReadsBackTheSame) {
    Record record;
    const std::string written = Written(record);
    // The comparison is exact, down to white space: a change in element order, defaults or
    // indentation needs a new fixture.
    EXPECT_EQ(Corpus("new-record.xml"), written);
    EXPECT_EQ("", XmlLintProblems(written));
    // Without the boot texts only the five boot elements are missing.
    const std::string noBoot = std::regex_replace(written, std::regex("<uboot[a-z]*>[^<]*</uboot[a-z]*>\\s*"), "");
    // Proves that the pattern removed something; otherwise the next comparison would not test the
    // second argument of Write. The pattern also takes the white space after each element, so the
    // remaining lines keep their layout.
    EXPECT_NE(noBoot, written);
    EXPECT_EQ(noBoot, Written(record, false));

    Record copy;
    // A name that differs from the document shows that the read replaces it.
    copy.SetDeviceName(L"changed");
    ASSERT_EQ(ZRN_STATUS_OK, Read(copy, written));
    EXPECT_FALSE(copy.IsModified(true));
    EXPECT_EQ(written, Written(copy));
}

TEST(DeviceProperties, CommunicationsElementRules) {
    struct Case {
        const char* m_what;
        void (*m_edit)(Record&);
        const char* m_present;
        const char* m_absent;
    };
    const Case cases[] = {
        {"default MTU", [](Record&) {}, "<portpassthrough>55004</portpassthrough>", "<ethernetmtu>"},
        {"MTU 1400", [](Record& r) { r.SetEthernetMtu(1400); }, "<ethernetmtu>1400</ethernetmtu>", "<address>"},
        {"protocol 4", [](Record& r) { r.SetSerialProtocol(4); }, "<serialprotocol>?\?\?</serialprotocol>", "<transport"},
        {"TCP", [](Record& r) { r.SetTransportRtsp(1); }, "<transportrtsp>TCP</transportrtsp>", "<transportzov>"},
        {"address", [](Record& r) { r.EditAddress(true).SetText(L"10.1.2.3:80"); },
         "<address>10.1.2.3:80</address>", "<netmask>"},
        {"port", [](Record& r) { r.EditAddress(true).SetText(L"10.1.2.3:80"); }, "<port>80</port>", "<gateway>"},
    };
    for (const Case& c : cases) {
        // A new record per case keeps one edit from showing up in the next.
        Record record;
        c.m_edit(record);
        const std::string text = Communications(record);
        EXPECT_NE(std::string::npos, text.find(c.m_present)) << c.m_what << "\n" << text;
        EXPECT_EQ(std::string::npos, text.find(c.m_absent)) << c.m_what << "\n" << text;
    }
}

TEST(DeviceProperties, CommunicationsReadRules) {
    Record record;
    // Neither value is in the document below, so both must survive the read: missing elements of
    // this group keep what the record had.
    record.SetEthernetMtu(1400);
    record.SetTransportCohu(1);
    // "???" reads -1; "port" before "address" loses its port to the address text.
    ASSERT_EQ(ZRN_STATUS_OK, Read(record, WithCommunications("<serialprotocol>?\?\?</serialprotocol>"
                                                             "<port>99</port><address>10.0.0.9</address>"
                                                             "<portcohu>7000</portcohu>"
                                                             "<portenabledcohu>false</portenabledcohu>")));
    EXPECT_EQ(-1, record.GetSerialProtocol());
    // The address text is read after the port and names none, so 99 is lost and the port is 0. The
    // second document has the opposite order and keeps 99.
    EXPECT_EQ(0, record.GetAddress().GetPort());
    EXPECT_EQ(1400u, record.GetEthernetMtu());
    EXPECT_EQ(1, record.GetTransportCohu());
    // Number and enabled flag come from two elements and meet in one port value.
    EXPECT_EQ((ZRN_DevicePort{7000, false}), record.GetPortCohu());
    // An unknown protocol, -1, is left out when writing, unlike protocol 4, which is written as
    // question marks.
    EXPECT_EQ(std::string::npos, Communications(record).find("<serialprotocol>"));
    ASSERT_EQ(ZRN_STATUS_OK, Read(record, WithCommunications("<address>10.0.0.9</address><port>99</port>")));
    EXPECT_EQ(99, record.GetAddress().GetPort());
}

TEST(DeviceProperties, AddressesWithLeadingZerosReadBackAsWritten) {
    // Every octet reads as a decimal number, leading zeros or not; the text stays as it was read
    // unless a port element changes the port it names.
    struct Case {
        const char* m_children;
        const char* m_written;  // the address element as written
        uint32_t m_address;
        int32_t m_port;
    };
    const Case cases[] = {
        {"<address>096.168.0.20:80</address>", "<address>096.168.0.20:80</address>", 0x60A80014u, 80},
        {"<address>096.168.0.20:80</address><port>80</port>", "<address>096.168.0.20:80</address>", 0x60A80014u, 80},
        {"<port>80</port><address>010.001.002.003:80</address>", "<address>010.001.002.003:80</address>", 0x0A010203u, 80},
        {"<address>010.001.002.003</address><port>8080</port>", "<address>10.1.2.3:8080</address>", 0x0A010203u, 8080},
    };
    for (const Case& c : cases) {
        Record record;
        ASSERT_EQ(ZRN_STATUS_OK, Read(record, WithCommunications(c.m_children))) << c.m_children;
        EXPECT_EQ(c.m_address, record.GetAddress().GetIPv4()) << c.m_children;
        EXPECT_EQ(c.m_port, record.GetAddress().GetPort()) << c.m_children;
        const std::string first = Written(record);
        EXPECT_NE(std::string::npos, first.find(c.m_written)) << c.m_children << "\n" << Communications(record);
        // A second record reads the first output and must write it again unchanged, so the written
        // form is stable and still names the same address.
        Record again;
        ASSERT_EQ(ZRN_STATUS_OK, Read(again, first)) << c.m_children;
        EXPECT_EQ(first, Written(again)) << c.m_children;
        EXPECT_EQ(c.m_address, again.GetAddress().GetIPv4()) << c.m_children;
    }
    // The fuzz seed that found it: a whole document with such an address, mask and gateway.
    Record record;
    ASSERT_EQ(ZRN_STATUS_OK, Read(record, Corpus("address-leading-zeros.xml")));
    EXPECT_EQ(0xFFFFFF00u, record.GetNetmask().GetIPv4());
    const std::string first = Written(record);
    Record again;
    ASSERT_EQ(ZRN_STATUS_OK, Read(again, first));
    EXPECT_EQ(first, Written(again));
}

TEST(DeviceProperties, ReadRules) {
    Record record;
    // The boot command and the DNS list are both set before the read and absent from the document,
    // to show that they are treated differently.
    record.EditUbootCommand(false) = L"boot";
    record.SetDnsServers({L"10.0.0.1"});
    ASSERT_EQ(ZRN_STATUS_OK, Read(record, "<properties id=\"p\"><ubootargs>T</ubootargs>"
                                          "<ubootargsconsole>U</ubootargsconsole></properties>"));
    // Two similar element names go to two fields: "ubootargsconsole" holds the arguments with
    // console, plain "ubootargs" those without.
    EXPECT_EQ(L"U", record.GetUbootArgsConsole());
    EXPECT_EQ(L"T", record.GetUbootArgsNoConsole());
    // Kept when missing: the boot command; emptied: the lists; missing groups stay missing.
    EXPECT_EQ(L"boot", record.GetUbootCommand());
    EXPECT_TRUE(record.GetDnsServers().empty());
    EXPECT_EQ(nullptr, record.GetAccessControl());
    EXPECT_EQ(nullptr, record.GetTimeZones());
    // Makes the group that the read left missing, with the default id for index 0.
    ASSERT_EQ(ZRN_STATUS_OK, record.ResetAccessControl());
    EXPECT_EQ(L"AccessControl_0", record.GetAccessControl()->GetId());
}

TEST(DeviceProperties, FailedReadLeavesTheRecordAsItWas) {
    const char* damaged[] = {"bad-element.xml", "bad-destination.xml"};
    for (const char* name : damaged) {
        Record record;
        record.SetDeviceName(L"kept");
        record.SetNtpServers({L"ntp.example"});
        // The reference text is taken before the flag is set, so this write cannot affect the flag
        // checked later. For the same reason the flag is checked before the record is written
        // again.
        const std::string before = Written(record);
        record.SetModified(true);
        LogCapture log;
        const ZRN_Status status = Read(record, Corpus(name));
        EXPECT_NE(ZRN_STATUS_OK, status) << name;
        EXPECT_TRUE(record.IsModified(false)) << name;
        EXPECT_EQ(before, Written(record)) << name;
    }
}

TEST(DeviceProperties, ModelTypeAndModifiedFlags) {
    Record record;
    // The serial protocol follows the model type: 9 gives -1, which means none is written, and 10
    // gives 3. The type is also passed on to the groups that the record holds.
    record.SetModelType(9);
    EXPECT_EQ(-1, record.GetSerialProtocol());
    record.SetModelType(10);
    EXPECT_EQ(3, record.GetSerialProtocol());
    EXPECT_EQ(10, record.GetVideo()->GetModelType());
    EXPECT_EQ(10, record.GetTimeZones()->GetModelType());
    record.SetModified(false);
    // The mark stays on the video group; the record reports it only when asked to include its
    // groups.
    record.GetVideo()->SetModified(true);
    EXPECT_FALSE(record.IsModified(false));
    EXPECT_TRUE(record.IsModified(true));
    // Assigning a record without time zones removes them.
    Record other;
    // A document without groups gives a record whose time zones are null, and the assignment must
    // carry over that absence too.
    ASSERT_EQ(ZRN_STATUS_OK, Read(other, "<properties/>"));
    record = other;
    EXPECT_EQ(nullptr, record.GetTimeZones());
}

TEST(DeviceProperties, WriteFailureKeepsTheModifiedFlag) {
    Record record;
    record.SetModified(true);
    // Room for the start of the document only.
    ZRN_BufferRamFixed buffer(600);
    ZRN_XmlWriter writer;
    ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML));
    LogCapture log;
    // The writer runs out of room during this call, and the edit has to count as unsaved
    // afterwards.
    EXPECT_NE(ZRN_STATUS_OK, record.Write(writer));
    EXPECT_TRUE(record.IsModified(false));
}

TEST(DeviceProperties, CameraFactoryAnswersFromTheRecord) {
    ZRN_DeviceProperties::InstallFactory();
    ZRN_IDeviceProperties* made = ZRN_IDeviceProperties::Create();
    // The factory is shared by the whole program, so it is removed before the first ASSERT, which
    // could leave the test early and hand the factory on to later tests.
    ZRN_IDeviceProperties::SetFactory(nullptr);
    auto* record = dynamic_cast<Record*>(made);
    ASSERT_NE(nullptr, record);
    // The display is off and the H.264 encoder on by default; the MJPEG one has no source.
    EXPECT_FALSE(made->IsOutputEnabled(0));
    EXPECT_TRUE(made->IsOutputEnabled(1));
    EXPECT_FALSE(made->IsOutputEnabled(2));
    EXPECT_FALSE(made->IsOutputEnabled(3));
    // Set through the record and read through the interface: both pointers name the same object.
    record->SetPortZov({6000, false});
    EXPECT_EQ((ZRN_DevicePort{6000, false}), made->GetPortZov());
    EXPECT_EQ((ZRN_DevicePort{55000, true}), made->GetPortNtcip());
    EXPECT_EQ((ZRN_DevicePort{55001, true}), made->GetPortPelcoD());
    EXPECT_EQ((ZRN_DevicePort{55002, true}), made->GetPortCohu());
    // The interface's edits do not mark the record.
    record->SetModified(false);
    EXPECT_EQ(ZRN_STATUS_OK, made->EditDeviceName(L"cam"));
    EXPECT_EQ(L"cam", made->GetDeviceName());
    // The loaded value is stored as given and, like the name edit, leaves the modified flag alone.
    made->SetLoaded(3);
    EXPECT_EQ(3, made->GetLoaded());
    EXPECT_FALSE(made->IsModified(true));
    delete made;
}

namespace {
// A camera of the maker's line as far as its configuration goes.
class ConfiguredCamera : public ZRN_Camera {
public:
    ConfiguredCamera() : ZRN_Camera(6, 0) {}
    // Close is called while this class is still intact; from the base destructor, virtual calls
    // would no longer reach the override below.
    ~ConfiguredCamera() override { Close(); }
    // Accepts any reply without looking at it, since these tests concern the configuration alone.
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};
}  // namespace

TEST(DeviceProperties, CameraMadeWithTheFactoryAnswersFromItsProfiles) {
    ZRN_DeviceProperties::InstallFactory();
    ConfiguredCamera camera;
    // The camera got its record while it was being constructed, so the factory can go at once. The
    // record is not deleted here, unlike the one that the test above received from Create.
    ZRN_IDeviceProperties::SetFactory(nullptr);
    auto* record = dynamic_cast<Record*>(camera.GetDeviceProperties());
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(camera.IsVideoOutputEnabled(1));
    EXPECT_FALSE(camera.IsVideoOutputEnabled(2));
    // Moving the source from profile 0 to profile 1 switches output 1 off and output 2 on: output
    // n follows profile n - 1, and a profile with an empty source counts as off.
    record->GetVideo()->GetProfile(1)->SetSource(L"VideoSource_0");
    record->GetVideo()->GetProfile(0)->SetSource(L"");
    EXPECT_FALSE(camera.IsVideoOutputEnabled(1));
    EXPECT_TRUE(camera.IsVideoOutputEnabled(2));

    // The validator finds the record through the camera: versions never read are too old.
    ZRN_ConfigValidator validator;
    validator.Validate(camera, 0);
    // Must stop the test when the list is empty, because front and back below are undefined on an
    // empty container.
    ASSERT_FALSE(validator.GetErrors().empty());
    EXPECT_EQ((ZRN_ConfigValidator::Item{2, 8}), validator.GetErrors().front());
    EXPECT_EQ((ZRN_ConfigValidator::Item{2, 0}), validator.GetErrors().back());
}
