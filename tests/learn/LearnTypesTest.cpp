/*
 * Checks the pieces a learn is built from without opening a link: how cameras judge a model reply,
 * which communication defaults they get, and how link records and their list behave. Most tests
 * walk a table of inputs and expected results, and build the record or learn camera afresh for
 * each row so that nothing carries over. Replies and records come from the helpers in learntest,
 * and the expected log lines are matched through LogCapture.
 */
#include <gtest/gtest.h>
#include "LearnTestSupport.h"
#include "camera/IDeviceProperties.h"
#include "cameras/CameraHitachi454R.h"
#include "cameras/CameraHitachi654R.h"
#include "cameras/CameraHitachiDisc220.h"
#include "cameras/CameraLearn.h"
#include "cameras/LearnDeviceList.h"
#include "comm/CameraCommParams.h"
#include "core/TextHelpers.h"
#include "support/LogCapture.h"

using namespace learntest;

namespace {

// Fetches the protocol's name from the library, so the expected log lines and record texts follow
// its wording instead of repeating it.
std::wstring ProtocolText(int32_t protocol) {
    std::wstring text;
    MessageProtocolText(text, protocol);
    return text;
}

// ----- Block cameras -----

TEST(BlockCamera, VerifyModelReplyByModelAndType) {
    LogCapture log;
    ZRN_CameraHitachi454R x23;
    ZRN_CameraHitachi654R x35;
    ZRN_CameraHitachiDisc220 hd;
    // The rows point at the three cameras above, which therefore have to outlive the table. Both
    // numbers count: 128 is right for x35 with type 4 or 7 but not with 8, and 65/1 is refused by
    // x35 while x23 accepts it.
    const struct {
        ZRN_Camera* camera;
        uint32_t model, type;
        ZRN_Status expected;
    } rows[] = {
        {&x35, 128, 8, ZRN_STATUS_CAMERA_MODEL_INCORRECT}, {&x35, 128, 4, ZRN_STATUS_OK},
        {&x35, 128, 7, ZRN_STATUS_OK},                     {&x35, 65, 1, ZRN_STATUS_CAMERA_MODEL_INCORRECT},
        {&x23, 65, 2, ZRN_STATUS_CAMERA_MODEL_INCORRECT},  {&x23, 65, 1, ZRN_STATUS_OK},
        {&hd, 225, 132, ZRN_STATUS_OK},                    {&hd, 225, 131, ZRN_STATUS_CAMERA_MODEL_INCORRECT},
    };
    for (const auto& r : rows) {
        // The model becomes the first result and the type the second, the order in which
        // VerifyModelReply is expected to find them.
        Reply reply{r.model, r.type};
        EXPECT_EQ(r.expected, r.camera->VerifyModelReply(&reply)) << r.model << "/" << r.type;
    }
    // A reply without its type byte cannot be checked: the camera's answer, not the user's input.
    Reply shortReply{65};
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, x23.VerifyModelReply(&shortReply));
}

