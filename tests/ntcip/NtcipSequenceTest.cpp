/*
 * Checks which message class the factory picks for an id and protocol, how position entries are
 * encoded, how model texts and raw bytes are converted, and what the defaults sequence leaves on a
 * camera. The routing test creates messages and releases them without starting them, while the
 * conversions are called directly as static or free functions. Just the defaults test runs a
 * message to its end, through a Link that has no transport attached.
 */
#include <gtest/gtest.h>
#include "NtcipTestSupport.h"
#include "camera/MessageIds.h"
#include "ntcip/MessageNtcipHdlc.h"
#include "ntcip/MessageSequenceNtcipDefaultsGet.h"
#include "ntcip/MessageSequenceNtcipModelGet.h"
#include "ntcip/MessageSequenceNtcipPositionListSet.h"
#include "ntcip/WidenByteString.h"
#include "support/LogCapture.h"

using namespace ntciptest;

TEST(NtcipSequence, TheFactoryRoutesNtcipCamerasToTheCodecsSequencesAndTheUnsupportedAnswer) {
    // Registration has to precede CreateMessage; no Link is built in this test, whose constructor
    // would otherwise do it.
    ZRN_MessageNtcip::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    enum Kind { UDP, HDLC, MODEL, DEFAULTS, POSITIONS, UNSUPPORTED };
    auto kindOf = [](ZRN_Message* m) {
        // The HDLC cast is tried before the plain one, so an object that satisfies both counts as
        // HDLC.
        if (dynamic_cast<ZRN_MessageNtcipHdlc*>(m)) return HDLC;
        if (dynamic_cast<ZRN_MessageNtcip*>(m)) return UDP;
        if (dynamic_cast<ZRN_MessageSequenceNtcipModelGet*>(m)) return MODEL;
        if (dynamic_cast<ZRN_MessageSequenceNtcipDefaultsGet*>(m)) return DEFAULTS;
        if (dynamic_cast<ZRN_MessageSequenceNtcipPositionListSet*>(m)) return POSITIONS;
        if (dynamic_cast<ZRN_MessageSequenceUnsupported*>(m)) return UNSUPPORTED;
        return UDP;
    };
    struct Case {
        uint32_t id;
        Kind onUdp;
    };
    const Case cases[] = {
        {16, MODEL},         {17, DEFAULTS},      {112, POSITIONS},    {35, UDP},           {129, UDP},
        {0x3006, UDP},       {0x3005, UDP},       {72, UNSUPPORTED},   {131, UNSUPPORTED},  {145, UNSUPPORTED},
        {171, UNSUPPORTED},  {176, UNSUPPORTED},  {185, UNSUPPORTED},  {199, UNSUPPORTED},  {207, UNSUPPORTED},
        {218, UNSUPPORTED},  {221, UNSUPPORTED},  {228, UNSUPPORTED},  {238, UNSUPPORTED},  {243, UNSUPPORTED},
        {248, UNSUPPORTED},  {0x2008, UNSUPPORTED}, {200, UDP},        {232, UDP},          {249, UDP},
    };
    for (int32_t protocol : {4, 5}) {
        NtcipCamera camera(6, protocol);
        for (const Case& c : cases) {
            ZRN_Message* m = nullptr;
            ASSERT_EQ(CreateMessage(&camera, c.id, m), ZRN_STATUS_OK) << c.id;
            // The table holds the protocol 4 result. Protocol 5 changes just the single codec
            // messages: id 35 turns from UDP to HDLC, while id 16 stays MODEL on both.
            const Kind expected = c.onUdp == UDP && protocol == 5 ? HDLC : c.onUdp;
            EXPECT_EQ(kindOf(m), expected) << protocol << " " << c.id;
            m->Release();
        }
    }
    // The first id of each codec goes to it whatever the camera.
    NtcipCamera pelco(6, 3);
    // Protocol 3 is neither of the two looped over above, so the codec chosen here has to follow
    // from the id.
    for (auto [id, kind] : {std::pair{0x3001u, UDP}, {0x6001u, HDLC}}) {
        ZRN_Message* m = nullptr;
        ASSERT_EQ(CreateMessage(&pelco, id, m), ZRN_STATUS_OK);
        EXPECT_EQ(kindOf(m), kind);
        m->Release();
    }
    ZRN_Message* m = nullptr;
    // Id 18 has no sequence here: the direct call must refuse it and leave the pointer null.
    EXPECT_EQ(ZRN_MessageSequenceNtcip::Create(18, m), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m, nullptr);
}

