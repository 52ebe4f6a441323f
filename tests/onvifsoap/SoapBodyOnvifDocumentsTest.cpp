// Answers of the device and PTZ services as a script writes them from the service definitions,
// independently of our tables: read through the envelope into their kinds, written back, and
// found unchanged by the same script (a PTZ answer in the older namespace comes back in today's).
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "http/SoapTestSupport.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"

using namespace soaptest;

namespace {

// ZRN_SOURCE_DIR comes from the build, so the script is found in the source tree whatever folder
// the test runs in.
const std::string kScript = std::string(ZRN_SOURCE_DIR) + "/tests/onvifsoap/onvif_documents.py";

struct DocumentCase {
    const char* name;
    // Chooses the body class that is put into the envelope, and with it the table that kind refers
    // to.
    bool ptz;
    // Position in the table of that body class, given as a plain number. Inserting a message
    // before it in the table means changing it here.
    int32_t kind;
    std::function<void(ZRN_SoapBody&)> check;
};

// The cast is not checked at run time, so this may be called only from rows whose ptz is false.
ZRN_SoapBodyOnvifDeviceMsg& Device(ZRN_SoapBody& body) {
    return static_cast<ZRN_SoapBodyOnvifDeviceMsg&>(body);
}

// Serves both PTZ rows: the older and the current namespace have to give the same kind and the
// same values.
void CheckStatus(ZRN_SoapBody& body) {
    auto* response = static_cast<ZRN_SoapBodyOnvifPTZMsg&>(body).Get<ZRN_OnvifPTZMsgGetStatusResponse>();
    // An ASSERT leaves only this function. It guards the dereferences that follow, and the calling
    // loop goes on to write the document.
    ASSERT_TRUE(response && response->m_PTZStatus && response->m_PTZStatus->m_Position);
    const ZRN_OnvifPTZStatus& status = *response->m_PTZStatus;
    ASSERT_TRUE(status.m_Position->m_PanTilt && status.m_Position->m_Zoom && status.m_MoveStatus);
    // Pan, tilt and zoom have different values, one of them negative, so swapped axes or a lost
    // sign would be noticed.
    EXPECT_FLOAT_EQ(0.5f, status.m_Position->m_PanTilt->m_x);
    EXPECT_FLOAT_EQ(-0.25f, status.m_Position->m_PanTilt->m_y);
    EXPECT_FLOAT_EQ(0.125f, status.m_Position->m_Zoom->m_x);
    EXPECT_EQ(0, status.m_MoveStatus->m_PanTilt);
    EXPECT_EQ(1, status.m_MoveStatus->m_Zoom);
}

TEST(SoapBodyOnvifDocuments, ScriptedAnswersReadAndWriteBack) {
    const DocumentCase cases[] = {
        {"capabilities", false, 59,
         [](ZRN_SoapBody& body) {
             auto* response = Device(body).Get<ZRN_OnvifDeviceMsgGetCapabilitiesResponse>();
             ASSERT_TRUE(response && response->m_Capabilities);
             const ZRN_OnvifCapabilities& caps = *response->m_Capabilities;
             ASSERT_TRUE(caps.m_Device && caps.m_Media && caps.m_PTZ);
             EXPECT_EQ(L"http://127.0.0.1:8080/onvif/device_service", caps.m_Device->m_XAddr);
             EXPECT_EQ(L"http://127.0.0.1:8080/onvif/media_service", caps.m_Media->m_XAddr);
             EXPECT_EQ(L"http://127.0.0.1:8080/onvif/ptz_service", caps.m_PTZ->m_XAddr);
         }},
        {"interfaces", false, 81,
         [](ZRN_SoapBody& body) {
             auto* response = Device(body).Get<ZRN_OnvifDeviceMsgGetNetworkInterfacesResponse>();
             ASSERT_TRUE(response);
             ASSERT_EQ(2u, response->m_NetworkInterfaces.size());
             // The first interface has its address from DHCP and the second a manual one, so both
             // branches of the IPv4 configuration are read from one answer.
             const ZRN_OnvifNetworkInterface& dhcp = *response->m_NetworkInterfaces[0];
             const ZRN_OnvifNetworkInterface& manual = *response->m_NetworkInterfaces[1];
             EXPECT_EQ(L"eth0", dhcp.m_token);
             ASSERT_TRUE(dhcp.m_IPv4 && dhcp.m_IPv4->m_Config && dhcp.m_IPv4->m_Config->m_FromDHCP);
             EXPECT_TRUE(dhcp.m_IPv4->m_Config->m_DHCP);
             EXPECT_EQ(L"192.168.1.64", dhcp.m_IPv4->m_Config->m_FromDHCP->m_Address);
             ASSERT_TRUE(manual.m_IPv4 && manual.m_IPv4->m_Config);
             EXPECT_FALSE(manual.m_IPv4->m_Config->m_DHCP);
             ASSERT_EQ(1u, manual.m_IPv4->m_Config->m_Manual.size());
             EXPECT_EQ(16, manual.m_IPv4->m_Config->m_Manual[0]->m_PrefixLength);
             ASSERT_TRUE(manual.m_Info);
             EXPECT_EQ(L"00:11:22:33:44:56", manual.m_Info->m_HwAddress);
         }},
        {"datetime", false, 9,
         [](ZRN_SoapBody& body) {
             auto* response = Device(body).Get<ZRN_OnvifDeviceMsgGetSystemDateAndTimeResponse>();
             ASSERT_TRUE(response && response->m_SystemDateAndTime);
             const ZRN_OnvifSystemDateTime& system = *response->m_SystemDateAndTime;
             EXPECT_EQ(1, system.m_DateTimeType);
             EXPECT_TRUE(system.m_DaylightSavings);
             ASSERT_TRUE(system.m_UTCDateTime && system.m_UTCDateTime->m_Date && system.m_UTCDateTime->m_Time);
             EXPECT_EQ(2026, system.m_UTCDateTime->m_Date->m_Year);
             EXPECT_EQ(59, system.m_UTCDateTime->m_Time->m_Second);
         }},
        {"information", false, 5,
         [](ZRN_SoapBody& body) {
             auto* response = Device(body).Get<ZRN_OnvifDeviceMsgGetDeviceInformationResponse>();
             ASSERT_TRUE(response);
             // The ampersand here and the angle brackets in the model have to be escaped in XML.
             // The members hold the plain characters, and writing has to escape them again.
             EXPECT_EQ(L"Maker & Co", response->m_Manufacturer);
             EXPECT_EQ(L"PT-9 <outdoor>", response->m_Model);
             EXPECT_EQ(L"1A", response->m_HardwareId);
         }},
        {"status20", true, 13, CheckStatus},
        {"status10", true, 13, CheckStatus},
    };
    // One run of the script writes every document, one compares every document written back, and
    // one run of xmllint checks them all.
    TempFolder given;
    // A separate folder, so the documents written back never replace the script's own.
    TempFolder back;
    CommandOutput script;
    // Run and the exit code are checked apart: the first tells whether the command could be run,
    // the second whether the script was content. Both are fatal, because the loop needs the files.
    ASSERT_TRUE(script.Run({"/usr/bin/python3", kScript, "write", given.Path()}, 20)) << script.text;
    ASSERT_EQ(0, script.exitCode) << script.text;
    std::string written;
    // The command line grows by one file in each pass of the loop, so xmllint starts only once.
    std::vector<std::string> lint = {"xmllint", "--noout"};
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".xml";
        ZRN_SoapDocument document;
        if (c.ptz) {
            // The body has to be in the envelope before the read, which then finds the kind from
            // the message element itself.
            document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifPTZMsg);
        } else {
            document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifDeviceMsg);
        }
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(TempFolder::ReadAll(given.File(file.c_str())), document));
        ZRN_SoapBody& body = *document.GetEnvelope().GetBody();
        EXPECT_EQ(c.kind, static_cast<ZRN_SoapBodyOnvifKinds&>(body).GetKind());
        c.check(body);

        std::string xml;
        ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(document, xml));
        TempFolder::WriteAll(back.File(file.c_str()), xml);
        lint.push_back(back.Path() + "/" + file);
        // Collects the written documents for the failure messages below, since the temporary
        // folders are not meant to be looked at afterwards.
        written += c.name + std::string(":\n") + xml + "\n";
    }
    // The script gets only the folder with the written documents, so it has to know from itself
    // what they should contain.
    ASSERT_TRUE(script.Run({"/usr/bin/python3", kScript, "compare", back.Path()}, 20));
    EXPECT_EQ(0, script.exitCode) << script.text << written;
    CommandOutput xmllint;
    ASSERT_TRUE(xmllint.Run(lint, 20)) << xmllint.text;
    // With --noout and no schema, xmllint checks that the files are well formed; the content is
    // the script's part.
    EXPECT_EQ(0, xmllint.exitCode) << xmllint.text << written;
}

}  // namespace
