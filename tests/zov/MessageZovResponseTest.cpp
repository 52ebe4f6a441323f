#include <gtest/gtest.h>
#include <functional>
#include "ZovTestSupport.h"
#include "support/LogCapture.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageEnumZovStrings.h"
#include "zov/MessageSequenceZov.h"

using namespace zovtest;

namespace {

// A response object holding the fixture, parsed; adopted by the request when the parse worked.
ZRN_Status Parse(ZRN_MessageZov& request, const Bytes& frame, ZRN_MessageZov*& response) {
    response = new ZRN_MessageZov;
    response->SetCamera(request.GetCamera());
    response->SetMessageId(request.GetMessageId());
    response->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    const ZRN_Status st = response->ParseRawReadBufferForAResponse();
    if (st != ZRN_STATUS_OK) {
        delete response;
        response = nullptr;
        return st;
    }
    request.AddChild(response);
    return request.ValidateResponse();
}

struct Results {
    std::vector<ZRN_Variant> values;
    std::vector<ZRN_Status> statuses;
};

Results Read(ZRN_Message& request) {
    Results r;
    uint32_t count = 0;
    request.GetResultCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        ZRN_Variant v;
        ZRN_Status s = ZRN_STATUS_OK;
        request.GetResult(i, v);
        request.GetResultStatus(i, s);
        r.values.push_back(v);
        r.statuses.push_back(s);
    }
    return r;
}

ZRN_Variant Text(const std::wstring& t) {
    ZRN_Variant v;
    v.SetUnicode(t);
    return v;
}

ZRN_Variant Octets(const std::string& b) {
    ZRN_Variant v;
    v.SetOctetString(b);
    return v;
}

ZRN_Variant Null() {
    ZRN_Variant v;
    v.SetNull();
    return v;
}

TEST(ZovResponse, ParsesTheFixturesIntoTypedResults) {
    LogCapture log;
    CodecContext context;
    const struct {
        const char* fixture;
        uint32_t id;
        ZRN_Status status;
        std::function<void(const Results&)> check;
    } cases[] = {
        {"status_after_pan", 33, ZRN_STATUS_OK,
         [](const Results& r) {
             ASSERT_EQ(2u, r.values.size());  // item 120 keeps its own result position
             EXPECT_EQ(ZRN_Variant(int32_t(1000)), r.values[0]);
             EXPECT_EQ(ZRN_STATUS_FILE_COMMIT_FAILURE_FILE_INVALID, r.statuses[0]);
             EXPECT_EQ(ZRN_STATUS_OK, r.statuses[1]);
         }},
        {"status_first", 33, ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"too_many_items", 33, ZRN_STATUS_NOT_IMPLEMENTED, nullptr},
        {"mac_filter_other", 33, ZRN_STATUS_COM_MESSAGE_FILTERED, nullptr},
        {"unknown_option", 33, ZRN_STATUS_OK,
         [](const Results& r) { EXPECT_EQ(std::vector<ZRN_Variant>{ZRN_Variant(int32_t(7))}, r.values); }},
        {"reserved_type", 33, ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"mode_3", 211, ZRN_STATUS_OK,
         [](const Results& r) { EXPECT_EQ(std::vector<ZRN_Variant>{ZRN_Variant(int32_t(0))}, r.values); }},
        {"set_response", 32, ZRN_STATUS_OK,
         [](const Results& r) { EXPECT_EQ(std::vector<ZRN_Variant>{ZRN_Variant(int32_t(1000))}, r.values); }},
        {"typed_values", 0x2003, ZRN_STATUS_OK,
         [](const Results& r) {
             const std::vector<ZRN_Variant> expected = {
                 ZRN_Variant(int32_t(-1)), ZRN_Variant(int32_t(-8388608)), Text(L"\u00C4x"),
                 Octets(std::string("\x00\x01\xFF", 3)), Null(), Null(), Null()};
             EXPECT_EQ(expected, r.values);
         }},
    };
    for (const auto& c : cases) {
        auto request = Request(&context, c.id);
        ZRN_MessageZov* response = nullptr;
        ASSERT_FALSE(Fixture(c.fixture).empty()) << c.fixture;
        EXPECT_EQ(c.status, Parse(*request, Fixture(c.fixture), response)) << c.fixture;
        if (c.check) c.check(Read(*request));
        EXPECT_EQ(100u, response ? response->GetSequenceNumber() : 100u);
    }
    EXPECT_EQ(1u, log.Count(L"MAC 'filter' flag is set; rejecting request.  Mine(00-00-00-00-00-00) != Message(AA-BB-CC-DD-EE-FF)"));
}