TEST(BlockCamera, ConstructionSetsModelFeaturesAndLink) {
    LogCapture log;
    ZRN_CameraHitachi454R x23;
    ZRN_CameraHitachi654R x35;
    ZRN_CameraHitachiDisc220 hd;
    // Rates are listed in the order they are tried, the starting rate first. The x35 starts at
    // 38400 and then goes through the others from 4800 upwards.
    const struct {
        ZRN_Camera* camera;
        int32_t model;
        std::vector<int32_t> rates;
        bool videoFormat;
    } rows[] = {
        {&x23, 1, {4800, 9600, 19200, 38400, 57600}, false},
        {&x35, 2, {38400, 4800, 9600, 19200, 57600}, false},
        {&hd, 11, {4800, 9600, 19200, 38400, 57600}, true},
    };
    for (const auto& r : rows) {
        ZRN_Camera& c = *r.camera;
        EXPECT_EQ(r.model, c.GetModelType());
        EXPECT_EQ(2, c.GetProtocol());
        EXPECT_EQ(1, c.GetDeviceProperties()->GetLoaded());
        // These features are common to all three cameras; feature 20 is the one that tells the hd
        // camera from the other two.
        for (int32_t f : {0, 2, 3, 8, 43}) EXPECT_TRUE(c.IsFeatureSupported(f)) << r.model << " feature " << f;
        EXPECT_EQ(r.videoFormat, c.IsFeatureSupported(20)) << r.model;
        EXPECT_FALSE(c.IsFeatureSupported(6)) << r.model;
        // A reference to the camera's own parameters: the walk below really moves its baud rate,
        // and the address is left at the last rate tried.
        ZRN_CameraCommParams& comm = *c.GetCommParams();
        std::vector<int32_t> rates;
        int32_t rate = 0;
        // The starting rate is read before the first step, because NextBaudRateIndex moves on at
        // once and the list would otherwise lack its first entry.
        comm.GetAddress().GetBaudRate(rate);
        rates.push_back(rate);
        // Ends when there is no further rate. For the x35 one read and four steps give 38400,
        // 4800, 9600, 19200, 57600.
        while (comm.NextBaudRateIndex() == ZRN_STATUS_OK) {
            comm.GetAddress().GetBaudRate(rate);
            rates.push_back(rate);
        }
        EXPECT_EQ(r.rates, rates) << r.model;
        int32_t parity = 0, bits = 0, stop = 0;
        comm.GetAddress().GetParity(parity);
        comm.GetAddress().GetByteSize(bits);
        comm.GetAddress().GetStopBits(stop);
        EXPECT_EQ(2, parity);
        EXPECT_EQ(8, bits);
        EXPECT_EQ(1, stop);
        // The same 120 that the learn camera gets for protocol 2 on a serial link in
        // SetDefaultCommParamsKeepsWhatTheLinkFixed.
        EXPECT_EQ(120u, comm.GetResponseTimeout());
        EXPECT_EQ(101u, comm.GetSendGap());
    }
}

// ----- The learn camera -----

TEST(LearnCamera, AcceptsEveryReplyAndHasNoModel) {
    ZRN_CameraLearn learn(3);
    // The pair 1/2 is none of those the block cameras accept above, yet the learn camera takes it,
    // since it cannot know beforehand which model will answer.
    Reply reply{1, 2};
    EXPECT_EQ(ZRN_STATUS_OK, learn.VerifyModelReply(&reply));
    EXPECT_EQ(-1, learn.GetModelType());
    EXPECT_EQ(nullptr, learn.GetCameraParameters());
}

