/*
 * Runs the Javelin codec on frames built in memory and pins the exact bytes, statuses, results and
 * log lines that come out. NewMessage prepares a message with its camera, id and arguments, from
 * which GenerateRawSendBuffer builds the bytes to send. For received bytes, WireFrame and the body
 * builders make the input, ScanReply finds a frame in a buffer, and ParseReply turns a whole frame
 * into results and a trace. The status tests add one more step: a parsed reply becomes the child
 * of its request before ValidateResponse picks the value asked for. The last tests cover the reuse
 * of released messages and which class the factory makes for an id.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>
#include "JavelinCameraHarness.h"
#include "camera/MessageIds.h"
#include "javelin/MessageJavelin.h"
#include "javelin/MessageSequenceJavelin.h"
#include "javelin/MessageSequenceJavelinAutoFocusSet.h"
#include "javelin/MessageSequenceJavelinAutoIrisSet.h"
#include "javelin/MessageSequenceJavelinCameraPassThroughSet.h"
#include "javelin/MessageSequenceJavelinCameraPowerSet.h"
#include "javelin/MessageSequenceJavelinDefaultsGet.h"
#include "javelin/MessageSequenceJavelinModelGet.h"
#include "javelin/MessageSequenceJavelinPositionListSet.h"
#include "javelin/MessageSequenceJavelinReset.h"
#include "support/LogCapture.h"

using namespace javelintest;

namespace {

using Frame = std::vector<uint8_t>;

// Messages come from Create and go back through Release, so a MessagePtr must not fall back on
// delete; the pool test relies on released objects being handed out again.
struct Released {
    void operator()(ZRN_Message* m) const {
        if (m) m->Release();
    }
};
using MessagePtr = std::unique_ptr<ZRN_MessageJavelin, Released>;

// The camera and the id are set before the arguments, and the arguments keep the order of the
// list: for 0x6802 the first is the command byte and the second the data byte. The returned
// pointer releases the message, so the camera passed in has to outlive it.
MessagePtr NewMessage(ZRN_CameraContext* camera, uint32_t id, const std::vector<uint32_t>& args = {}) {
    ZRN_Message* m = nullptr;
    ZRN_MessageJavelin::Create(id, m);
    auto* javelin = static_cast<ZRN_MessageJavelin*>(m);
    javelin->SetCamera(camera);
    javelin->SetMessageId(id);
    for (uint32_t a : args) javelin->AddArgUint(a);
    return MessagePtr(javelin);
}

// A frame of the wire format: start, length, the body, and the checksum that makes the bytes
// after the start sum to zero.
Frame WireFrame(const Frame& body, int checksumError = 0) {
    // The length byte counts the body and the checksum, but neither the start byte nor itself. A
    // body of 4 bytes gives length 5 and a frame of 7 bytes.
    Frame f = {0xFF, static_cast<uint8_t>(body.size() + 1)};
    f.insert(f.end(), body.begin(), body.end());
    unsigned sum = 0;
    // Summing starts at index 1, so the length byte is covered by the checksum and the start byte
    // is not.
    for (size_t i = 1; i < f.size(); ++i) sum += f[i];
    // For the body 80 00 01 00 the sum is 0x05 + 0x80 + 0x01 = 0x86, so the checksum is 0x7A. A
    // sum that is already a multiple of 256 gives 0x100, which the cast turns into 0. A nonzero
    // checksumError damages just this byte and leaves the length right.
    f.push_back(static_cast<uint8_t>(0x100 - sum % 256 + checksumError));
    return f;
}

// The two letters follow the response code and the version byte sits at body[7], which is byte 9
// of the finished frame. The 16 body bytes make a frame of 19.
Frame InquiryBody(char letter0, char letter1, uint8_t version) {
    Frame body(16, 0);
    body[0] = 0x82;
    body[1] = static_cast<uint8_t>(letter0);
    body[2] = static_cast<uint8_t>(letter1);
    body[7] = version;
    return body;
}

// The flags are the last body byte, byte 8 of the frame. The tests use 0x48 (iris off, focus and
// power on) and 0x10 (the reverse), so each of the three settings is seen in both states.
Frame StatusBody(uint8_t flags) { return {0x83, 0, 0, 0, 0, 0, flags}; }

// ----- Requests -----

TEST(JavelinRequest, FramesOfTheOperations) {
    LogCapture log;
    const struct {
        uint32_t id;
        // Preset arguments count from 0, while the trace counts from 1. Saving also sets the top
        // bit of the data byte: argument 2 is sent as 0x82 and traced as SavePreset=3, and
        // argument 127 is the highest one accepted.
        std::vector<uint32_t> args;
        // The address takes two bytes, high byte first: 300 is sent as 01 2C. The trace shows it
        // in decimal, so 0x1234 appears as 4660.
        int32_t device;
        Frame frame;
        std::wstring trace;
    } cases[] = {
        {129, {0}, 1, {0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}, L"<Javelin><Sys><Adr=1><GotoPreset=1>"},
        {128, {2}, 1, {0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x82, 0x6B}, L"<Javelin><Sys><Adr=1><SavePreset=3>"},
        {129, {127}, 1, {0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x7F, 0x6E}, L"<Javelin><Sys><Adr=1><GotoPreset=128>"},
        {84, {}, 1, {0xFF, 0x06, 0x07, 0x03, 0x00, 0x01, 0x00, 0xEF}, L"<Javelin><Sys><Adr=1><StatusRequest>"},
        {100, {}, 1, {0xFF, 0x06, 0x07, 0x03, 0x00, 0x01, 0x00, 0xEF}, L"<Javelin><Sys><Adr=1><StatusRequest>"},
        {173, {}, 1, {0xFF, 0x06, 0x07, 0x03, 0x00, 0x01, 0x00, 0xEF}, L"<Javelin><Sys><Adr=1><StatusRequest>"},
        {235, {1}, 1, {0xFF, 0x06, 0x07, 0x02, 0x00, 0x01, 0x01, 0xEF}, L"<Javelin><Sys><Adr=1><MaintenanceMode=On>"},
        {235, {0}, 1, {0xFF, 0x06, 0x07, 0x02, 0x00, 0x01, 0x00, 0xF0}, L"<Javelin><Sys><Adr=1><MaintenanceMode=Off>"},
        {0x6802, {0x04, 0xC1}, 0x1234, {0xFF, 0x06, 0x07, 0x04, 0x12, 0x34, 0xC1, 0xE8}, L"<Javelin><Sys><Adr=4660>"},
        {0x6802, {0x01, 0x00}, 300, {0xFF, 0x06, 0x07, 0x01, 0x01, 0x2C, 0x00, 0xC5}, L"<Javelin><Sys><Adr=300>"},
    };
    for (const auto& c : cases) {
        // The address in the frame is the camera's device id, so every row needs a camera of its
        // own.
        CodecCamera camera(c.device);
        MessagePtr m = NewMessage(&camera, c.id, c.args);
        EXPECT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer()) << c.id;
        // The three status reads 84, 100 and 173 expect identical bytes; they differ only in which
        // part of the reply is kept, which StatusReadsKeepTheValueAskedFor checks.
        EXPECT_EQ(c.frame, Bytes(*m)) << c.id;
        EXPECT_EQ(c.trace, m->LogText().str()) << c.id;
    }
}

// The refused inputs are an id the codec does not know, a maintenance state other than 0 or 1, the
// first preset past the end (128), and arguments that are missing.
TEST(JavelinRequest, RefusedOperationsPutNothingOnTheLine) {
    LogCapture log;
    CodecCamera camera;
    const struct {
        uint32_t id;
        std::vector<uint32_t> args;
        ZRN_Status status;
        const wchar_t* line;
    } cases[] = {
        {33, {}, ZRN_STATUS_NOT_IMPLEMENTED, L"Javelin Message 33 (0x21) not recognized"},
        {235, {2}, ZRN_STATUS_COM_MESSAGE_BAD, L"Javelin - Unknown maintenance mode state 2"},
        {129, {128}, ZRN_STATUS_INVALID_PARAMETER, L"Javelin - Preset 128 out of range"},
        {128, {}, ZRN_STATUS_INVALID_PARAMETER, L"ZRN_STATUS_INVALID_PARAMETER at MessageJavelin.cpp"},
        {0x6802, {1}, ZRN_STATUS_INVALID_PARAMETER, L"ZRN_STATUS_INVALID_PARAMETER at MessageJavelin.cpp"},
    };
    for (const auto& c : cases) {
        log.Clear();
        MessagePtr m = NewMessage(&camera, c.id, c.args);
        m->WriteUint8(0x55);  // a stale byte is never sent
        EXPECT_EQ(c.status, m->GenerateRawSendBuffer()) << c.id;
        // One byte was written just before, so a count of 0 shows that a refusal also empties the
        // buffer and does not merely add nothing to it.
        EXPECT_EQ(0u, m->GetByteCount()) << c.id;
        EXPECT_LE(1u, log.Count(c.line)) << c.id;
    }
    // The raw frame goes as the caller wrote it.
    MessagePtr raw = NewMessage(&camera, 0x6801);
    // 0x6801 gets no start byte, length or checksum. These three bytes would not pass as a Javelin
    // frame, and they still have to come out unchanged.
    for (uint8_t b : {0x81, 0x00, 0xFF}) raw->WriteUint8(b);
    EXPECT_EQ(ZRN_STATUS_OK, raw->GenerateRawSendBuffer());
    EXPECT_EQ((Frame{0x81, 0x00, 0xFF}), Bytes(*raw));
}

// ----- Replies -----

struct Scan {
    ZRN_Status status;
    // What remains in the buffer once the scan has removed the bytes in front of a frame or a NAK.
    Frame left;
    uint32_t length;
    // Bytes still missing from the message at the front of the buffer; 0 means it can be parsed
    // now.
    uint32_t needed;
};

// The scan edits the buffer in place and lowers the count, so it works on a copy and the caller's
// frame stays intact. The copy is not bounds-checked: received must fit in 4096 bytes.
Scan ScanReply(ZRN_MessageJavelin& request, const Frame& received) {
    uint8_t buffer[4096] = {};
    std::copy(received.begin(), received.end(), buffer);
    uint32_t count = static_cast<uint32_t>(received.size());
    Scan out{};
    // The order of the last two arguments is easy to swap, since both are uint32_t: needed comes
    // first, then length.
    out.status = request.ScanRawReadBufferForNextMessage(buffer, count, out.needed, out.length);
    out.left.assign(buffer, buffer + count);
    return out;
}

// An ACK in front of a frame is logged and dropped, while a NAK stays as a message of one byte,
// with whatever follows it left in place. Dropping stops at the first frame start, so an ACK
// behind a whole frame is not touched or logged yet.
TEST(JavelinReply, FrameFinderDropsAcksAndJunkAndKeepsANak) {
    LogCapture log;
    CodecCamera camera;
    MessagePtr request = NewMessage(&camera, 129, {0});
    const Frame poll = WireFrame({0x80, 0x00, 0x01, 0x00});
    auto with = [](Frame head, const Frame& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const struct {
        Frame received;
        Frame left;
        // The length is the length byte plus 2, so FF 05 means 7 bytes, of which 5 are missing.
        // Until a length byte has arrived the scan assumes a minimum of 5: a lone FF needs 4 more,
        // and a buffer emptied of junk needs 5.
        uint32_t length, needed;
        size_t acks, naks;
    } cases[] = {
        {with({0x00, 0x06}, poll), poll, 7, 0, 1, 0},
        {with({0x06, 0x06}, {0xFF, 0x05}), {0xFF, 0x05}, 7, 5, 2, 0},
        {with({0x15}, poll), with({0x15}, poll), 1, 0, 0, 1},
        {{0x01, 0x02, 0x15}, {0x15}, 1, 0, 0, 1},
        {{0x01, 0x02, 0x03}, {}, 5, 5, 0, 0},
        {{0xFF}, {0xFF}, 5, 4, 0, 0},
        {{0xFF, 0x00}, {0xFF, 0x00}, 2, 0, 0, 0},  // too short for a reply: the parse refuses it
        {with(poll, {0x06}), with(poll, {0x06}), 7, 0, 0, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto& c = cases[i];
        // The ACK and NAK counts are exact for each row, so lines from the row before must not
        // remain.
        log.Clear();
        const Scan s = ScanReply(*request, c.received);
        EXPECT_EQ(ZRN_STATUS_OK, s.status) << i;
        EXPECT_EQ(c.left, s.left) << i;
        EXPECT_EQ(c.length, s.length) << i;
        EXPECT_EQ(c.needed, s.needed) << i;
        EXPECT_EQ(c.acks, log.Count(L"<Javelin><ACK>")) << i;
        EXPECT_EQ(c.naks, log.Count(L"<Javelin><NAK>")) << i;
    }
    uint32_t count = 0, needed = 0, length = 0;
    // A null buffer is refused even when the count is 0.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, request->ScanRawReadBufferForNextMessage(nullptr, count, needed, length));
}

struct Parsed {
    ZRN_Status status;
    std::vector<std::wstring> results;  // numbers in decimal
    std::wstring trace;
};

Parsed ParseReply(uint32_t id, const Frame& frame) {
    // Declared before the reply, so it is destroyed after the reply has been released and the
    // message never holds a camera that is gone.
    CodecCamera camera;
    MessagePtr reply = NewMessage(&camera, id);
    reply->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    // The elements of a braced list are evaluated from left to right, so the trace is taken after
    // the parse has filled it. Moving these into the arguments of a function call would lose that
    // guarantee.
    Parsed out{reply->ParseRawReadBufferForAResponse(), {}, reply->LogText().str()};
    uint32_t count = 0;
    reply->GetResultCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        std::wstring text;
        // Text is tried first and a number only when that fails, so an empty text still counts as
        // a result. This is how the row with version byte 38 yields three results, the last of
        // them empty. A result that is neither is left out, and the comparison then fails on the
        // list's size.
        if (reply->GetResultWString(i, text) == ZRN_STATUS_OK)
            out.results.push_back(text);
        else if (reply->GetResultUint(i, value) == ZRN_STATUS_OK)
            out.results.push_back(std::to_wstring(value));
    }
    return out;
}

TEST(JavelinReply, ResultsOfTheReplies) {
    LogCapture log;
    using R = std::vector<std::wstring>;
    // For the W models the expected version is the byte less 39, its last digit being the minor
    // number: 0x3C is 60, giving 21 and 2.1.0; 255 gives 216 and 21.6.0. 38 falls below that
    // range, so the version is left empty. For the unknown model Xy the byte is shown as a
    // character instead.
    const struct {
        Frame frame;
        // COM_MESSAGE_BAD goes with a wrong start, length, checksum or response code.
        // OPERATION_FAILED goes with a frame whose checksum and length agree but whose body ends
        // before the data to be read.
        ZRN_Status status;
        R results;
        const wchar_t* trace;  // part of the trace
    } cases[] = {
        {WireFrame({0x80, 0x00, 0x01, 0x00}), ZRN_STATUS_OK, {}, L"<PollResp>"},
        {WireFrame({0x84, 0x00, 0x01, 0x00}), ZRN_STATUS_OK, {}, L"<AlarmStatusResp>"},
        {WireFrame(InquiryBody('W', 'h', 0x3C)), ZRN_STATUS_OK, {L"9", L"Wh", L"2.1.0.jav"}, L"<CvH264HD><Version=2.1.0.jav>"},
        {WireFrame(InquiryBody('W', 'e', 49)), ZRN_STATUS_OK, {L"10", L"We", L"1.0.0.jav"}, L"<CvH264Enc>"},
        {WireFrame(InquiryBody('W', 's', 91)), ZRN_STATUS_OK, {L"6", L"Ws", L"5.2.0.jav"}, L"<CvH264SD>"},
        {WireFrame(InquiryBody('W', 't', 255)), ZRN_STATUS_OK, {L"12", L"Wt", L"21.6.0.jav"}, L"<CvH264Thrm>"},
        {WireFrame(InquiryBody('X', 'y', 'A')), ZRN_STATUS_OK, {L"8", L"Xy", L"A"}, L"<Model=Xy><Version=A>"},
        {WireFrame(InquiryBody('W', 'h', 38)), ZRN_STATUS_OK, {L"9", L"Wh", L""}, L"<CvH264HD><Version=>"},
        {WireFrame(StatusBody(0x48)), ZRN_STATUS_OK, {L"0", L"1", L"1"}, L"<StatusResp><AutoIris=Off><AutoFocus=On><CamPower=On>"},
        {WireFrame(StatusBody(0x10)), ZRN_STATUS_OK, {L"1", L"0", L"0"}, L"<AutoIris=On><AutoFocus=Off><CamPower=Off>"},
        // Damaged or foreign frames.
        {WireFrame(StatusBody(0x48), 1), ZRN_STATUS_COM_MESSAGE_BAD, {}, L""},
        {WireFrame({0x80, 0x00, 0x01}), ZRN_STATUS_COM_MESSAGE_BAD, {}, L""},  // length byte 4
        {WireFrame({0x81, 0x00, 0x01, 0x00}), ZRN_STATUS_COM_MESSAGE_BAD, {}, L""},
        {{0xFE, 0x05, 0x80, 0x00, 0x01, 0x00, 0x7A}, ZRN_STATUS_COM_MESSAGE_BAD, {}, L""},
        {{0xFF, 0x06, 0x80, 0x00, 0x01, 0x00, 0x79}, ZRN_STATUS_COM_MESSAGE_BAD, {}, L""},  // one byte short
        {{0x15}, ZRN_STATUS_COM_MESSAGE_BAD, {}, L""},
        // A reply too short for its data.
        {WireFrame({0x82, 'W', 'h', 0, 0, 0, 0, 0x3C}), ZRN_STATUS_OPERATION_FAILED, {}, L""},
        {WireFrame({0x83, 0, 0, 0, 0x48}), ZRN_STATUS_OPERATION_FAILED, {}, L""},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto& c = cases[i];
        const Parsed p = ParseReply(0x6802, c.frame);
        EXPECT_EQ(c.status, p.status) << i;
        // Rows that fail are checked for their status alone; their empty results and trace are
        // only fillers.
        if (c.status != ZRN_STATUS_OK) continue;
        EXPECT_EQ(c.results, p.results) << i;
        EXPECT_NE(std::wstring::npos, p.trace.find(c.trace)) << i << " " << std::string(p.trace.begin(), p.trace.end());
    }
    // The log is not cleared between rows, so these counts cover the whole table: exactly one row
    // may cause each line. Adding another row with an unknown model or an unknown response code
    // changes them.
    EXPECT_EQ(1u, log.Count(L"Javelin - Unknown camera model Xy"));
    EXPECT_EQ(1u, log.Count(L"Javelin - Version byte 0x26 holds no version; version left cleared"));
    EXPECT_EQ(1u, log.Count(L"Javelin - Ignoring unknown response code 0x81"));
}

TEST(JavelinReply, StatusReadsKeepTheValueAskedFor) {
    LogCapture log;
    CodecCamera camera;
    const struct {
        uint32_t id;
        uint8_t flags;
        // The same flags byte gives a different value for each id: 84 reads the iris, 100 the
        // focus and 173 the power. Power off is kept as 2, although the plain parse of 0x10 in
        // ResultsOfTheReplies lists it as 0.
        uint32_t value;
    } cases[] = {
        {84, 0x48, 0},  {100, 0x48, 1}, {173, 0x48, 1},  // camera power in the camera's numbering
        {84, 0x10, 1},  {100, 0x10, 0}, {173, 0x10, 2},
    };
    for (const auto& c : cases) {
        MessagePtr request = NewMessage(&camera, c.id);
        // Held as a plain pointer because it is handed to the request with AddChild; a MessagePtr
        // would release it at the end of the scope while the request still refers to it.
        ZRN_Message* created = nullptr;
        ZRN_MessageJavelin::Create(c.id, created);
        auto* reply = static_cast<ZRN_MessageJavelin*>(created);
        reply->SetMessageId(c.id);
        const Frame f = WireFrame(StatusBody(c.flags));
        reply->SetRawBuffer(f.data(), static_cast<uint32_t>(f.size()));
        ASSERT_EQ(ZRN_STATUS_OK, reply->ParseRawReadBufferForAResponse());
        request->AddChild(reply);
        // The parsed reply holds three values; validation leaves the request with the one that
        // belongs to its id, hence the count of 1 below.
        EXPECT_EQ(ZRN_STATUS_OK, request->ValidateResponse()) << c.id;
        // 99 is no expected value, so a read that leaves the variable untouched cannot pass.
        uint32_t count = 0, value = 99;
        request->GetResultCount(count);
        EXPECT_EQ(1u, count) << c.id;
        EXPECT_EQ(ZRN_STATUS_OK, request->GetResultUint(0, value)) << c.id;
        EXPECT_EQ(c.value, value) << c.id;
    }
    // A poll reply holds no state to keep.
    MessagePtr request = NewMessage(&camera, 173);
    ZRN_Message* created = nullptr;
    ZRN_MessageJavelin::Create(173, created);
    auto* reply = static_cast<ZRN_MessageJavelin*>(created);
    const Frame f = WireFrame({0x80, 0x00, 0x01, 0x00});
    reply->SetRawBuffer(f.data(), static_cast<uint32_t>(f.size()));
    // The poll reply itself parses without error, so the failure expected below comes from the
    // validation and not from a damaged frame.
    ASSERT_EQ(ZRN_STATUS_OK, reply->ParseRawReadBufferForAResponse());
    request->AddChild(reply);
    // The camera answered without the state asked for: its answer cannot be used.
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, request->ValidateResponse());
}

// ----- Request side -----

TEST(JavelinRequestSide, HeaderChecksOfReceivedRequests) {
    LogCapture log;
    JavelinCamera camera;  // the device's own id: the default multidrop id, 1
    const struct {
        Frame frame;
        // The refusals fall into three groups: BAD for a wrong checksum or command type, FILTERED
        // for a sound frame with another device's address, and OPERATION_FAILED for a wrong start,
        // length or size. The address 01 01 is 257 and shares its low byte with this device, so
        // the row fails if only one address byte is compared.
        ZRN_Status status;
        const wchar_t* line;
    } cases[] = {
        {WireFrame({0x07, 0x05, 0x00, 0x01, 0x00}), ZRN_STATUS_OK, L""},
        {WireFrame({0x07, 0x05, 0x00, 0x01, 0x00}, 3), ZRN_STATUS_COM_MESSAGE_BAD, L"does not sum to zero"},
        {WireFrame({0x07, 0x05, 0x00, 0x02, 0x00}), ZRN_STATUS_COM_MESSAGE_FILTERED,
         L"Javelin: Ignoring non-broadcast message meant for device with ID 2"},
        {WireFrame({0x07, 0x05, 0x01, 0x01, 0x00}), ZRN_STATUS_COM_MESSAGE_FILTERED,
         L"Javelin: Ignoring non-broadcast message meant for device with ID 257"},
        {WireFrame({0x08, 0x05, 0x00, 0x01, 0x00}), ZRN_STATUS_COM_MESSAGE_BAD, L"Javelin - Unknown command type 0x08"},
        {{0x00, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}, ZRN_STATUS_OPERATION_FAILED,
         L"Javelin - Message does not start with frame character 0x00"},
        {{0xFF, 0x07, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}, ZRN_STATUS_OPERATION_FAILED, L"does not match"},
        {WireFrame({0x07, 0x05, 0x00}), ZRN_STATUS_OPERATION_FAILED, L"is too short for a command"},
        {{0x81, 0x00, 0xFF}, ZRN_STATUS_OPERATION_FAILED, L"does not start with frame character 0x81"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto& c = cases[i];
        log.Clear();
        MessagePtr m = NewMessage(&camera, 0x6801);
        m->SetRawBuffer(c.frame.data(), static_cast<uint32_t>(c.frame.size()));
        EXPECT_EQ(c.status, m->ParseRawReadBufferForARequest()) << i;
        // An empty line means that the row makes no demand on the log.
        if (*c.line) {
            EXPECT_EQ(1u, log.Count(c.line)) << i;
        }
        if (c.status != ZRN_STATUS_OK) continue;
        // Index 3 is the command byte, behind the start, the length and the command type 0x07.
        // Whoever reads on after the header check begins there, even though the address behind it
        // has already been checked.
        EXPECT_EQ(3u, m->GetReadIndex());
        EXPECT_EQ(L"<Javelin><Len=6><Addr=1>", m->LogText().str());
        // The answer's address carries the id from the request, so a reply would go out under the
        // same number.
        EXPECT_EQ(1, m->GetResponseAddress().GetDeviceId());
    }
}

// As with replies, bytes in front of a start byte are removed and a second frame behind a whole
// one is left for the next call.
TEST(JavelinRequestSide, FrameLengthsOfReceivedBytes) {
    LogCapture log;
    JavelinCamera camera;
    MessagePtr m = NewMessage(&camera, 0x6801);
    const struct {
        Frame received;
        Frame left;
        // The length byte is used only once 5 bytes are held. FF 06 07 still reports the minimum
        // of 5 with 2 missing; with 5 bytes held, the 06 gives 8 with 3 missing. The reply scan
        // differs here, using the length byte as soon as it has arrived.
        uint32_t length, needed;
    } cases[] = {
        {{0x00, 0x01, 0xFF, 0x06, 0x07}, {0xFF, 0x06, 0x07}, 5, 2},
        {{0xFF, 0x06, 0x07, 0x05, 0x00}, {0xFF, 0x06, 0x07, 0x05, 0x00}, 8, 3},
        {{0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED, 0xFF}, {0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED, 0xFF}, 8, 0},
        {{0x81, 0x00, 0xFF}, {0xFF}, 5, 4},  // no pass-through: the block camera's frame is junk
        {{0x12, 0x34}, {}, 5, 5},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto& c = cases[i];
        uint8_t buffer[4096] = {};
        std::copy(c.received.begin(), c.received.end(), buffer);
        uint32_t count = static_cast<uint32_t>(c.received.size()), needed = 0, length = 0;
        EXPECT_EQ(ZRN_STATUS_OK, m->CalculateMinBytesToReadForNextMessage(buffer, count, needed, length)) << i;
        // The count has been changed by the call, so this compares only the bytes that were kept.
        EXPECT_EQ(c.left, Frame(buffer, buffer + count)) << i;
        EXPECT_EQ(c.length, length) << i;
        EXPECT_EQ(c.needed, needed) << i;
    }
    // No device side: a received request is not answered.
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, m->ProcessRequest());
}

// ----- Pool and factory -----

TEST(JavelinCodec, PoolHandsBackResetObjects) {
    LogCapture log;
    CodecCamera camera;
    ZRN_Message* first = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageJavelin::Create(129, first));
    first->SetCamera(&camera);
    first->SetMessageId(129);
    first->AddArgUint(3);
    // Building the frame fills the send buffer and the trace, so the object goes back with more
    // than its arguments to be cleared.
    ASSERT_EQ(ZRN_STATUS_OK, static_cast<ZRN_MessageJavelin*>(first)->GenerateRawSendBuffer());
    first->Release();
    ZRN_Message* second = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageJavelin::Create(129, second));
    // This needs the most recently released object to be handed out first, since earlier tests may
    // have left others in the pool. After the release, first is only compared and not used.
    EXPECT_EQ(first, second);
    // Starts at a value other than 0, so the check below cannot pass unless GetArgCount writes it.
    uint32_t args = 9;
    second->GetArgCount(args);
    EXPECT_EQ(0u, args);
    EXPECT_EQ(L"<Javelin>", second->LogText().str());
    second->Release();
}

TEST(JavelinFactory, RowsOfProtocol14) {
    LogCapture log;
    // Both registrations have to come before the first CreateMessage, which finds the class for an
    // id through these rows.
    ZRN_MessageJavelin::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    JavelinCamera camera;
    // The camera is captured by reference, so the later change of protocol is seen by the same
    // lambda.
    auto made = [&](uint32_t id) -> std::string {
        ZRN_Message* m = nullptr;
        if (CreateMessage(&camera, id, m) != ZRN_STATUS_OK) return "failed";
        // Dereferencing gives the class of the object actually made and not the base class. The
        // name has to be copied before Release, after which the object may be reused.
        const std::string name = typeid(*m).name();
        m->Release();
        return name;
    };
    const std::string codec = typeid(ZRN_MessageJavelin).name();
    // The ids fall into three groups: operations made of several steps get a sequence class of
    // their own, single exchanges get the codec, and the remaining four fall to the unsupported
    // sequence.
    const struct {
        uint32_t id;
        std::string type;
    } rows[] = {
        {16, typeid(ZRN_MessageSequenceJavelinModelGet).name()},
        {17, typeid(ZRN_MessageSequenceJavelinDefaultsGet).name()},
        {83, typeid(ZRN_MessageSequenceJavelinAutoIrisSet).name()},
        {99, typeid(ZRN_MessageSequenceJavelinAutoFocusSet).name()},
        {112, typeid(ZRN_MessageSequenceJavelinPositionListSet).name()},
        {172, typeid(ZRN_MessageSequenceJavelinCameraPowerSet).name()},
        {210, typeid(ZRN_MessageSequenceJavelinReset).name()},
        {249, typeid(ZRN_MessageSequenceJavelinCameraPassThroughSet).name()},
        {84, codec},   {100, codec}, {128, codec}, {129, codec},
        {173, codec},  {235, codec}, {0x6801, codec}, {0x6802, codec},
        {18, typeid(ZRN_MessageSequenceUnsupported).name()},
        {32, typeid(ZRN_MessageSequenceUnsupported).name()},
        {130, typeid(ZRN_MessageSequenceUnsupported).name()},
        {0x4004, typeid(ZRN_MessageSequenceUnsupported).name()},
    };
    for (const auto& r : rows) EXPECT_EQ(r.type, made(r.id)) << r.id;
    // The raw frame reaches the codec whatever the link's protocol.
    camera.SetProtocol(13);
    // Under another protocol only 0x6801 is tried; it has to give the codec as before.
    EXPECT_EQ(codec, made(0x6801));

    // The sequence factory alone: its eight ids, 200 for any other.
    for (uint32_t id : {18u, 84u, 129u, 0u, 250u}) {
        // 84 and 129 are valid for the codec but not here, so the sequence factory refuses them
        // just like the unknown ids and leaves the pointer null.
        ZRN_Message* m = nullptr;
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageSequenceJavelin::Create(id, m)) << id;
        EXPECT_EQ(nullptr, m);
    }
}

}  // namespace