TEST(ZovResponse, MacOptionsCompareWithTheCamerasOwnMac) {
    LogCapture log;
    ZovCamera camera;
    ZRN_MacAddress own;
    own.Parse(L"AA-BB-CC-DD-EE-FF");
    camera.SetMacAddress(own);
    auto request = Request(&camera, 33);
    ZRN_MessageZov* response = nullptr;
    EXPECT_EQ(ZRN_STATUS_OK, Parse(*request, Fixture("mac_filter_other"), response));  // names this camera

    // The same frame with the MAC as an ignore option instead.
    Bytes ignore = Fixture("mac_filter_other");
    ignore[6] = ZRN_MessageZov::ZRN_ZOV_OPTION_MAC_IGNORE;
    auto second = Request(&camera, 33);
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_FILTERED, Parse(*second, ignore, response));
    EXPECT_EQ(1u, log.Count(L"MAC 'ignore' flag is set; rejecting request.  Mine(AA-BB-CC-DD-EE-FF) == Message(AA-BB-CC-DD-EE-FF)"));
}

TEST(ZovResponse, AddressOptionsTellHowToAnswer) {
    ZovCamera camera;  // the camera the frame's MAC filter names
    ZRN_MacAddress own;
    own.Parse(L"00-11-22-33-44-55");
    camera.SetMacAddress(own);
    ZRN_MessageZov frame;
    frame.SetRawBuffer(Fixture("address_options").data(), static_cast<uint32_t>(Fixture("address_options").size()));
    ZRN_Address from;
    from.Parse(L"10.1.2.3:53935");
    frame.SetResponseAddress(from);
    frame.SetCamera(&camera);
    ASSERT_EQ(ZRN_STATUS_OK, frame.ParseRawReadBufferForARequest());
    const ZRN_Address& answer = frame.GetResponseAddress();
    EXPECT_TRUE(answer.GetProtocolBroadcast());
    EXPECT_EQ(0xFFFFFFFFu, answer.GetIPv4());
    EXPECT_EQ(2u, answer.GetIgnoredMacs().size());
    EXPECT_GE(answer.GetResponseDelayMax(), 0);
    EXPECT_LE(answer.GetResponseDelayMax(), 1500);
    EXPECT_EQ(100u, frame.GetSequenceNumber());
}

// ValidateResponse on results as a response holds them.
TEST(ZovResponse, ValidationAdaptsTheResultsToTheOperation) {
    LogCapture log;
    CodecContext context;
    const struct {
        uint32_t id;
        std::vector<uint32_t> args;
        std::vector<ZRN_Variant> received;
        ZRN_Status status;
        std::vector<ZRN_Variant> results;
    } cases[] = {
        {130, {3}, {ZRN_Variant(int32_t(1))}, ZRN_STATUS_OK, {ZRN_Variant(3u), ZRN_Variant(int32_t(1))}},
        {131, {4}, {Text(L"Gate")}, ZRN_STATUS_OK, {ZRN_Variant(4u), Text(L"Gate")}},
        {145, {2}, {Octets("\x01\x0A\x02\x14\x03")}, ZRN_STATUS_OK,
         {ZRN_Variant(2u), ZRN_Variant(1u), ZRN_Variant(10u), ZRN_Variant(2u), ZRN_Variant(20u)}},
        {225, {}, {ZRN_Variant(int32_t(0x00030400))}, ZRN_STATUS_OK, {ZRN_Variant(3u), ZRN_Variant(0x400u)}},
        {226, {}, {Text(L"x")}, ZRN_STATUS_OK, {ZRN_Variant(0u), ZRN_Variant(0u)}},
        {211, {}, {ZRN_Variant(int32_t(2))}, ZRN_STATUS_OK, {ZRN_Variant(int32_t(2))}},
        {211, {}, {ZRN_Variant(int32_t(5))}, ZRN_STATUS_COM_MESSAGE_BAD, {}},
        {132, {}, {Null()}, ZRN_STATUS_OK, {ZRN_Variant(0xFFFFFFFFu)}},
        {250, {}, {}, ZRN_STATUS_OK, {ZRN_Variant(0u)}},
        {247, {}, {Null()}, ZRN_STATUS_OK, {ZRN_Variant(0xFFFFu)}},
        {33, {}, {ZRN_Variant(int32_t(9))}, ZRN_STATUS_OK, {ZRN_Variant(int32_t(9))}},
    };
    for (const auto& c : cases) {
        auto request = Request(&context, c.id, c.args);
        auto* response = new ZRN_MessageZov;
        for (const auto& v : c.received) response->AddResult(v);
        request->AddChild(response);
        EXPECT_EQ(c.status, request->ValidateResponse()) << c.id;
        EXPECT_EQ(c.status, request->GetStatus()) << c.id;  // a failure reaches the request's readers
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(c.results, Read(*request).values) << c.id;
        }
    }
}

