/*
 * Registers a table of factory rows and checks which create function, or which failure status, a
 * protocol, message id, camera feature and model type lead to. The create functions that yield an
 * object put a kind string in it, so a test can tell which row answered. The fixture fills the
 * shared table before each of its tests and takes the rows out afterwards, while the last test
 * registers a row of its own. A message that comes back belongs to the test, which gives it up
 * with Release.
 */
#include <gtest/gtest.h>
#include <string>
#include "MessageTestSupport.h"
#include "comm/MessageFactory.h"
#include "support/LogCapture.h"

using namespace commtest;

namespace {

// A message that says which create function made it.
class KindMessage : public ImmediateMessage {
public:
    explicit KindMessage(const char* kind) : ImmediateMessage(0), m_kind(kind) {}
    std::string m_kind;
};

// The kind is a template argument, so each instantiation is a plain function with the signature
// that a row stores and needs no state. A string literal can't be such an argument, which is why
// the kinds below are named arrays.
template <const char* Kind>
ZRN_Status Make(ZRN_eMessageId, ZRN_Message*& out) {
    out = new KindMessage(Kind);
    return ZRN_STATUS_OK;
}

constexpr char kPelcoD[] = "pelcod";
constexpr char kPelcoDSequence[] = "pelcod-sequence";
constexpr char kHitachi[] = "hitachi";
constexpr char kOnvif[] = "onvif";
constexpr char kUnsupported[] = "unsupported";
constexpr char kBoot[] = "boot";

// A sequence factory carries only the ids it knows.
ZRN_Status MakeZovSequence(ZRN_eMessageId id, ZRN_Message*& out) {
    // Cleared before the id is checked, so a refused id leaves no old pointer with the caller.
    out = nullptr;
    if (id != 18) return ZRN_STATUS_INVALID_PARAMETER;
    out = new KindMessage("zov-sequence");
    return ZRN_STATUS_OK;
}

// Reports success but gives no object. For the direct id 0x5555 the lookup then goes on by
// protocol; for 0x6000, a row of protocol 0, it ends in ZRN_STATUS_UNEXPECTED_NULL_POINTER.
ZRN_Status MakeNothing(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    return ZRN_STATUS_OK;
}

class MessageFactoryTable : public testing::Test {
protected:
    void SetUp() override {
        using F = ZRN_MessageFactory;
        const int32_t D = ZRN_MessageFactoryRow::ZRN_DIRECT;
        const ZRN_eMessageId A = ZRN_MessageFactoryRow::ZRN_ANY_FIRST, Z = ZRN_MessageFactoryRow::ZRN_ANY_LAST;
        // In Create the fifth argument is a feature the camera must have, and the sixth a model
        // type that is turned away. An id with a row of its own doesn't fall back to the ANY row
        // when such a condition fails: protocol 3 with id 72 and no feature 50 is unsupported,
        // although the last Pelco-D row covers every other id.
        const ZRN_MessageFactoryRow rows[] = {
            F::Create(D, 0x4001, 0x4001, Make<kPelcoD>),
            F::Create(D, 0x20001, 0x20004, Make<kOnvif>),
            F::Create(D, 0x5555, 0x5555, MakeNothing),  // answers without an object: goes on by protocol
            // The maker's protocol: a sequence factory that lacks 0x2005.
            F::Unsupported(0, 17, 17),
            F::Create(0, 18, 18, MakeZovSequence),
            F::Create(0, 0x2005, 0x2005, MakeZovSequence),
            F::Create(0, 247, 247, Make<kHitachi>, 51),
            F::Create(0, 0x6000, 0x6000, MakeNothing),
            F::Create(0, A, Z, Make<kHitachi>),
            // The block camera's register protocol: 72 depends on the model; 73 names no function.
            F::Create(2, 72, 72, Make<kHitachi>, -1, 11),
            F::Create(2, 73, 73, nullptr),
            F::Create(2, A, Z, Make<kHitachi>),
            // Pelco-D.
            F::Create(3, 16, 17, Make<kPelcoDSequence>),
            F::Unsupported(3, 18, 18),
            F::Create(3, 72, 73, Make<kPelcoD>, 50),
            F::Create(3, 220, 220, Make<kPelcoD>, 20),
            F::Create(3, 221, 221, Make<kPelcoDSequence>, 20),
            F::Create(3, A, Z, Make<kPelcoD>),
            // Serial boot: no unsupported sequence.
            F::Create(8, 16, 16, Make<kBoot>),
            F::Fail(8, A, Z, ZRN_STATUS_NOT_IMPLEMENTED),
            // ONVIF.
            F::Create(12, 33, 33, Make<kOnvif>),
            F::Create(12, 128, 129, Make<kOnvif>),
            F::Unsupported(12, A, Z),
        };
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageFactory::Register(rows, sizeof(rows) / sizeof(rows[0])));
        // Set apart from the rows, this one function answers both the Unsupported rows and the
        // rows whose feature or model condition fails.
        ZRN_MessageFactory::SetUnsupportedCreate(Make<kUnsupported>);
    }
    void TearDown() override {
        // The table outlives the fixture, so each protocol registered in SetUp has to be listed
        // here. One that is added there and missed here would leave its rows to later tests.
        for (int32_t p : {int32_t(ZRN_MessageFactoryRow::ZRN_DIRECT), 0, 2, 3, 8, 12}) ZRN_MessageFactory::Unregister(p);
        ZRN_MessageFactory::SetUnsupportedCreate(nullptr);
    }
};