TEST(LearnCamera, SetDefaultCommParamsKeepsWhatTheLinkFixed) {
    LogCapture log;
    // On a serial link a rate already on the address stays and leaves no list to try: 9600 gives
    // 9600 and 0 rates. With 0 or -1 the protocol's own start rate and list come in, such as 2400
    // and 3 rates for protocol 3. On a network link a missing port is filled in by protocol, 55002
    // for 6 and 53935 for 0, while a given port such as 4000 is kept.
    const struct {
        const wchar_t* address;
        int32_t transportType;
        int32_t protocol;
        int32_t baud;  // set on the address before; 0 none
        ZRN_Status status;
        const wchar_t* addressAfter;  // empty: not checked
        int32_t baudAfter;
        size_t rates;
        uint32_t timeout;
    } rows[] = {
        {L"COM1", 2, 3, 9600, ZRN_STATUS_OK, L"", 9600, 0, 516},
        {L"COM1", 2, 3, 0, ZRN_STATUS_OK, L"", 2400, 3, 516},
        {L"COM1", 2, 6, -1, ZRN_STATUS_OK, L"", 9600, 3, 204},
        {L"COM1", 2, 2, 0, ZRN_STATUS_OK, L"", 38400, 5, 120},
        {L"COM1", 2, 12, 0, ZRN_STATUS_INVALID_CALL, L"", 0, 0, 0},
        {L"COM1", 2, 0, 0, ZRN_STATUS_INVALID_CALL, L"", 0, 0, 0},
        {L"10.0.0.5", 0, 6, 0, ZRN_STATUS_OK, L"10.0.0.5:55002", 1, 0, 2000},
        {L"10.0.0.5:4000", 0, 6, 0, ZRN_STATUS_OK, L"10.0.0.5:4000", 1, 0, 2000},
        {L"10.0.0.5", 1, 0, 0, ZRN_STATUS_OK, L"10.0.0.5:53935", 1, 0, 2000},
        {L"10.0.0.5", 0, 2, 0, ZRN_STATUS_INVALID_CALL, L"10.0.0.5", 1, 0, 2000},
    };
    for (const auto& r : rows) {
        ZRN_CameraLearn learn(r.protocol);
        ZRN_CameraCommParams& comm = *learn.GetCommParams();
        ZRN_Address a;
        ASSERT_EQ(ZRN_STATUS_OK, a.Parse(r.address));
        // The rate goes on the address before the address goes to the parameters, and the
        // transport type follows, because SetDefaultCommParams works from all three.
        a.SetBaudRate(r.baud);
        comm.SetAddress(a);
        comm.SetTransportType(r.transportType);
        EXPECT_EQ(r.status, learn.SetDefaultCommParams()) << r.address << " " << r.protocol;
        if (*r.addressAfter) {
            EXPECT_EQ(std::wstring(r.addressAfter), comm.GetAddress().GetText()) << r.address;
        }
        int32_t baud = 0;
        comm.GetAddress().GetBaudRate(baud);
        EXPECT_EQ(r.baudAfter, baud) << r.address << " " << r.protocol;
        EXPECT_EQ(r.rates, comm.GetBaudRateCount()) << r.address << " " << r.protocol;
        // A refused serial row leaves the timeout at 0, whereas the refused network row still
        // reads 2000.
        EXPECT_EQ(r.timeout, comm.GetResponseTimeout()) << r.address << " " << r.protocol;
    }
}

// ----- Records and lists -----

TEST(LearnDevice, SetChecksTheProtocolAgainstTheLink) {
    LogCapture log;
    // The expected line names a network link as Ethernet and a serial link by its port, not by the
    // link text passed to Set. A number such as 99 passes on a network link, so being unknown is
    // no ground for refusal there.
    const struct {
        const wchar_t* address;
        int32_t protocol;
        ZRN_Status status;
        std::wstring line;  // empty: no combination line
    } rows[] = {
        {L"10.0.0.5", 3, ZRN_STATUS_OK, L""},
        {L"10.0.0.5", 12, ZRN_STATUS_OK, L""},
        {L"10.0.0.5", 99, ZRN_STATUS_OK, L""},
        {L"10.0.0.5", 5, ZRN_STATUS_INVALID_PARAMETER, L"Invalid link/protocol combination: Ethernet/" + ProtocolText(5)},
        {L"10.0.0.5", 2, ZRN_STATUS_INVALID_PARAMETER, L"Invalid link/protocol combination: Ethernet/" + ProtocolText(2)},
        {L"/dev/ttyS7", 12, ZRN_STATUS_INVALID_PARAMETER,
         L"Invalid link/protocol combination: /dev/ttyS7/" + ProtocolText(12)},
        {L"COM3", 0, ZRN_STATUS_INVALID_PARAMETER, L"Invalid link/protocol combination: \\\\.\\COM3/" + ProtocolText(0)},
        {L"COM3", 3, ZRN_STATUS_OK, L""},
        // Protocols with a name and no messages run on no link.
        {L"COM3", 1, ZRN_STATUS_INVALID_PARAMETER, L"Invalid link/protocol combination: \\\\.\\COM3/" + ProtocolText(1)},
        {L"/dev/ttyS7", 11, ZRN_STATUS_INVALID_PARAMETER,
         L"Invalid link/protocol combination: /dev/ttyS7/" + ProtocolText(11)},
        {L"10.0.0.5", 11, ZRN_STATUS_INVALID_PARAMETER, L"Invalid link/protocol combination: Ethernet/" + ProtocolText(11)},
    };
    for (const auto& r : rows) {
        log.Clear();
        ZRN_Address a;
        ASSERT_EQ(ZRN_STATUS_OK, a.Parse(r.address));
        ZRN_LearnDevice d;
        EXPECT_EQ(r.status, d.Set(a, r.protocol, 0, L"link", 1, 1, 0)) << r.address << " " << r.protocol;
        // CanCarry has to give the same verdict as Set for each row, so that asking first and
        // setting directly never disagree.
        EXPECT_EQ(r.status == ZRN_STATUS_OK, ZRN_LearnDevice::CanCarry(a, r.protocol)) << r.address << " " << r.protocol;
        if (r.status == ZRN_STATUS_OK) {
            EXPECT_EQ(r.protocol, d.GetProtocol());
            EXPECT_EQ(1, d.GetRecover());
        } else {
            // A refused Set leaves the record without a protocol, with the -1 that a cleared
            // record also shows.
            EXPECT_EQ(-1, d.GetProtocol());
            EXPECT_EQ(1u, log.Count(r.line)) << r.address << " " << r.protocol;
        }
    }
    // An address of no kind takes no protocol.
    ZRN_LearnDevice d;
    // Protocol 3 is accepted on both a network and a serial address above, so the refusal here can
    // come from the empty address alone.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, d.Set(ZRN_Address(), 3, 0, L"x", 0, 0, 0));
    EXPECT_FALSE(ZRN_LearnDevice::CanCarry(ZRN_Address(), 3));
}