TEST(ZovResponse, StatusOfTheFirstItemStaysWithTheAdaptedResults) {
    CodecContext context;
    auto request = Request(&context, 131, {4});
    auto* response = new ZRN_MessageZov;
    response->AddResult(Text(L"Gate"));
    response->SetResultStatus(0, ZRN_STATUS_NOT_FOUND);
    request->AddChild(response);
    ASSERT_EQ(ZRN_STATUS_OK, request->ValidateResponse());
    const Results r = Read(*request);
    EXPECT_EQ((std::vector<ZRN_Status>{ZRN_STATUS_NOT_FOUND, ZRN_STATUS_NOT_FOUND}), r.statuses);
}

TEST(ZovExtraTimeout, SlowSetsAndFileOpensGetMoreTime) {
    CodecContext context;
    auto set = Request(&context, ZRN_MessageZov::ZRN_MESSID_ZOV_SET, {150, 2});
    ASSERT_EQ(ZRN_STATUS_OK, set->GenerateRawSendBuffer());
    EXPECT_EQ(7000u, set->GetExtraTimeout());
    EXPECT_EQ(0u, set->GetReadIndex());
    auto plain = Request(&context, ZRN_MessageZov::ZRN_MESSID_ZOV_SET, {30, 150});
    ASSERT_EQ(ZRN_STATUS_OK, plain->GenerateRawSendBuffer());
    EXPECT_EQ(0u, plain->GetExtraTimeout());

    const struct {
        std::vector<uint32_t> fields;
        uint32_t extra;
    } files[] = {
        {{ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ, ZRN_ZMFTID_OPERATIONS_LOG, ZRN_OLT_PERSISTENT}, 10000},
        {{ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ, ZRN_ZMFTID_OPERATIONS_LOG, ZRN_OLT_DYNAMIC}, 5000},
        {{ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ, ZRN_ZMFTID_OPERATIONS_LOG}, 5000},
        {{ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ, ZRN_ZMFTID_CONFIGURATION}, 5000},
        {{ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ, ZRN_ZMFTID_UIMAGE}, 0},
        {{ZRN_MessageZov::ZRN_ZOV_FILE_CLOSE, 4}, 0},
    };
    for (const auto& f : files) {
        auto file = Request(&context, ZRN_MessageZov::ZRN_MESSID_ZOV_FRAME);
        ASSERT_EQ(ZRN_STATUS_OK, file->WriteFrameHeader());
        file->WriteVarUint(ZRN_MessageZov::ZRN_ZOV_FILE_REQUEST);
        for (uint32_t v : f.fields) file->WriteVarUint(v);
        EXPECT_EQ(f.extra, file->GetExtraTimeout());
        ASSERT_EQ(ZRN_STATUS_OK, file->GenerateRawSendBuffer());  // the frame stays as written
        EXPECT_EQ(f.extra, file->GetExtraTimeout());
    }
}

TEST(ZovFileResponse, FieldsBecomeResultsInOrder) {
    CodecContext context;
    auto frame = [](std::vector<uint8_t> body) {
        Bytes b = {'<', 'Z', 'O', 'V', '>', 0, 100, ZRN_MessageZov::ZRN_ZOV_FILE_RESPONSE};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    const struct {
        Bytes frame;
        ZRN_Status status;
        std::vector<ZRN_Variant> results;
    } cases[] = {
        {frame({2, 4, 0, 250, 0x0B, 0xB8}), ZRN_STATUS_OK, {ZRN_Variant(4u), ZRN_Variant(0u), ZRN_Variant(3000u), ZRN_Variant(0u)}},
        {frame({1, 4, 0, 9, 250, 0x02, 0x5D}), ZRN_STATUS_OK,
         {ZRN_Variant(4u), ZRN_Variant(0u), ZRN_Variant(9u), ZRN_Variant(605u)}},
        {frame({4, 4, 16, 3, 'a', 'b', 'c'}), ZRN_STATUS_OK,
         {ZRN_Variant(4u), ZRN_Variant(16u), ZRN_Variant(3u), Octets("abc")}},
        {frame({4, 4, 16, 3, 'a'}), ZRN_STATUS_OPERATION_FAILED, {}},
        {frame({5, 4, 99}), ZRN_STATUS_OK, {ZRN_Variant(4u), ZRN_Variant(99u)}},
        {frame({6, 4}), ZRN_STATUS_OK, {ZRN_Variant(4u)}},
        {frame({7, 4}), ZRN_STATUS_COM_MESSAGE_BAD, {}},
    };
    LogCapture log;
    for (const auto& c : cases) {
        auto request = Request(&context, ZRN_MessageZov::ZRN_MESSID_ZOV_FRAME);
        ZRN_MessageZov* response = nullptr;
        EXPECT_EQ(c.status, Parse(*request, c.frame, response));
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(c.results, Read(*request).values);
        }
    }
}

