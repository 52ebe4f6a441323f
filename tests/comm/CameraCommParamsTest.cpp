/*
 * Checks the communication settings of a camera: stepping through a list of baud rates to try, and
 * keeping the service URLs in line with the address. The rate chosen by a step or by SetBaudRate
 * is read back from the address the settings hold. Setting an IPv4 address puts its host into the
 * service URLs that already have one.
 */
#include <gtest/gtest.h>
#include "comm/CameraCommParams.h"
#include "support/LogCapture.h"

namespace {

int32_t Baud(ZRN_CameraCommParams& p) {
    // An unlikely start value, so a getter that wrote nothing would show up in the comparison.
    int32_t rate = -99;
    p.GetAddress().GetBaudRate(rate);
    return rate;
}

TEST(CameraCommParamsBaud, SteppingThroughTheList) {
    LogCapture log;
    ZRN_CameraCommParams p;
    EXPECT_EQ(ZRN_STATUS_NO_MORE_ITEMS, p.NextBaudRateIndex());
    EXPECT_EQ(0, Baud(p));
    EXPECT_EQ(1u, log.Count(L"CommParams - NextBaudRateIndex: 0  BaudRateCount: 0"));

    p.AddBaudRate(9600);
    p.AddBaudRate(19200);
    // Stepping past the last rate reports the end and sets the rate to 0; the next step starts
    // over at 9600.
    const std::pair<ZRN_Status, int32_t> steps[] = {
        {ZRN_STATUS_OK, 9600}, {ZRN_STATUS_OK, 19200}, {ZRN_STATUS_NO_MORE_ITEMS, 0}, {ZRN_STATUS_OK, 9600}};
    for (const auto& s : steps) {
        EXPECT_EQ(s.first, p.NextBaudRateIndex());
        EXPECT_EQ(s.second, Baud(p));
    }
    // Automatic rate: back to the first rate of the list.
    p.NextBaudRateIndex();
    // The step just before moved on to 19200, so reading 9600 proves that -1 goes back to the
    // start of the list.
    EXPECT_EQ(ZRN_STATUS_OK, p.SetBaudRate(-1));
    EXPECT_EQ(9600, Baud(p));
    EXPECT_EQ(ZRN_STATUS_OK, p.SetBaudRate(4800));
    EXPECT_EQ(4800, Baud(p));
    p.ClearBaudRates();
    EXPECT_EQ(ZRN_STATUS_NO_MORE_ITEMS, p.SetBaudRate(-1));
    EXPECT_EQ(0, Baud(p));

    p.SetParity(2);
    p.SetStopBits(3);
    p.SetByteSize(7);
    int32_t v;
    p.GetAddress().GetParity(v);
    EXPECT_EQ(2, v);
    p.GetAddress().GetStopBits(v);
    EXPECT_EQ(3, v);
    p.GetAddress().GetByteSize(v);
    EXPECT_EQ(7, v);
}

TEST(CameraCommParamsUrls, ServiceUrlsFollowTheAddress) {
    LogCapture log;
    ZRN_CameraCommParams p;
    EXPECT_EQ(L"/onvif/device_service", ZRN_CameraCommParams::GetDefaultServicePath());
    EXPECT_EQ(L"http:///onvif/device_service", p.GetDeviceServiceUrl().GetText());
    EXPECT_EQ(-1, p.GetTransportType());
    EXPECT_EQ(-1, p.GetModelType());
    EXPECT_TRUE(p.IsResponding());
    EXPECT_FALSE(p.IsStreamOverTcp());

    // No host yet: the URLs stay as they are.
    ZRN_Address a;
    a.Parse(L"10.0.0.5:55003;2");
    ASSERT_EQ(ZRN_STATUS_OK, p.SetAddress(a));
    EXPECT_EQ(L"http:///onvif/device_service", p.GetDeviceServiceUrl().GetText());
    EXPECT_TRUE(p.GetAddress().IsEqual(a));

    ASSERT_EQ(ZRN_STATUS_OK, p.SetDeviceServiceUrl(L"http://192.168.0.9:8080/onvif/device_service"));
    ASSERT_EQ(ZRN_STATUS_OK, p.SetMediaServiceUrl(L"http://admin@192.168.0.9/onvif/media?x=1"));
    // The malformed URL is refused, yet its text is kept and can be read back.
    EXPECT_NE(ZRN_STATUS_OK, p.SetPtzServiceUrl(L" bad"));
    ASSERT_EQ(ZRN_STATUS_OK, p.SetAddress(a));
    // Only the host is replaced: the URL keeps its own port 8080 and does not take 55003 from the
    // address.
    EXPECT_EQ(L"http://10.0.0.5:8080/onvif/device_service", p.GetDeviceServiceUrl().GetText());
    // The path and query survive, and a user without a password is written with an empty one,
    // "admin:@".
    EXPECT_EQ(L"http://admin:@10.0.0.5/onvif/media?x=1", p.GetMediaServiceUrl().GetText());
    EXPECT_EQ(L" bad", p.GetPtzServiceUrl().GetText());

    // A serial address does not make a host.
    ZRN_Address com;
    com.Parse(L"COM2");
    p.SetAddress(com);
    EXPECT_EQ(L"http://10.0.0.5:8080/onvif/device_service", p.GetDeviceServiceUrl().GetText());
}

}  // namespace
