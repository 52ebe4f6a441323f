// The device and PTZ SOAP bodies: kinds, reading a Body's message through the envelope, writing
// the current one.
#include <gtest/gtest.h>
#include <cctype>
#include <functional>
#include <string>
#include "http/SoapTestSupport.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "support/LogCapture.h"

using namespace soaptest;

namespace {

// The namespaces are spelled out here and not taken from the code under test, so a wrong value
// there cannot agree with itself.
const std::string kDevice = "http://www.onvif.org/ver10/device/wsdl";
// Serves as the wrong namespace for both bodies: a known message name placed in it must be
// refused.
const std::string kMedia = "http://www.onvif.org/ver10/media/wsdl";
const std::string kPtz = "http://www.onvif.org/ver20/ptz/wsdl";
// Accepted when reading PTZ messages but not used for writing; the case of the older namespace
// checks both.
const std::string kPtz10 = "http://www.onvif.org/ver10/ptz/wsdl";
const std::string kSchema = "http://www.onvif.org/ver10/schema";

// The cast is unchecked, so the type named here must be the one that Receive installed in the
// document. The envelope must already have a body, since the pointer is dereferenced at once.
template <class Body>
Body& BodyOf(ZRN_SoapDocument& document) {
    return *static_cast<Body*>(document.GetEnvelope().GetBody());
}

// A body is installed only when the envelope has none. Reading twice into one document therefore
// reaches the same body with the messages it already holds, which the last test depends on.
template <class Body>
ZRN_Status Receive(const std::string& message, ZRN_SoapDocument& document) {
    if (!document.GetEnvelope().GetBody()) document.GetEnvelope().SetBody(new Body);
    return ReadDocument(Envelope("", message), document);
}

// The Body's content as written, white space taken out.
std::string BodyText(const std::string& xml) {
    // The search finds the start tag whatever its prefix, provided that the tag has no attributes.
    // With no match, or with just one, the whole document is returned, so a comparison with an
    // empty string fails and shows what was written.
    const size_t start = xml.find("Body>");
    const size_t end = xml.rfind("Body>");
    if (start == std::string::npos || end == start) return xml;
    std::string inside;
    // The 5 is the length of the searched text. With a one-letter prefix, the start tag at
    // position 0 and one blank as content, start is 3, the content begins at 8 and the end tag
    // opens at 9, so the length is 9 - 3 - 5 = 1. Searching backwards from end for the angle
    // bracket takes in the prefix of the end tag.
    for (char c : xml.substr(start + 5, xml.rfind("<", end) - start - 5)) {
        // The cast matters for UTF-8 text: isspace has undefined behaviour for a negative char.
        // Blanks inside text values are dropped as well, not just those between elements.
        if (!isspace(static_cast<unsigned char>(c))) inside += c;
    }
    return inside;
}

// Each document written by these tests also goes through Lint, where an empty result means no
// complaint. The checks do not stop the test, so the text is returned even after one has failed.
std::string Written(ZRN_SoapDocument& document) {
    std::string xml;
    EXPECT_EQ(ZRN_STATUS_OK, WriteDocument(document, xml));
    EXPECT_EQ("", Lint(xml)) << xml;
    return xml;
}

// Empty content gives a self-closing element; a blank would give a start and an end tag. The
// namespace is a parameter so that a case can put a known name into another service's namespace.
// Content may use the prefixes m and tt, which are declared on the element itself.
std::string Element(const std::string& ns, const std::string& name, const std::string& content) {
    const std::string open = "<m:" + name + " xmlns:m=\"" + ns + "\" xmlns:tt=\"" + kSchema + "\"";
    return content.empty() ? open + "/>" : open + ">" + content + "</m:" + name + ">";
}

// Walks one body through two created messages and one refused kind. The current message alone is
// written, while the earlier one stays held.
TEST(SoapBodyOnvifDeviceMsg, KindsAndWriting) {
    EXPECT_EQ(164, ZRN_TokenOnvifDeviceMsg::kKindCount);
    const struct {
        int32_t kind;
        const wchar_t* name;
    } names[] = {{0, L"GetServices"}, {4, L"GetDeviceInformation"}, {58, L"GetCapabilities"},
                 {59, L"GetCapabilitiesResponse"}, {80, L"GetNetworkInterfaces"},
                 {81, L"GetNetworkInterfacesResponse"}, {163, L"StartSystemRestoreResponse"}};
    ZRN_TokenOnvifDeviceMsg token;
    for (const auto& n : names) EXPECT_STREQ(n.name, token.GetName(n.kind)) << n.kind;

    ZRN_SoapDocument document;
    auto* body = new ZRN_SoapBodyOnvifDeviceMsg;
    document.GetEnvelope().SetBody(body);
    EXPECT_EQ("", BodyText(Written(document)));  // a new body writes nothing
    EXPECT_EQ(-1, body->GetKind());

    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGetCapabilities());
    // The list stores enumeration numbers, and 0 is written as All.
    body->Get<ZRN_OnvifDeviceMsgGetCapabilities>()->m_Category.push_back(0);
    std::string xml = Written(document);
    // The colon before the name shows that the element is written with a prefix, and the text
    // after it that the namespace is declared on the message element itself.
    EXPECT_NE(std::string::npos, xml.find(":GetCapabilities xmlns:")) << xml;
    EXPECT_NE(std::string::npos, xml.find("Category>All</")) << xml;

    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGetDeviceInformation());
    // The earlier request can still be reached by its class, although the text written next must
    // not contain it.
    EXPECT_NE(nullptr, body->Get<ZRN_OnvifDeviceMsgGetCapabilities>());
    EXPECT_EQ(4, body->GetKind());
    xml = Written(document);
    EXPECT_NE(std::string::npos, xml.find(":GetDeviceInformation xmlns")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("GetCapabilities")) << xml;

    // A number outside the table fails cleanly and changes nothing.
    LogCapture log;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, body->Create(164));
    EXPECT_EQ(ZRN_TokenOnvifDeviceMsg::kGetDeviceInformation, body->GetKind());
    EXPECT_FALSE(log.Texts().empty());
}