TEST(ZovNames, ItemFileTypeAndLogTypeTexts) {
    EXPECT_EQ(L"ZRN_ZMGID_MODE", GetItemIdText(2));
    EXPECT_EQ(L"ZRN_ZMGID_PRESET_INDEX_NAME[3]", GetItemIdText(92 + 3 * 65536));
    EXPECT_EQ(L"ZovMessageGetID_93", GetItemIdText(93));
    EXPECT_EQ(L"ZovMessageGetID_400[1]", GetItemIdText(400 + 65536));
    EXPECT_EQ(L"ZRN_ZMGID_DEVICE_NAME_4", GetItemIdText(20));
    EXPECT_EQ(L"ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_MODE_7", GetItemIdText(229));
    EXPECT_EQ(L"ZRN_ZMGID_KERNEL_SOFTWARE_VERSION", GetItemIdText(313));
    EXPECT_EQ(L"ZRN_ZMFTID_CONSOLE_COMMAND", GetFileTypeText(111));
    EXPECT_EQ(L"<ZovMessageFileTypeID_70", GetFileTypeText(70));
    EXPECT_EQ(L"ZRN_OLT_PERSISTENT", GetOpLogTypeText(2));
    EXPECT_EQ(L"<ZovMessageOpLogType_5", GetOpLogTypeText(5));
    EXPECT_EQ(92u, GetItemIdentifier(92 + 3 * 65536));
    EXPECT_EQ(3u, GetItemIndex(92 + 3 * 65536));
}

TEST(ZovFactory, ProtocolZeroRowsPickCodecSequenceOrUnsupported) {
    LogCapture log;
    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    CodecContext context;
    const struct {
        uint32_t id;
        int32_t feature;
        ZRN_Status status;
        const char* kind;  // "codec", "unsupported", "sequence" or ""
    } cases[] = {
        {33, -1, ZRN_STATUS_OK, "codec"},
        {0x2006, -1, ZRN_STATUS_OK, "codec"},
        {247, 51, ZRN_STATUS_OK, "codec"},
        {247, -1, ZRN_STATUS_OK, "unsupported"},
        {17, -1, ZRN_STATUS_OK, "unsupported"},
        {183, -1, ZRN_STATUS_OK, "unsupported"},
        {236, -1, ZRN_STATUS_OK, "unsupported"},
        {18, -1, ZRN_STATUS_OK, "sequence"},
        {168, -1, ZRN_STATUS_OK, "sequence"},
        {0x2005, -1, ZRN_STATUS_INVALID_PARAMETER, ""},
    };
    for (const auto& c : cases) {
        context.m_feature = c.feature;
        ZRN_Message* m = nullptr;
        EXPECT_EQ(c.status, CreateMessage(&context, c.id, m)) << c.id;
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_EQ(nullptr, m);
            continue;
        }
        ASSERT_NE(nullptr, m);
        const bool codec = dynamic_cast<ZRN_MessageZov*>(m) != nullptr;
        EXPECT_EQ(std::string(c.kind) == "codec", codec) << c.id;
        EXPECT_EQ(std::string(c.kind) == "unsupported", dynamic_cast<ZRN_MessageSequenceUnsupported*>(m) != nullptr)
            << c.id;
        EXPECT_EQ(std::string(c.kind) == "sequence", dynamic_cast<ZRN_MessageSequenceZov*>(m) != nullptr) << c.id;
        m->Release();
    }
}

TEST(ZovSequenceFactory, RefusesIdsThatAreNoSequence) {
    LogCapture log;
    ZRN_Message* m = nullptr;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageSequenceZov::Create(0x2005, m));
    EXPECT_EQ(nullptr, m);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageSequenceZov::Create(33, m));
    for (uint32_t id : {18u, 168u, 169u, 210u, 0x2001u, 0x2007u, 0x2008u}) {
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageSequenceZov::Create(id, m)) << id;
        EXPECT_NE(nullptr, dynamic_cast<ZRN_MessageSequenceZov*>(m)) << id;
        m->Release();
        m = nullptr;
    }
}

}  // namespace