TEST(LearnDevice, ListIndexesFlagsAndTexts) {
    LogCapture log;
    ZRN_LearnDeviceList list;
    list.SetRecover(1);
    list.SetBroadcast(1);
    list.AddDevice(Record(L"10.0.0.5:55001", 3, 0));
    // Set after the record was added, so the 250 read back below shows that the list's timeout
    // reaches records it already holds.
    list.SetTimeout(250);
    EXPECT_EQ(1, list.GetCount());
    // Filled with protocol 6 beforehand, to show that a failed GetDevice leaves the caller's
    // record untouched.
    ZRN_LearnDevice out = Record(L"10.0.0.9", 6, 0);
    // With one record in the list, 1 is the first index past the end and -1 lies before the start.
    for (int32_t index : {1, -1}) {
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, list.GetDevice(index, out)) << index;
        EXPECT_EQ(6, out.GetProtocol()) << index;
    }
    ASSERT_EQ(ZRN_STATUS_OK, list.GetDevice(0, out));
    EXPECT_EQ(250, out.GetTimeout());
    EXPECT_EQ(L"10.0.0.5:55001 (" + ProtocolText(3) + L")", out.ToString());
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, list.RemoveDevice(1));
    EXPECT_EQ(ZRN_STATUS_OK, list.RemoveDevice(0));
    EXPECT_EQ(0, list.GetCount());
    // The flags belong to the list and not to its records, so they survive the removal of the last
    // one, and assignment copies them.
    EXPECT_EQ(1, list.GetRecover());
    EXPECT_EQ(1, list.GetBroadcast());
    ZRN_LearnDeviceList copy;
    copy = list;
    EXPECT_EQ(1, copy.GetRecover());

    out.Clear();
    // A cleared record has an empty address text, so only the protocol part in brackets is left
    // after the space.
    EXPECT_EQ(L" (" + ProtocolText(-1) + L")", out.ToString());

    // Ignored MACs travel with the record's address, once each.
    ZRN_MacAddress mac;
    ASSERT_EQ(ZRN_STATUS_OK, mac.Parse(L"00-11-22-33-44-55"));
    ZRN_LearnDevice d = Record(L"10.0.0.5", 0, 0);
    EXPECT_FALSE(d.IsMacIgnored(mac));
    d.AddIgnoredMac(mac);
    // Adding the same address a second time must not lengthen the list, hence the size of 1 below.
    d.AddIgnoredMac(mac);
    EXPECT_TRUE(d.IsMacIgnored(mac));
    EXPECT_EQ(1u, d.GetAddress().GetIgnoredMacs().size());
}

}  // namespace