TEST(NtcipSequence, PositionEntriesBecomeFourByteStrings) {
    struct Case {
        int32_t mode, speed, position;
        const char* bytes;  // null: no binding
        size_t lines;       // position texts logged
    };
    // The bytes are mode minus one, a signed speed scaled from 65535 down to 127, and the position
    // with its high byte first. So 3, -65535, 9000 gives 02, 81 (-127) and 23 28. A tiny speed of
    // 1 or -1 still gives 01 or FF rather than a stop. Positions 65536 and -70000 both end at FF
    // FF, with one and two log lines. Modes 0 and 6 bind nothing.
    const Case cases[] = {
        {3, -65535, 9000, "02 81 23 28", 0}, {2, 1, -70000, "01 01 FF FF", 2}, {4, 65535, 100, "03 7F 00 64", 0},
        {5, -1, 5, "01 FF 00 05", 0},        {1, 0, 0, "00 00 00 00", 0},      {4, -300, 65536, "03 FF FF FF", 1},
        {0, 100, 100, nullptr, 0},           {6, 100, 100, nullptr, 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::string bytes;
        const bool bound = ZRN_MessageSequenceNtcipPositionListSet::EncodePosition(c.mode, c.speed, c.position, bytes);
        EXPECT_EQ(bound, c.bytes != nullptr) << c.mode << " " << c.position;
        if (c.bytes) {
            EXPECT_EQ(HexText(std::vector<uint8_t>(bytes.begin(), bytes.end())), c.bytes) << c.position;
        }
        EXPECT_EQ(log.Count(L"Changing Position"), c.lines) << c.position;
    }
}

TEST(NtcipSequence, ModelTextsGiveTheirModelTypesAndByteTextsWidenByteForByte) {
    // The whole text has to match: one trailing space already gives 8, the same type as an empty
    // text.
    const std::pair<const wchar_t*, int32_t> models[] = {
        {L"Corvane CV390P-H.264", 6},          {L"Corvane CV390P-H.264 HD", 9}, {L"Corvane Video Encoder-H.264", 10},
        {L"Corvane CV390P-H.264 Thermal", 12}, {L"Corvane CV390P-H.264 ", 8},   {L"", 8},
    };
    for (const auto& [text, type] : models) EXPECT_EQ(ZRN_MessageSequenceNtcipModelGet::ModelTypeOf(text), type) << type;

    std::wstring wide;
    // The explicit length carries the zero byte and some of the tail into the string, yet widening
    // must stop at the zero. E9 must stay E9, neither decoded as UTF-8 nor sign-extended.
    EXPECT_EQ(WidenByteString(std::string("A\xE9\xFF\0tail", 7), wide), ZRN_STATUS_OK);
    EXPECT_EQ(wide, (std::wstring{L'A', wchar_t(0xE9), wchar_t(0xFF)}));
    EXPECT_EQ(WidenByteText("x\x80", wide), ZRN_STATUS_OK);
    EXPECT_EQ(wide, (std::wstring{L'x', wchar_t(0x80)}));
    // A null text succeeds and must clear what the previous call left in wide.
    EXPECT_EQ(WidenByteText(nullptr, wide), ZRN_STATUS_OK);
    EXPECT_TRUE(wide.empty());
}

TEST(NtcipSequence, DefaultsMarkWhatNtcipCannotReportWithoutSendingAnything) {
    struct Case {
        int32_t modelType;
        int32_t opticalZoom;
    };
    for (const Case& c : {Case{6, 3500}, Case{9, 2000}, Case{13, 2000}, Case{12, 3500}}) {
        LogCapture log;
        Link link(c.modelType);
        NtcipCamera& camera = link.Camera();
        // NtcipCamera installs its parameters object without handing it the model type, so the
        // type is written there separately.
        camera.GetCameraParameters()->m_modelType = c.modelType;
        const Outcome out = link.Run(ZRN_MESSID_DEFAULTS_GET);
        EXPECT_EQ(out.status, ZRN_STATUS_OK) << c.modelType;
        EXPECT_EQ(camera.GetOpticalZoomMagnification(), c.opticalZoom) << c.modelType;
        EXPECT_EQ(camera.GetWhiteBalanceGainRedMax(), 255);
        EXPECT_EQ(camera.GetWhiteBalanceGainBlueMax(), 255);
        int32_t low = 0, high = 0;
        // Pan limits must still count as not read, whereas exposure mode and IR type report OK.
        EXPECT_EQ(camera.GetPanLimits(low, high), ZRN_STATUS_COM_READ_STATUS_NOT_READ);
        EXPECT_EQ(camera.GetExposureModeStatus(), ZRN_STATUS_OK);
        EXPECT_EQ(camera.GetIrTypeStatus(), ZRN_STATUS_OK);
        // Starting at -1 shows that the zero was really written by the call.
        int32_t lines = -1;
        camera.GetIdLineCount(lines);
        EXPECT_EQ(lines, 0);
        EXPECT_EQ(camera.GetCameraPresetCount(), 0);
        EXPECT_EQ(log.Count(L"RunGetDefaults  --- Success"), 1u);
    }
}
