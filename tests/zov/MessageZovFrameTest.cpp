#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <thread>
#include "ZovTestSupport.h"
#include "support/LogCapture.h"
#include "zov/MessageEnumZov.h"
#include "zov/ZovTrace.h"

using namespace zovtest;

namespace {

TEST(ZovVarInt, RoundTripsWithTheLengthOfItsForm) {
    const struct {
        uint32_t value;
        uint32_t bytes;
    } cases[] = {{247, 1},      {248, 2},       {255, 2},         {256, 3},          {65535, 3},
                 {65536, 4},    {16777215, 4},  {16777216, 5},    {0xFFFFFFFEu, 5},  {0xFFFFFFFFu, 1}};
    for (const auto& c : cases) {
        ZRN_MessageZov m;
        ASSERT_EQ(ZRN_STATUS_OK, m.WriteVarUint(c.value));
        EXPECT_EQ(c.bytes, m.GetByteCount()) << c.value;
        uint32_t back = 0;
        EXPECT_EQ(ZRN_STATUS_OK, m.ReadVarUint(back));
        EXPECT_EQ(c.value, back);
        EXPECT_EQ(0u, m.BytesLeftToRead());
    }
}

TEST(ZovVarInt, ReaderTakesLongFormsAndRefusesTheUnusedLeads) {
    LogCapture log;
    const struct {
        Bytes bytes;
        ZRN_Status status;
        uint32_t value;
    } cases[] = {
        {{248, 1}, ZRN_STATUS_COM_MESSAGE_BAD, 0}, {{253, 1}, ZRN_STATUS_COM_MESSAGE_BAD, 0},
        {{254, 1}, ZRN_STATUS_COM_MESSAGE_BAD, 0}, {{249, 7}, ZRN_STATUS_OK, 7},
        {{252, 0, 0, 0, 9}, ZRN_STATUS_OK, 9},     {{251, 1}, ZRN_STATUS_OPERATION_FAILED, 0},
    };
    for (const auto& c : cases) {
        ZRN_MessageZov m;
        ASSERT_EQ(ZRN_STATUS_OK, m.SetRawBuffer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
        uint32_t value = 99;
        EXPECT_EQ(c.status, m.ReadVarUint(value)) << int(c.bytes[0]);
        EXPECT_EQ(c.value, value);
    }
}

// Each request against the bytes that the fixture script built from the frame layout.
TEST(ZovRequest, FramesMatchTheLayoutByteForByte) {
    CodecContext context;
    ZRN_Address options;
    options.Parse(L"127.0.0.1:53935");
    options.SetProtocolBroadcast(true);
    ZRN_MacAddress filter, ignoredA, ignoredB;
    filter.Parse(L"00-11-22-33-44-55");
    ignoredA.Parse(L"66-77-88-99-AA-BB");
    ignoredB.Parse(L"01-02-03-04-05-06");
    options.SetMacFilter(filter);
    options.AddIgnoredMac(ignoredA);
    options.AddIgnoredMac(ignoredB);
    options.AddIgnoredMac(ignoredA);  // kept once
    options.SetResponseDelayMax(1500);

    const struct {
        const char* fixture;
        std::function<RequestPtr()> make;
    } cases[] = {
        {"pan_get", [&] { return Request(&context, 33); }},
        {"preset_goto_5", [&] { return Request(&context, 129, {5}); }},
        {"absolute_pan", [&] { return Request(&context, 112, {0, 3, 65535, 1000}); }},
        {"menu_up", [&] { return Request(&context, 224, {2}); }},
        {"menu_item_77", [&] { return Request(&context, 224, {77}); }},
        {"preset_name_3",
         [&] {
             auto m = Request(&context, 130, {3});
             m->AddArgWString(L"Gate");
             return m;
         }},
        {"generic_set",
         [&] {
             auto m = Request(&context, ZRN_MessageZov::ZRN_MESSID_ZOV_SET, {117});
             m->AddArgWString(L"\u00C4");
             m->AddArgUint(150);
             m->AddArg(ZRN_Variant(int32_t(-129)));
             return m;
         }},
        {"integer_widths",
         [&] {
             auto m = Request(&context, ZRN_MessageZov::ZRN_MESSID_ZOV_SET);
             const int32_t pairs[][2] = {{29, -128}, {30, -129}, {31, 8388607}, {44, 8388608}, {45, -1}};
             for (const auto& p : pairs) {
                 m->AddArg(ZRN_Variant(p[0]));
                 m->AddArg(ZRN_Variant(p[1]));
             }
             return m;
         }},
        {"address_options",
         [&] {
             auto m = Request(&context, 33);
             m->SetAddress(options);
             return m;
         }},
    };
    for (const auto& c : cases) {
        auto m = c.make();
        ASSERT_NE(nullptr, m);
        ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer()) << c.fixture;
        EXPECT_EQ(Fixture(c.fixture), Frame(*m)) << c.fixture;
    }
}

TEST(ZovRequest, ModeGetAsksForTheCameraObjectsModeItem) {
    ZovCamera camera;  // mode item 3 after construction
    auto m = Request(&camera, ZRN_MessageZov::ZRN_MESSID_ZOV_MODE_GET);
    ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
    Bytes expected = Fixture("pan_get");
    expected.back() = ZRN_ZMGID_MODE_UBOOT;  // the same get, of item 3 instead of item 30
    EXPECT_EQ(expected, Frame(*m));
}

TEST(ZovRequest, TraceNamesTheItemsAndTheirValues) {
    CodecContext context;
    auto m = Request(&context, 130, {3});
    m->AddArgWString(L"Gate");
    ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
    EXPECT_EQ(L"<ZOV><AdrOpt=0><Seq=100><SetRequest><1><ZRN_ZMGID_PRESET_INDEX_NAME[3]==\"Gate\">", m->LogText().str());
}

TEST(ZovRequest, SecretItemsAreRedactedInTheTraceAndNeverDumped) {
    CodecContext context;
    auto plain = Request(&context, 33);
    ASSERT_EQ(ZRN_STATUS_OK, plain->GenerateRawSendBuffer());
    EXPECT_EQ(ZRN_MessagePhysical::ZRN_DUMP_AS_SENT, plain->GetDumpForm());

    auto m = Request(&context, ZRN_MessageZov::ZRN_MESSID_ZOV_SET, {ZRN_ZMGID_SNAPSHOT_UPLOAD_URL});
    m->AddArgWString(L"ftp://cam:pw1@host:21/snap");
    m->AddArgUint(ZRN_ZMGID_USER_PASSWORD_INDEXED + 65536);
    m->AddArgWString(L"xyz\u00C4");
    ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
    EXPECT_EQ(ZRN_MessagePhysical::ZRN_DUMP_NONE, m->GetDumpForm());
    const std::wstring trace = m->LogText().str();
    EXPECT_NE(std::wstring::npos, trace.find(L"<ZRN_ZMGID_SNAPSHOT_UPLOAD_URL==\"ftp://cam@host:21/snap\">")) << trace;
    EXPECT_NE(std::wstring::npos, trace.find(L"<ZRN_ZMGID_USER_PASSWORD_INDEXED[1]==<redacted 5 bytes>>")) << trace;
    EXPECT_EQ(std::wstring::npos, trace.find(L"pw1"));
    EXPECT_EQ(std::wstring::npos, trace.find(L"xyz"));
}

TEST(ZovTrace, UrlLosesOnlyItsPassword) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"ftp://u:p@h/x", L"ftp://u@h/x"},   {L"ftp://u:p:q@r@h:21", L"ftp://u@h:21"},
        {L"ftp://h/x", L"ftp://h/x"},         {L"ftp://u@h/x", L"ftp://u@h/x"},
        {L"u:p@h", L"u@h"},                   {L"http://h/a:b@c", L"http://h/a:b@c"},
        {L"ftp://u:pa/ss@h/x", L"ftp://u@h/x"}, {L"ftp://u:p?w#d@h:21/x", L"ftp://u@h:21/x"},
        {L"ftp://u:p@ss/w@h:21/x", L"ftp://u@h:21/x"}, {L"ftp://u@h:21/x@y", L"ftp://u@h:21/x@y"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, ZRN_ZovTrace::UrlWithoutPassword(c.first)) << c.first;
}