// Each case reads one message into a new body and may then look into the result. The status
// separates an element that is no device message from a device message whose children are wrong.
TEST(SoapBodyOnvifDeviceMsg, ReadingTheBody) {
    const std::string interfaces =
        "<m:NetworkInterfaces token=\"eth0\"><tt:Enabled>true</tt:Enabled></m:NetworkInterfaces>";
    struct Case {
        const char* name;
        std::string message;
        ZRN_Status status;
        int32_t kind;
        // Optional: a case without further checks passes nullptr, which makes an empty function
        // that tests as false in the loop.
        std::function<void(ZRN_SoapBodyOnvifDeviceMsg&)> check;
    } cases[] = {
        {"interfaces", Element(kDevice, "GetNetworkInterfacesResponse", interfaces + interfaces + interfaces),
         ZRN_STATUS_OK, 81,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // A failing ASSERT inside a lambda leaves just the lambda. The loop goes on with the
             // next case.
             auto* r = b.Get<ZRN_OnvifDeviceMsgGetNetworkInterfacesResponse>();
             ASSERT_NE(nullptr, r);
             EXPECT_EQ(3u, r->m_NetworkInterfaces.size());
             EXPECT_EQ(L"eth0", r->m_NetworkInterfaces[2]->m_token);
             // Reading response 81 must not bring its request, kind 80, into being as a side
             // effect.
             EXPECT_EQ(nullptr, b.GetMessage(80));
         }},
        {"a device name in the media namespace", Element(kMedia, "GetDeviceInformation", ""),
         ZRN_STATUS_SOAP_INVALID_METHOD, -1, nullptr},
        {"a Body without a message", "", ZRN_STATUS_SOAP_INVALID_METHOD, -1, nullptr},
        {"an empty request", Element(kDevice, "GetDeviceInformation", ""), ZRN_STATUS_OK, 4,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) { EXPECT_NE(nullptr, b.Get<ZRN_OnvifDeviceMsgGetDeviceInformation>()); }},
        {"a request with a child", Element(kDevice, "GetDeviceInformation", "<m:Model/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 4, nullptr},
        {"information without HardwareId",
         Element(kDevice, "GetDeviceInformationResponse",
                 "<m:Manufacturer>M</m:Manufacturer><m:Model>X</m:Model><m:Model>Y</m:Model>"),
         ZRN_STATUS_OK, 5,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto* r = b.Get<ZRN_OnvifDeviceMsgGetDeviceInformationResponse>();
             ASSERT_NE(nullptr, r);
             // Model appears twice, as X and then Y. It is a single value, so the later one
             // replaces the earlier, whereas NetworkInterfaces above collects all three.
             EXPECT_EQ(L"Y", r->m_Model);
             EXPECT_TRUE(r->m_HardwareId.empty());
         }},
        {"information with a foreign child",
         Element(kDevice, "GetDeviceInformationResponse", "<m:Model>X</m:Model><m:Colour>red</m:Colour>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 5, nullptr},
        {"categories", Element(kDevice, "GetCapabilities", "<m:Category>Device</m:Category><m:Category>Media</m:Category><m:Category>Everything</m:Category>"),
         ZRN_STATUS_OK, 58,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // Unknown enumeration text does not fail the read. Everything is stored as -1 in its
             // own place, so the list keeps one entry for each Category: Device gives 2 and Media
             // gives 5.
             EXPECT_EQ((std::vector<int32_t>{2, 5, -1}), b.Get<ZRN_OnvifDeviceMsgGetCapabilities>()->m_Category);
         }},
        {"capabilities without a child", Element(kDevice, "GetCapabilitiesResponse", ""), ZRN_STATUS_OK, 59,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // A missing child object stays null and the read still succeeds, so code that uses a
             // response has to test the pointer first.
             EXPECT_FALSE(b.Get<ZRN_OnvifDeviceMsgGetCapabilitiesResponse>()->m_Capabilities);
         }},
        {"the first kind", Element(kDevice, "GetServices", ""), ZRN_STATUS_OK, 0,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) { EXPECT_NE(nullptr, b.Get<ZRN_OnvifDeviceMsgGetServices>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ZRN_SoapDocument document;
        EXPECT_EQ(c.status, Receive<ZRN_SoapBodyOnvifDeviceMsg>(c.message, document));
        auto& body = BodyOf<ZRN_SoapBodyOnvifDeviceMsg>(document);
        // A GetDeviceInformation with an unknown child leaves kind 4 after its error, while the
        // same name in the media namespace leaves -1.
        EXPECT_EQ(c.kind, body.GetKind());
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_FALSE(log.Texts().empty());
        }
        if (c.check) c.check(body);
    }
}