TEST_F(MessageFactoryTable, ProtocolIdAndFeatureToKindOrStatus) {
    LogCapture log;
    struct Case {
        int32_t protocol;
        uint32_t id;
        int32_t feature;    // set on the camera, -1 none
        int32_t modelType;  // -1 unknown
        const char* kind;   // null: a failure
        ZRN_Status status;
    } cases[] = {
        {3, 72, -1, -1, kUnsupported, ZRN_STATUS_OK},
        {3, 72, 50, -1, kPelcoD, ZRN_STATUS_OK},
        {3, 73, 50, -1, kPelcoD, ZRN_STATUS_OK},
        {3, 220, -1, -1, kUnsupported, ZRN_STATUS_OK},
        {3, 221, 20, -1, kPelcoDSequence, ZRN_STATUS_OK},
        {3, 16, -1, -1, kPelcoDSequence, ZRN_STATUS_OK},
        {3, 18, -1, -1, kUnsupported, ZRN_STATUS_OK},
        {3, 129, -1, -1, kPelcoD, ZRN_STATUS_OK},  // other ids
        {2, 72, -1, 11, kUnsupported, ZRN_STATUS_OK},
        {2, 72, -1, 1, kHitachi, ZRN_STATUS_OK},
        // No message, which says nothing of the memory: not supported.
        {1, 16, -1, -1, nullptr, ZRN_STATUS_NOT_IMPLEMENTED},  // a name but no messages
        // No protocol of the program: the transport tests' frame protocol (15) may be registered.
        {16, 16, -1, -1, nullptr, ZRN_STATUS_NOT_IMPLEMENTED},
        {8, 17, -1, -1, nullptr, ZRN_STATUS_NOT_IMPLEMENTED},
        {2, 73, -1, -1, nullptr, ZRN_STATUS_INTERNAL_ERROR},  // a row registered without its function
        {8, 16, -1, -1, kBoot, ZRN_STATUS_OK},
        {6, 0x4001, -1, -1, kPelcoD, ZRN_STATUS_OK},  // direct ids ignore the protocol
        {1, 0x20003, -1, -1, kOnvif, ZRN_STATUS_OK},
        {0, 0x2005, -1, -1, nullptr, ZRN_STATUS_INVALID_PARAMETER},
        {0, 18, -1, -1, "zov-sequence", ZRN_STATUS_OK},
        {0, 17, -1, -1, kUnsupported, ZRN_STATUS_OK},
        {0, 247, -1, -1, kUnsupported, ZRN_STATUS_OK},
        {0, 247, 51, -1, kHitachi, ZRN_STATUS_OK},
        {0, 0x5555, -1, -1, kHitachi, ZRN_STATUS_OK},  // direct answered nothing: by protocol
        {0, 0x6000, -1, -1, nullptr, ZRN_STATUS_UNEXPECTED_NULL_POINTER},  // success without an object
        {12, 130, -1, -1, kUnsupported, ZRN_STATUS_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "protocol " << c.protocol << " id " << c.id);
        TestCamera camera(c.protocol, false);
        if (c.feature >= 0) camera.m_features.insert(c.feature);
        camera.m_modelType = c.modelType;
        ZRN_Message* out = reinterpret_cast<ZRN_Message*>(&camera);  // must come back null on failure
        ASSERT_EQ(c.status, CreateMessage(&camera, c.id, out));
        // A failure has no object to inspect or release, so the case ends once out is known to be
        // null.
        if (!c.kind) {
            EXPECT_EQ(nullptr, out);
            continue;
        }
        ASSERT_NE(nullptr, out);
        // The cast holds because every create function of this table that yields an object makes a
        // KindMessage.
        EXPECT_EQ(std::string(c.kind), static_cast<KindMessage*>(out)->m_kind);
        EXPECT_EQ(&camera, out->GetCamera());
        EXPECT_EQ(c.id, out->GetMessageId());
        // The start value of 9 makes sure that GetArgCount writes the zero itself.
        uint32_t count = 9;
        out->GetArgCount(count);
        EXPECT_EQ(0u, count);
        EXPECT_EQ(nullptr, out->GetParent());
        out->Release();
    }
    // Two cases use protocol 1, but id 0x20003 is answered by a direct row before the protocol
    // matters, so only the case with id 16 logs this line.
    EXPECT_EQ(1u, log.Count(L"The Message protocol 1 is unknown"));
    EXPECT_EQ(1u, log.Count(L"The Message protocol 16 is unknown"));
}