TEST(ZovRequest, OperationsThatCannotBeSentFailBeforeAnything) {
    LogCapture log;
    CodecContext context;
    const struct {
        uint32_t id;
        std::vector<uint32_t> args;
        ZRN_Status status;
    } cases[] = {
        {112, {5, 1, 0, 0}, ZRN_STATUS_NOT_IMPLEMENTED},  // axis 5
        {112, {7, 1, 0, 0}, ZRN_STATUS_INVALID_PARAMETER},
        {112, {0, 6, 0, 0}, ZRN_STATUS_INVALID_PARAMETER},
        {129, {65536}, ZRN_STATUS_INVALID_PARAMETER},      // an index past 16 bits
        {144, {1, 2}, ZRN_STATUS_COM_MESSAGE_BAD},         // index and half a pair
        {182, {}, ZRN_STATUS_COM_MESSAGE_NOT_SENT},
        {0x1234, {}, ZRN_STATUS_COM_MESSAGE_BAD},
        {ZRN_MessageZov::ZRN_MESSID_ZOV_SET, {30}, ZRN_STATUS_INVALID_PARAMETER},  // no value
    };
    for (const auto& c : cases) {
        auto m = Request(&context, c.id, c.args);
        EXPECT_EQ(c.status, m->GenerateRawSendBuffer()) << c.id;
    }
    EXPECT_EQ(1u, log.Count(L"ZRN_MessageZov::GenerateRawSendBuffer does not recognize ZRN_MESSID_0x1234  4660"));
    EXPECT_EQ(1u, log.Count(L"ZRN_MessageZov::GenerateRawSendBuffer message ZRN_MESSID_0x00B6 (182) is not implemented yet"));
}