// Plain text searches are enough for most checks here. The namespace of elements needs an XPath
// query, since a prefix says nothing about the namespace it stands for.
TEST(SoapBodyOnvifPTZMsg, KindsAndWriting) {
    EXPECT_EQ(38, ZRN_TokenOnvifPTZMsg::kKindCount);
    for (int32_t kind = 0; kind < ZRN_TokenOnvifPTZMsg::kKindCount; ++kind) {
        EXPECT_NE(nullptr, ZRN_TokenOnvifPTZMsg::GetKind(kind)) << kind;
    }
    ZRN_SoapDocument document;
    auto* body = new ZRN_SoapBodyOnvifPTZMsg;
    document.GetEnvelope().SetBody(body);
    EXPECT_EQ("", BodyText(Written(document)));

    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGetStatus());
    std::string xml = Written(document);
    // The request carries an empty ProfileToken, both in the PTZ namespace of today.
    const std::string ns = "namespace-uri()='" + kPtz + "'";
    // The query runs in the external program xmllint, which has to be present on the machine. The
    // document is passed as a file in a temporary folder that lives until the end of the test.
    CommandOutput xpath;
    TempFolder folder;
    TempFolder::WriteAll(folder.File("status.xml"), xml);
    // The query counts a GetStatus that has an empty ProfileToken child, with both elements in the
    // current PTZ namespace. Using local-name() keeps the check independent of the prefix chosen
    // by the writer.
    xpath.Run({"xmllint", "--xpath",
               "count(//*[local-name()='GetStatus' and " + ns + "]/*[local-name()='ProfileToken' and " + ns +
                   " and .=''])",
               folder.Path() + "/status.xml"},
              20);
    // Cuts the line end after the number. If there is no output at all, find_last_not_of returns
    // npos, adding 1 wraps to 0, and the result is an empty string that fails the comparison.
    EXPECT_EQ("1", xpath.text.substr(0, xpath.text.find_last_not_of(" \n") + 1)) << xml;

    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGotoPreset());
    xml = Written(document);
    // Each pattern is a start tag followed directly by an end tag, so it matches the child only
    // when it is written empty.
    for (const char* part : {"ProfileToken></", "PresetName></", "PresetToken></"}) {
        EXPECT_NE(std::string::npos, xml.find(part)) << part << xml;
    }
    // Speed gets no element, because a new GotoPreset leaves it unset, unlike the three text
    // children.
    EXPECT_EQ(std::string::npos, xml.find("Speed")) << xml;

    ASSERT_EQ(ZRN_STATUS_OK, body->CreateContinuousMove());
    EXPECT_NE(std::string::npos, Written(document).find("Timeout>PT0S</"));
    // The flag alone decides whether Timeout is written. The duration itself is not touched, yet
    // the element disappears.
    body->Get<ZRN_OnvifPTZMsgContinuousMove>()->m_TimeoutPresent = false;
    EXPECT_EQ(std::string::npos, Written(document).find("Timeout"));
}