TEST_F(MessageFactoryTable, ArgumentsCameraAndMissingPieces) {
    LogCapture log;
    TestCamera onvif(12, false);
    ZRN_Message* out = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage2(&onvif, 129, 5, 0, out));
    EXPECT_EQ(std::string(kOnvif), static_cast<KindMessage*>(out)->m_kind);
    // A zero argument counts like any other: 5 and 0 give a count of 2. The start values of 9 show
    // that both arguments are really written.
    uint32_t a = 9, b = 9, count = 0;
    out->GetArgCount(count);
    EXPECT_EQ(2u, count);
    out->GetArgUint(0, a);
    out->GetArgUint(1, b);
    EXPECT_EQ(5u, a);
    EXPECT_EQ(0u, b);
    out->Release();
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage3(&onvif, 128, 1, 2, 3, out));
    out->GetArgCount(count);
    EXPECT_EQ(3u, count);
    out->Release();
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&onvif, 33, 4, out));
    out->GetArgCount(count);
    EXPECT_EQ(1u, count);
    out->Release();

    // Direct ids need no camera; every other id does.
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(nullptr, 0x4001, out));
    out->Release();
    // Id 129 has a row under protocol 12, but without a camera there is no protocol to look under.
    // Until this call out still points at the message just released, so it must come back null.
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, CreateMessage(nullptr, 129, out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, CreateMessage1(nullptr, 129, 1, out));

    // Unsupported ids without the unsupported sequence built in.
    ZRN_MessageFactory::SetUnsupportedCreate(nullptr);
    // Id 130 falls to the ANY row of protocol 12. With the unsupported function set, the same id
    // gives a message in the table test above.
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, CreateMessage(&onvif, 130, out));
    EXPECT_EQ(nullptr, out);
}

// Stands outside the fixture, so protocol 9 has no rows until the Register call. The same request
// for id 16 fails, succeeds and fails again as the row comes and goes.
TEST(MessageFactoryRegistration, RowsOfAProtocolComeAndGo) {
    LogCapture log;
    TestCamera camera(9, false);
    ZRN_Message* out = nullptr;
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, CreateMessage(&camera, 16, out));
    const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(9, 16, 16, Make<kBoot>);
    ZRN_MessageFactory::Register(&row, 1);
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&camera, 16, out));
    out->Release();
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, CreateMessage(&camera, 17, out));  // no row for it
    // Once a protocol has a row, an id it lacks is logged by its number, and the protocol is no
    // longer called unknown.
    EXPECT_EQ(1u, log.Count(L"The Message protocol 9 has no message 17"));
    ZRN_MessageFactory::Unregister(9);
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, CreateMessage(&camera, 16, out));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageFactory::Register(nullptr, 1));
}

}  // namespace