TEST(ZovRequest, MovementGroupsBecomeScaledItems) {
    CodecContext context;
    auto items = [&](std::vector<uint32_t> args) {
        auto m = Request(&context, 112, args);
        EXPECT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
        return m->LogText().str();
    };
    EXPECT_NE(std::wstring::npos, items({2, 4, 1, 0}).find(L"<ZRN_ZMGID_ZOOM_SPEED==1>"));
    EXPECT_NE(std::wstring::npos, items({2, 4, static_cast<uint32_t>(-1), 0}).find(L"<ZRN_ZMGID_ZOOM_SPEED==-1>"));
    EXPECT_NE(std::wstring::npos, items({0, 4, 32768, 0}).find(L"<ZRN_ZMGID_PAN_SPEED==250>"));
    const std::wstring two = items({1, 2, 65535, static_cast<uint32_t>(-50), 6, 1, 0, 0});
    EXPECT_NE(std::wstring::npos, two.find(L"<3><ZRN_ZMGID_TILT_SEEK_SPEED==500><ZRN_ZMGID_TILT_DELTA==-50><ZRN_ZMGID_GAIN_SPEED==0>"));
}

TEST(ZovSequenceNumber, RunsFrom48To207AndComesRound) {
    const uint32_t first = ZRN_MessageZov::TakeSequenceNumber();
    EXPECT_GE(first, 48u);
    EXPECT_LE(first, 207u);
    uint32_t last = first;
    for (int i = 1; i < 160; ++i) {
        const uint32_t n = ZRN_MessageZov::TakeSequenceNumber();
        EXPECT_EQ(last == 207 ? 48u : last + 1, n);
        last = n;
    }
    EXPECT_EQ(first, ZRN_MessageZov::TakeSequenceNumber());  // the 161st
}

TEST(ZovSequenceNumber, ResendKeepsItAndAPooledReuseTakesANewOne) {
    CodecContext context;
    ZRN_Message* created = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageZov::Create(33, created));
    auto* m = static_cast<ZRN_MessageZov*>(created);
    m->SetCamera(&context);
    m->SetMessageId(33);
    ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
    const uint32_t number = m->GetSequenceNumber();
    ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
    EXPECT_EQ(number, m->GetSequenceNumber());
    m->Release();

    ZRN_Message* again = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageZov::Create(33, again));
    EXPECT_EQ(created, again);  // the pool's last idle object
    EXPECT_FALSE(again->IsSequenceAssigned());
    EXPECT_EQ(0u, static_cast<ZRN_MessageZov*>(again)->GetByteCount());
    again->SetCamera(&context);
    again->SetMessageId(33);
    ASSERT_EQ(ZRN_STATUS_OK, static_cast<ZRN_MessageZov*>(again)->GenerateRawSendBuffer());
    EXPECT_NE(number, again->GetSequenceNumber());
    again->Release();
}

TEST(ZovSequenceNumberThreads, NumbersTakenAtOnceStayDistinct) {
    std::vector<std::thread> threads;
    std::vector<std::vector<uint32_t>> taken(8);
    for (size_t t = 0; t < taken.size(); ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < 20; ++i) {
                ZRN_MessageZov m;
                m.AssignSequenceNumber();
                taken[t].push_back(m.GetSequenceNumber());
            }
        });
    }
    for (auto& t : threads) t.join();
    std::set<uint32_t> distinct;
    for (const auto& v : taken) distinct.insert(v.begin(), v.end());
    EXPECT_EQ(160u, distinct.size());  // one full round of the counter, each number once
}

}  // namespace
