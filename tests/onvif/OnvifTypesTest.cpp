// The ONVIF schema records at their edges: refusing and skipping classes, absent members kept
// absent, always-written members, the certificate usages, bases and second forms, nesting, and
// enumeration texts outside their tables.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>
#include "RecordTestSupport.h"
#include "OnvifTypesSupport.h"
#include "support/LogCapture.h"

using recordtest::Doc;
using recordtest::ReadRecord;
using recordtest::WriteRecord;

namespace {

// The written text without the writer's element prefixes ("ns0:" ...) and line breaks.
std::string Plain(const std::string& text) {
    // The group keeps the opening bracket, with its slash if there is one, and drops the prefix
    // behind it. A namespace declaration such as xmlns:ns0 has no bracket in front and stays in
    // the text. Running this over text already cleaned changes nothing, so Has and Inner accept
    // raw and cleaned text alike.
    static const std::regex prefix("(</?)ns[0-9]+:");
    static const std::regex indent("\r\n *");
    return std::regex_replace(std::regex_replace(text, prefix, "$1"), indent, "");
}

// What the written root element holds, prefixes taken out; empty for an empty element.
std::string Inner(const std::string& text) {
    // The first closing bracket ends the root's start tag, so the root's attributes are not part
    // of the result. The last end tag of Root closes it; when there is none, as with a root
    // written as a single tag, the result is empty.
    const std::string plain = Plain(text);
    const size_t open = plain.find('>');
    const size_t close = plain.rfind("</Root>");
    if (open == std::string::npos || close == std::string::npos || close < open) return "";
    return plain.substr(open + 1, close - open - 1);
}

// Gives back the text even when the write is expected to fail, so that a case can check how far
// the writer got.
std::string Written(ZRN_Record& record, ZRN_Status expected = ZRN_STATUS_OK) {
    std::string xml;
    EXPECT_EQ(expected, WriteRecord(record, xml));
    return Plain(xml);
}

bool Has(const std::string& text, const std::string& part) {
    return Plain(text).find(part) != std::string::npos;
}

// One row of the table: a record is created, prepared by setUp if given, filled from xml, and
// handed to check if given. The status belongs to the read; a check that writes the record states
// the status of the write itself.
struct EdgeCase {
    const char* name;
    // The caller owns the record that comes back; the test puts it into a unique_ptr at once.
    std::function<ZRN_Record*()> create;
    std::function<void(ZRN_Record&)> setUp;
    std::string xml;  // read into the record unless empty
    ZRN_Status status;
    std::function<void(ZRN_Record&)> check;
};

// Gives a factory and not a record, so the static table holds no records and a run cannot leave
// its values behind for the next.
template <class T>
std::function<ZRN_Record*()> Make() {
    return [] { return new T; };
}

// Lets a check be written for the concrete class. The cast is not verified at run time, so T must
// be the class, or a base of it, that Make creates in the same row.
template <class T>
std::function<void(ZRN_Record&)> Check(std::function<void(T&)> check) {
    return [check](ZRN_Record& record) { check(static_cast<T&>(record)); };
}

// Two entries that the appending case reads first, with prefix lengths 24 and 8.
const std::string kManual =
    "<Manual><Address>192.168.0.20</Address><PrefixLength>24</PrefixLength></Manual>"
    "<Manual><Address>10.0.0.20</Address><PrefixLength>8</PrefixLength></Manual>";

// Built at the first call and kept, so the reference stays valid for the whole test.
const std::vector<EdgeCase>& Cases() {
    static const std::vector<EdgeCase> cases = {
        // Capabilities.
        {"a stray element under Device is refused", Make<ZRN_OnvifCapabilities>(), nullptr,
         Doc("<Device><XAddr>http://d/onvif</XAddr><Vendor/></Device>"), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a stray element under Media is skipped", Make<ZRN_OnvifCapabilities>(), nullptr,
         Doc("<Media><XAddr>http://d/media</XAddr><Vendor><Deep>1</Deep></Vendor>"
             "<StreamingCapabilities><RTP_TCP>true</RTP_TCP></StreamingCapabilities></Media>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifCapabilities>([](ZRN_OnvifCapabilities& c) {
             // An ASSERT in these checks leaves the check alone and not the test, so the following
             // cases still run. It is needed before a held record is used, since an absent one is
             // null.
             ASSERT_TRUE(c.m_Media);
             EXPECT_EQ(L"http://d/media", c.m_Media->m_XAddr);
             ASSERT_TRUE(c.m_Media->m_StreamingCapabilities);
             EXPECT_TRUE(c.m_Media->m_StreamingCapabilities->m_RTP_TCP);
             // The skipped Vendor did not end the reading: the element behind it arrived. The
             // Present flag tells an element that was missing from one that was read as false.
             EXPECT_FALSE(c.m_Media->m_StreamingCapabilities->m_RTPMulticastPresent);
         })},
        {"an Extension under the capabilities extension is skipped, Extensions is read",
         Make<ZRN_OnvifCapabilities>(), nullptr,
         Doc("<Extension><Extension><DeviceIO><XAddr>x</XAddr></DeviceIO></Extension><Extensions/></Extension>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifCapabilities>([](ZRN_OnvifCapabilities& c) {
             // The DeviceIO in the document lies inside the skipped inner Extension, so it must
             // not turn up one level higher. Extensions is empty and still gives a record, because
             // the element was there.
             ASSERT_TRUE(c.m_Extension);
             EXPECT_FALSE(c.m_Extension->m_DeviceIO);
             EXPECT_TRUE(c.m_Extension->m_Extensions);
         })},
        {"IO capabilities without InputConnectors leave it out when written", Make<ZRN_OnvifIOCapabilities>(), nullptr,
         Doc("<RelayOutputs>2</RelayOutputs>"), ZRN_STATUS_OK, Check<ZRN_OnvifIOCapabilities>([](ZRN_OnvifIOCapabilities& io) {
             // What was absent does not come back as a zero; only the count that the document held
             // is written.
             EXPECT_EQ("<RelayOutputs>2</RelayOutputs>", Inner(Written(io)));
         })},
        // Network.
        {"a network interface without token is written back with token=\"\"", Make<ZRN_OnvifNetworkInterface>(),
         [](ZRN_Record& r) { static_cast<ZRN_OnvifNetworkInterface&>(r).m_token = L"old"; },
         Doc("<Enabled>true</Enabled>"), ZRN_STATUS_OK, Check<ZRN_OnvifNetworkInterface>([](ZRN_OnvifNetworkInterface& n) {
             // The preparation set the token to "old". A document without the attribute empties
             // it, so a value from an earlier use of the record does not survive the read.
             EXPECT_EQ(L"", n.m_token);
             EXPECT_TRUE(n.m_Enabled);
             EXPECT_FALSE(n.m_Info);
             const std::string xml = Written(n);
             // The prefixes are taken off the elements but not out of the declaration, so
             // xmlns:ns0 is part of the expected text.
             EXPECT_TRUE(Has(xml, "<Root xmlns:ns0=\"http://www.onvif.org/ver10/schema\" token=\"\">")) << xml;
             EXPECT_EQ("<Enabled>true</Enabled>", Inner(xml));
         })},
        {"an Info holding only HwAddress writes back only that", Make<ZRN_OnvifNetworkInterfaceInfo>(), nullptr,
         Doc("<HwAddress>00:1A:2B:3C:4D:5E</HwAddress>"), ZRN_STATUS_OK,
         Check<ZRN_OnvifNetworkInterfaceInfo>([](ZRN_OnvifNetworkInterfaceInfo& info) {
             // Name and MTU have flags of their own. With both false the writer leaves the
             // elements out, where it would otherwise have to write an empty name and a zero.
             EXPECT_FALSE(info.m_NamePresent);
             EXPECT_FALSE(info.m_MTUPresent);
             EXPECT_EQ("<HwAddress>00:1A:2B:3C:4D:5E</HwAddress>", Inner(Written(info)));
         })},
        {"an IPv4 configuration skips a vendor element", Make<ZRN_OnvifIPv4Configuration>(), nullptr,
         Doc("<Vendor><Lease>3600</Lease></Vendor><DHCP>true</DHCP>"), ZRN_STATUS_OK,
         Check<ZRN_OnvifIPv4Configuration>([](ZRN_OnvifIPv4Configuration& c) { EXPECT_TRUE(c.m_DHCP); })},
        {"an IPv4 interface refuses the same element", Make<ZRN_OnvifIPv4NetworkInterface>(), nullptr,
         Doc("<Enabled>true</Enabled><Vendor><Lease>3600</Lease></Vendor>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         Check<ZRN_OnvifIPv4NetworkInterface>([](ZRN_OnvifIPv4NetworkInterface& n) { EXPECT_TRUE(n.m_Enabled); })},
        {"a second document read into the same configuration appends its Manual entries",
         Make<ZRN_OnvifIPv4Configuration>(),
         [](ZRN_Record& r) { ASSERT_EQ(ZRN_STATUS_OK, ReadRecord(Doc(kManual), r)); },
         Doc("<Manual><Address>172.16.0.20</Address><PrefixLength>12</PrefixLength></Manual><DHCP>false</DHCP>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifIPv4Configuration>([](ZRN_OnvifIPv4Configuration& c) {
             // Lists are not cleared by a read: two entries from the preparation and one from this
             // document make three, the older ones first. A caller that wants only the new entries
             // needs a new record.
             ASSERT_EQ(3u, c.m_Manual.size());
             EXPECT_EQ(L"192.168.0.20", c.m_Manual[0]->m_Address);
             EXPECT_EQ(8, c.m_Manual[1]->m_PrefixLength);
             EXPECT_EQ(L"172.16.0.20", c.m_Manual[2]->m_Address);
         })},
        {"an IPv6 DHCP text outside its table reads -1 and writes ???", Make<ZRN_OnvifIPv6Configuration>(), nullptr,
         Doc("<DHCP>Sometimes</DHCP>"), ZRN_STATUS_OK, Check<ZRN_OnvifIPv6Configuration>([](ZRN_OnvifIPv6Configuration& c) {
             EXPECT_EQ(-1, c.m_DHCP);
             // The escaped question marks keep the compiler from seeing a trigraph, since two of
             // them followed by an opening bracket would stand for a brace. The text itself is
             // three plain question marks.
             EXPECT_EQ("<DHCP>?\?\?</DHCP>", Inner(Written(c)));
         })},
        // Certificates, date and time, users.
        {"a KeyUsage without Critical is written back with Critical=\"false\"", Make<ZRN_OnvifCertificateInformation>(),
         nullptr,
         Doc("<CertificateID>c1</CertificateID><KeyUsage>digitalSignature</KeyUsage>"
             "<ExtendedKeyUsage Critical=\"TRUE\">serverAuth</ExtendedKeyUsage>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifCertificateInformation>([](ZRN_OnvifCertificateInformation& c) {
             // Booleans are read without regard to case, so "TRUE" counts, and they are written in
             // small letters. A missing Critical reads as false and is then written out, so this
             // document does not come back exactly as it came in.
             EXPECT_EQ(L"digitalSignature", c.m_KeyUsage);
             EXPECT_FALSE(c.m_KeyUsageCritical);
             EXPECT_TRUE(c.m_ExtendedKeyUsageCritical);
             EXPECT_EQ("<CertificateID>c1</CertificateID><KeyUsage Critical=\"false\">digitalSignature</KeyUsage>"
                       "<ExtendedKeyUsage Critical=\"true\">serverAuth</ExtendedKeyUsage>",
                       Inner(Written(c)));
         })},
        {"a certificate information without usages still writes both", Make<ZRN_OnvifCertificateInformation>(), nullptr,
         Doc("<CertificateID>c2</CertificateID>"), ZRN_STATUS_OK,
         Check<ZRN_OnvifCertificateInformation>([](ZRN_OnvifCertificateInformation& c) {
             // Neither usage was read, yet both elements are written, empty and with Critical
             // false: these members have no way to be left out.
             const std::string xml = Written(c);
             EXPECT_TRUE(Has(xml, "<KeyUsage Critical=\"false\"></KeyUsage><ExtendedKeyUsage Critical=\"false\">")) << xml;
         })},
        {"a system date and time without UTCDateTime reads and writes none", Make<ZRN_OnvifSystemDateTime>(), nullptr,
         Doc("<DateTimeType>NTP</DateTimeType><DaylightSavings>false</DaylightSavings><TimeZone><TZ>CET-1</TZ></TimeZone>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifSystemDateTime>([](ZRN_OnvifSystemDateTime& t) {
             // An absent nested record is null, and the writer leaves its element out instead of
             // inventing a date. DateTimeType shows the table at work: "NTP" is value 1.
             EXPECT_FALSE(t.m_UTCDateTime);
             EXPECT_EQ(1, t.m_DateTimeType);
             EXPECT_FALSE(Has(Written(t), "UTCDateTime"));
         })},
        {"a user level outside the table reads -1 and writes ???", Make<ZRN_OnvifUser>(), nullptr,
         Doc("<Username>op</Username><UserLevel>Superuser</UserLevel>"), ZRN_STATUS_OK,
         Check<ZRN_OnvifUser>([](ZRN_OnvifUser& u) {
             // As with the DHCP text, the original wording is lost: "Superuser" becomes -1 and
             // goes out as question marks. The password was missing, so its flag is false and no
             // Password element is written.
             EXPECT_EQ(-1, u.m_UserLevel);
             EXPECT_FALSE(u.m_PasswordPresent);
             EXPECT_EQ("<Username>op</Username><UserLevel>?\?\?</UserLevel>", Inner(Written(u)));
         })},
        {"a user refuses a vendor element", Make<ZRN_OnvifUser>(), nullptr, Doc("<Username>op</Username><Vendor/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a remote user skips it", Make<ZRN_OnvifRemoteUser>(), nullptr,
         Doc("<Username>op</Username><Vendor/><UseDerivedPassword>true</UseDerivedPassword>"), ZRN_STATUS_OK,
         Check<ZRN_OnvifRemoteUser>([](ZRN_OnvifRemoteUser& u) { EXPECT_TRUE(u.m_UseDerivedPassword); })},
        // Media.
        {"an empty profile leaves fixed out when written back", Make<ZRN_OnvifProfile>(), nullptr, Doc(""), ZRN_STATUS_OK,
         Check<ZRN_OnvifProfile>([](ZRN_OnvifProfile& p) {
             // The flag keeps "not said" apart from false, so the writer does not add a fixed
             // attribute that the document lacked.
             EXPECT_FALSE(p.m_fixedPresent);
             EXPECT_FALSE(Has(Written(p), "fixed"));
         })},
        {"fixed=\"true\" round-trips", Make<ZRN_OnvifProfile>(), nullptr, Doc("<Name>main</Name>", "token=\"p1\" fixed=\"true\""),
         ZRN_STATUS_OK, Check<ZRN_OnvifProfile>([](ZRN_OnvifProfile& p) {
             // Value and flag are both needed: the value alone would not make the writer put the
             // attribute out. Attributes follow the table, token first and then fixed.
             EXPECT_TRUE(p.m_fixed && p.m_fixedPresent);
             EXPECT_TRUE(Has(Written(p), " token=\"p1\" fixed=\"true\">"));
         })},
        {"a transport with two tunnels reads three nested records and writes the same nesting",
         Make<ZRN_OnvifTransport>(), nullptr,
         Doc("<Protocol>HTTP</Protocol><Tunnel><Protocol>RTSP</Protocol><Tunnel><Protocol>TCP</Protocol></Tunnel></Tunnel>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifTransport>([](ZRN_OnvifTransport& t) {
             // The outer tunnel is tested first, so the inner one is reached only if the outer
             // exists.
             ASSERT_TRUE(t.m_Tunnel && t.m_Tunnel->m_Tunnel);
             // Each level holds a record of the same class with its own protocol: HTTP is 3, RTSP
             // 2 and TCP 1. The innermost tunnel is null, which is what ends the nesting both here
             // and in the writer.
             EXPECT_EQ(3, t.m_Protocol);
             EXPECT_EQ(2, t.m_Tunnel->m_Protocol);
             EXPECT_EQ(1, t.m_Tunnel->m_Tunnel->m_Protocol);
             EXPECT_FALSE(t.m_Tunnel->m_Tunnel->m_Tunnel);
             EXPECT_EQ("<Protocol>HTTP</Protocol><Tunnel><Protocol>RTSP</Protocol><Tunnel><Protocol>TCP</Protocol>"
                       "</Tunnel></Tunnel>",
                       Inner(Written(t)));
         })},
        {"a video source configuration extension refuses a vendor element",
         Make<ZRN_OnvifVideoSourceConfigurationExtension>(), nullptr, Doc("<Vendor/>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr},
        {"an audio output refuses any child", Make<ZRN_OnvifAudioOutput>(), nullptr, Doc("<Name>a</Name>", "token=\"ao\""),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        // Encoders.
        {"a new video encoder configuration", Make<ZRN_OnvifVideoEncoderConfiguration>(), nullptr, "", ZRN_STATUS_OK,
         Check<ZRN_OnvifVideoEncoderConfiguration>([](ZRN_OnvifVideoEncoderConfiguration& v) {
             // No document is read, so this shows the members that are written even when nobody
             // set them. Encoding starts outside its table and goes out as question marks, the
             // timeout as a zero duration. Members with no element in this text were left out.
             const std::string xml = Written(v);
             EXPECT_TRUE(Has(xml, " token=\"\">")) << xml;
             EXPECT_EQ("<Name></Name><UseCount>0</UseCount><Encoding>?\?\?</Encoding><Quality>0.000000</Quality>"
                       "<SessionTimeout>PT0S</SessionTimeout>",
                       Inner(xml));
         })},
        {"second-form H.264 options with BitrateRange first are written back in table order",
         Make<ZRN_OnvifH264Options2>(), nullptr,
         Doc("<BitrateRange><Min>64</Min><Max>8192</Max></BitrateRange>"
             "<ResolutionsAvailable><Width>640</Width><Height>480</Height></ResolutionsAvailable>"
             "<H264ProfilesSupported>Main</H264ProfilesSupported><H264ProfilesSupported>Extended 2</H264ProfilesSupported>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifH264Options2>([](ZRN_OnvifH264Options2& o) {
             // The input has BitrateRange first, the output has it last: the order of reading is
             // not remembered, and the table alone decides the order of writing.
             ASSERT_TRUE(o.m_BitrateRange);
             EXPECT_EQ(8192, o.m_BitrateRange->m_Max);
             // "Main" is 1, and "Extended 2" is not in the table and becomes -1 in its own place.
             // The extra parentheses keep the macro from splitting the list at its comma.
             EXPECT_EQ((std::vector<int32_t>{1, -1}), o.m_H264ProfilesSupported);
             EXPECT_EQ("<ResolutionsAvailable><Width>640</Width><Height>480</Height></ResolutionsAvailable>"
                       "<H264ProfilesSupported>Main</H264ProfilesSupported><H264ProfilesSupported>?\?\?</H264ProfilesSupported>"
                       "<BitrateRange><Min>64</Min><Max>8192</Max></BitrateRange>",
                       Inner(Written(o)));
         })},
        {"audio encoder options hold only Options", Make<ZRN_OnvifAudioEncoderConfigurationOptions>(), nullptr,
         Doc("<Options><Encoding>AAC</Encoding></Options><Encoding>G711</Encoding>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr},
        // PTZ.
        {"a PTZ status with MOVING and IDLE", Make<ZRN_OnvifPTZStatus>(), nullptr,
         Doc("<Position><PanTilt x=\"0.5\" y=\"-0.25\"/><Zoom x=\"0.1\"/></Position>"
             "<MoveStatus><PanTilt>MOVING</PanTilt><Zoom>IDLE</Zoom></MoveStatus><Vendor><x/></Vendor>"
             "<UtcTime>2024-05-17T12:30:45Z</UtcTime>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifPTZStatus>([](ZRN_OnvifPTZStatus& s) {
             // Held records are tested from the outside in; the values below go through all of
             // them.
             ASSERT_TRUE(s.m_MoveStatus && s.m_Position && s.m_Position->m_PanTilt && s.m_Position->m_Zoom);
             // In this table IDLE is 0 and MOVING is 1.
             EXPECT_EQ(1, s.m_MoveStatus->m_PanTilt);
             EXPECT_EQ(0, s.m_MoveStatus->m_Zoom);
             EXPECT_FALSE(s.m_ErrorPresent);
             EXPECT_FLOAT_EQ(-0.25f, s.m_Position->m_PanTilt->m_y);
             // The space attribute was not given, so it is marked absent and does not appear in
             // the written PanTilt.
             EXPECT_FALSE(s.m_Position->m_PanTilt->m_spacePresent);
             // The Vendor element was skipped on reading and is gone for good, so a skipping class
             // does not carry foreign content through. Numbers come back with six decimals: 0.5 is
             // written as 0.500000.
             EXPECT_EQ("<Position><PanTilt x=\"0.500000\" y=\"-0.250000\"></PanTilt><Zoom x=\"0.100000\"></Zoom></Position>"
                       "<MoveStatus><PanTilt>MOVING</PanTilt><Zoom>IDLE</Zoom></MoveStatus>"
                       "<UtcTime>2024-05-17T12:30:45Z</UtcTime>",
                       Inner(Written(s)));
         })},
        {"a move status with only Zoom, in another case", Make<ZRN_OnvifPTZMoveStatus>(), nullptr,
         Doc("<Zoom>moving</Zoom>"), ZRN_STATUS_OK, Check<ZRN_OnvifPTZMoveStatus>([](ZRN_OnvifPTZMoveStatus& m) {
             // Two different reasons give the same number: PanTilt was not in the document and
             // kept its starting value, while "moving" was there but the table holds it in
             // capitals. From -1 alone the two cannot be told apart.
             EXPECT_EQ(-1, m.m_PanTilt);
             EXPECT_EQ(-1, m.m_Zoom);
         })},
        {"a new PTZ status fails to write with 201 at UtcTime", Make<ZRN_OnvifPTZStatus>(), nullptr, "", ZRN_STATUS_OK,
         Check<ZRN_OnvifPTZStatus>([](ZRN_OnvifPTZStatus& s) {
             // The time of a new status has no value that could be written. What stands ahead of
             // it in the table is already in the buffer when the write stops, so a failed write
             // leaves a partial text and callers must go by the status.
             const std::string xml = Written(s, ZRN_STATUS_INVALID_CALL);
             EXPECT_TRUE(Has(xml, "<Error></Error>")) << xml;
             EXPECT_FALSE(Has(xml, "UtcTime")) << xml;
         })},
        {"a vendor element inside Position is refused", Make<ZRN_OnvifPTZStatus>(), nullptr,
         Doc("<Position><Vendor/></Position>"), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a node with FixedHomePosition TRUE", Make<ZRN_OnvifPTZNode>(), nullptr,
         Doc("<MaximumNumberOfPresets>8</MaximumNumberOfPresets><HomeSupported>true</HomeSupported>",
             "token=\"n1\" FixedHomePosition=\"TRUE\""),
         ZRN_STATUS_OK, Check<ZRN_OnvifPTZNode>([](ZRN_OnvifPTZNode& n) {
             // The attribute sets both the value and its flag, and it comes back in small letters.
             EXPECT_TRUE(n.m_FixedHomePosition);
             EXPECT_TRUE(n.m_FixedHomePositionPresent);
             // A node without a Name element stays marked as such, though the other elements were
             // read.
             EXPECT_FALSE(n.m_NamePresent);
             EXPECT_TRUE(Has(Written(n), " token=\"n1\" FixedHomePosition=\"true\">"));
         })},
        {"a node without FixedHomePosition leaves it out", Make<ZRN_OnvifPTZNode>(), nullptr, Doc("", "token=\"n2\""),
         ZRN_STATUS_OK, Check<ZRN_OnvifPTZNode>([](ZRN_OnvifPTZNode& n) {
             // Missing is not the same as false here: without the flag the writer would have to
             // claim that the node has no fixed home position.
             EXPECT_FALSE(n.m_FixedHomePositionPresent);
             EXPECT_FALSE(Has(Written(n), "FixedHomePosition"));
         })},
        {"a preset without token writes none", Make<ZRN_OnvifPTZPreset>(), nullptr, Doc("<Name>gate</Name>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifPTZPreset>([](ZRN_OnvifPTZPreset& p) {
             // Unlike the network interface, whose token is written empty when missing, a preset
             // has a flag for its token and leaves the attribute out.
             EXPECT_FALSE(p.m_tokenPresent);
             EXPECT_FALSE(Has(Written(p), "token"));
         })},
        {"a new configuration writes the token empty, the six spaces and the zero timeout",
         Make<ZRN_OnvifPTZConfiguration>(), nullptr, "", ZRN_STATUS_OK,
         Check<ZRN_OnvifPTZConfiguration>([](ZRN_OnvifPTZConfiguration& c) {
             // The spaces are written as empty elements, since a new configuration has no text for
             // them and they have no flag that could leave them out. The token is likewise written
             // empty.
             const std::string xml = Written(c);
             EXPECT_TRUE(Has(xml, " token=\"\">")) << xml;
             EXPECT_EQ("<Name></Name><UseCount>0</UseCount><NodeToken></NodeToken>"
                       "<DefaultAbsolutePantTiltPositionSpace></DefaultAbsolutePantTiltPositionSpace>"
                       "<DefaultAbsoluteZoomPositionSpace></DefaultAbsoluteZoomPositionSpace>"
                       "<DefaultRelativePanTiltTranslationSpace></DefaultRelativePanTiltTranslationSpace>"
                       "<DefaultRelativeZoomTranslationSpace></DefaultRelativeZoomTranslationSpace>"
                       "<DefaultContinuousPanTiltVelocitySpace></DefaultContinuousPanTiltVelocitySpace>"
                       "<DefaultContinuousZoomVelocitySpace></DefaultContinuousZoomVelocitySpace>"
                       "<DefaultPTZTimeout>PT0S</DefaultPTZTimeout>",
                       Inner(xml));
         })},
        // Imaging.
        {"2.0 settings holding only Brightness and IrCutFilter OFF write back exactly those",
         Make<ZRN_OnvifImagingSettings20>(), nullptr, Doc("<Brightness>50</Brightness><IrCutFilter>OFF</IrCutFilter>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifImagingSettings20>([](ZRN_OnvifImagingSettings20& s) {
             // "OFF" is 1 in the filter's table, so the value must not be taken for a boolean.
             EXPECT_EQ(1, s.m_IrCutFilter);
             // In this form each unread setting is marked absent, so a device that gets the record
             // back is told only about the two settings it had sent.
             EXPECT_FALSE(s.m_ContrastPresent);
             EXPECT_EQ("<Brightness>50.000000</Brightness><IrCutFilter>OFF</IrCutFilter>", Inner(Written(s)));
         })},
        {"new first-form settings", Make<ZRN_OnvifImagingSettings>(), nullptr, "", ZRN_STATUS_OK,
         Check<ZRN_OnvifImagingSettings>([](ZRN_OnvifImagingSettings& s) {
             // The contrast to the 2.0 form: these five elements are written whether set or not,
             // the numbers as zero and the filter as question marks because it starts outside its
             // table.
             EXPECT_EQ("<Brightness>0.000000</Brightness><ColorSaturation>0.000000</ColorSaturation>"
                       "<Contrast>0.000000</Contrast><IrCutFilter>?\?\?</IrCutFilter><Sharpness>0.000000</Sharpness>",
                       Inner(Written(s)));
         })},
        {"a first-form focus skips a vendor element", Make<ZRN_OnvifFocusConfiguration>(), nullptr,
         Doc("<AutoFocusMode>MANUAL</AutoFocusMode><Vendor><Step>2</Step></Vendor><NearLimit>1.5</NearLimit>"),
         ZRN_STATUS_OK, Check<ZRN_OnvifFocusConfiguration>([](ZRN_OnvifFocusConfiguration& f) {
             // The vendor element is skipped together with its child, and reading goes on behind
             // it, as the NearLimit that follows it shows.
             EXPECT_EQ(1, f.m_AutoFocusMode);
             EXPECT_FLOAT_EQ(1.5f, f.m_NearLimit);
         })},
        {"the 2.0 focus refuses it", Make<ZRN_OnvifFocusConfiguration20>(), nullptr,
         Doc("<AutoFocusMode>MANUAL</AutoFocusMode><Vendor><Step>2</Step></Vendor>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr},
        {"rotation options with a text outside the table append -1", Make<ZRN_OnvifRotateOptions>(), nullptr,
         Doc("<Mode>OFF</Mode><Mode>ON</Mode><Mode>AUTO</Mode><Mode>SIDEWAYS</Mode>"), ZRN_STATUS_OK,
         Check<ZRN_OnvifRotateOptions>([](ZRN_OnvifRotateOptions& o) {
             // An unknown text takes its place in the list instead of being dropped, so the list
             // has as many entries as the document had elements, here four. Writing it back keeps
             // the count but not the wording of the fourth.
             EXPECT_EQ((std::vector<int32_t>{0, 1, 2, -1}), o.m_Mode);
             EXPECT_EQ("<Mode>OFF</Mode><Mode>ON</Mode><Mode>AUTO</Mode><Mode>?\?\?</Mode>", Inner(Written(o)));
         })},
    };
    return cases;
}

}  // namespace

// Runs every row in one test. Failures are reported with EXPECT and the row's name, so one bad row
// does not hide the others.
TEST(OnvifTypes, EdgeCases) {
    for (const EdgeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZRN_Record> record(c.create());
        // Comes before the log is captured, so messages from the preparation do not count towards
        // the failure looked for below.
        if (c.setUp) c.setUp(*record);
        LogCapture log;
        // An empty text means that the record is checked as created. The row's status is not
        // looked at then.
        if (!c.xml.empty()) {
            // Goes on after a mismatch, and also after a read that was meant to fail: a refused
            // record keeps what it had read up to then, as the IPv4 interface row shows by finding
            // Enabled still true.
            EXPECT_EQ(c.status, ReadRecord(c.xml, *record));
            if (c.status != ZRN_STATUS_OK) {
                // A refusal must leave a trace for whoever has to find out why a device's answer
                // was dropped; the status is looked for in the log by its name.
                EXPECT_GE(log.Count(GetStatusName(c.status)), 1u) << "the failure is logged";
            }
        }
        // Reached for rows with a refused document too, so such a check must not count on members
        // that stood behind the refused element.
        if (c.check) c.check(*record);
    }
}