// The checks also receive the document written after the read, because several cases are about
// what a message turns into: an alias or an older namespace is accepted on input and replaced on
// output.
TEST(SoapBodyOnvifPTZMsg, ReadingTheBody) {
    const std::string node = "<m:PTZNode token=\"n\"><tt:MaximumNumberOfPresets>8</tt:MaximumNumberOfPresets>"
                             "<tt:HomeSupported>true</tt:HomeSupported></m:PTZNode>";
    struct Case {
        const char* name;
        std::string message;
        ZRN_Status status;
        int32_t kind;
        std::function<void(ZRN_SoapBodyOnvifPTZMsg&, const std::string& written)> check;
    } cases[] = {
        {"StopRequest is a Stop", Element(kPtz, "StopRequest", "<m:ProfileToken>p</m:ProfileToken><m:PanTilt>true</m:PanTilt>"),
         ZRN_STATUS_OK, 36,
         [](ZRN_SoapBodyOnvifPTZMsg& b, const std::string& xml) {
             // StopRequest is a second name for kind 36. It fills the Stop class and is written
             // back as Stop.
             auto* stop = b.Get<ZRN_OnvifPTZMsgStop>();
             ASSERT_NE(nullptr, stop);
             EXPECT_TRUE(stop->m_PanTilt && stop->m_PanTiltPresent);
             // The presence flag tells a Zoom that was not sent from one sent as false; the value
             // is false in both cases.
             EXPECT_FALSE(stop->m_Zoom || stop->m_ZoomPresent);
             EXPECT_NE(std::string::npos, xml.find(":Stop xmlns")) << xml;
             EXPECT_EQ(std::string::npos, xml.find("StopRequest")) << xml;
         }},
        {"SetPreset with its profile alone", Element(kPtz, "SetPreset", "<m:ProfileToken>p</m:ProfileToken>"),
         ZRN_STATUS_OK, 4,
         [](ZRN_SoapBodyOnvifPTZMsg&, const std::string& xml) {
             EXPECT_NE(std::string::npos, xml.find("ProfileToken>p</")) << xml;
             // The two adjacent literals are joined into PresetName by the compiler. A child that
             // was not in the request must not reappear as an empty element.
             EXPECT_EQ(std::string::npos, xml.find("Preset" "Name")) << xml;
             EXPECT_EQ(std::string::npos, xml.find("PresetToken")) << xml;
         }},
        {"the older namespace", Element(kPtz10, "GetNodesResponse", node + node + node), ZRN_STATUS_OK, 17,
         [](ZRN_SoapBodyOnvifPTZMsg& b, const std::string& xml) {
             // The nodes must survive the older namespace, not just the message name: all three
             // children are matched there too.
             EXPECT_EQ(3u, b.Get<ZRN_OnvifPTZMsgGetNodesResponse>()->m_PTZNode.size());
             EXPECT_EQ(std::string::npos, xml.find(kPtz10)) << xml;
             EXPECT_NE(std::string::npos, xml.find(kPtz)) << xml;
         }},
        {"another namespace", Element(kMedia, "GetStatusResponse", ""), ZRN_STATUS_SOAP_INVALID_METHOD, -1, nullptr},
        {"a Fault", "<s:Fault><s:Code><s:Value>s:Receiver</s:Value></s:Code><s:Reason><s:Text xml:lang=\"en\">no</s:Text>"
                    "</s:Reason></s:Fault>",
         ZRN_STATUS_SOAP_INVALID_METHOD, -1, nullptr},
        {"a foreign child", Element(kPtz, "GetStatus", "<m:ProfileToken/><m:Profile/>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         12, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ZRN_SoapDocument document;
        EXPECT_EQ(c.status, Receive<ZRN_SoapBodyOnvifPTZMsg>(c.message, document));
        auto& body = BodyOf<ZRN_SoapBodyOnvifPTZMsg>(document);
        EXPECT_EQ(c.kind, body.GetKind());
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_FALSE(log.Texts().empty());
            // A refused message has nothing to compare, so the body is not written after a failed
            // read.
            continue;
        }
        if (c.check) c.check(body, Written(document));
    }
}

// Reading replaces the held message of the same kind and leaves the other kinds alone. The first
// half shows a request outliving its response, the second half a response read twice.
TEST(SoapBodyOnvifPTZMsg, ReadingReplacesTheKindsMessageOnly) {
    const std::string node = "<m:PTZNode token=\"n\"><tt:MaximumNumberOfPresets>8</tt:MaximumNumberOfPresets>"
                             "<tt:HomeSupported>true</tt:HomeSupported></m:PTZNode>";
    ZRN_SoapDocument document;
    auto* body = new ZRN_SoapBodyOnvifPTZMsg;
    document.GetEnvelope().SetBody(body);
    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGotoPreset());
    // Receive finds the body installed above and reads into it, which is what lets the GotoPreset
    // request be looked up afterwards.
    ASSERT_EQ(ZRN_STATUS_OK, Receive<ZRN_SoapBodyOnvifPTZMsg>(Element(kPtz, "GotoPresetResponse", ""), document));
    EXPECT_EQ(11, body->GetKind());
    EXPECT_NE(nullptr, body->Get<ZRN_OnvifPTZMsgGotoPreset>());
    // The second round reads the same three nodes again. A count of 3 shows that the message was
    // made anew; adding to the old list would give 6.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ZRN_STATUS_OK,
                  Receive<ZRN_SoapBodyOnvifPTZMsg>(Element(kPtz, "GetNodesResponse", node + node + node), document));
        EXPECT_EQ(3u, body->Get<ZRN_OnvifPTZMsgGetNodesResponse>()->m_PTZNode.size());
    }
}

}  // namespace
