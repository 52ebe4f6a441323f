// The ONVIF codec on its own: the requests it writes and the answers it reads, with answers
// written by hand from the PTZ service definitions.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "http/SoapHeaderExtensionOasisSecurity.h"
#include "onvif/RecordEngine.h"
#include "onvif/RecordToken.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifcam/MessageSequenceOnvifPositionListSet.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "support/LogCapture.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlElement.h"

namespace {

// A camera with fixed ranges, so that the tests can expect exact positions. Pan and tilt run from
// 0 to 35999 and zoom reaches 3500. Changing a limit here moves the expected values of the
// position and piecewise tests below, such as 18000 for a pan of 0.
class OnvifCamera : public ZRN_Camera {
public:
    OnvifCamera() : ZRN_Camera(6, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF) {
        auto* parameters = new ZRN_CameraParametersCorvane;
        parameters->m_panMin = 0;
        parameters->m_panMax = 35999;
        parameters->m_tiltMin = 0;
        parameters->m_tiltMax = 35999;
        parameters->m_zoomTeleMagnification = 3500;
        parameters->m_maxDigitalZoom.m_readValue = 100;
        SetCameraParameters(parameters);
        GetCommParams()->SetPtzServiceUrl(L"http://127.0.0.1:8080/onvif/ptz");
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// Gives a message back through Release instead of deleting it, because messages are reused: a
// released object can come back from the next Create, which the pool tests below rely on.
struct Released {
    void operator()(ZRN_Message* m) const {
        if (m) m->Release();
    }
};
using MessagePtr = std::unique_ptr<ZRN_MessageOnvif, Released>;

// Builds a request or an empty answer for an id. The arguments are added in the order given; for
// the preset ids the one argument is the preset's index, counted from zero. The camera may be null
// when the test needs nothing from it, as in the dump test. The id is set even after Create took
// it, and nothing is generated yet, so the caller can still fill a raw body or set a URL.
MessagePtr NewMessage(ZRN_Camera* camera, uint32_t id, const std::vector<uint32_t>& args = {}) {
    ZRN_Message* m = nullptr;
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_MessageOnvif::Create(id, m));
    auto* onvif = static_cast<ZRN_MessageOnvif*>(m);
    onvif->SetCamera(camera);
    onvif->SetMessageId(id);
    for (uint32_t a : args) onvif->AddArgUint(a);
    return MessagePtr(onvif);
}

// Collects a whole request. Each GenerateRawSendBuffer call puts the next part into the raw
// buffer, overwriting what the caller saw before, so the bytes are copied out before the next
// turn. IsComplete is asked only after a part was made, since a request has at least one.
std::string Sent(ZRN_MessageOnvif& m) {
    std::string bytes;
    do {
        EXPECT_EQ(ZRN_STATUS_OK, m.GenerateRawSendBuffer());
        bytes.append(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetByteCount());
    } while (!m.IsComplete());
    return bytes;
}

// Builds an HTTP answer whose Content-Length is the true byte count of the body, so the reader can
// tell where it ends. An empty body leaves out Content-Type and states a length of 0, as in the
// 403 case.
std::string HttpAnswer(int code, const std::string& reason, const std::string& body,
                       const std::string& type = "application/soap+xml; charset=utf-8") {
    std::string head = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\n";
    if (!body.empty()) head += "Content-Type: " + type + "\r\n";
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Wraps a body in a SOAP 1.2 envelope and declares the prefixes env, tptz and tt on its root. The
// fragments in the tests use these prefixes without declaring them, so renaming one here breaks
// every answer that uses it.
std::string Envelope(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
           "<env:Body>" +
           body + "</env:Body></env:Envelope>";
}

// Builds a GetStatus answer. The position is the content of the Position element and may lack an
// axis or hold bad numbers; the move status is a whole MoveStatus element, or empty for a camera
// that does not report one.
std::string Status(const std::string& position, const std::string& moveStatus) {
    return Envelope("<tptz:GetStatusResponse><tptz:PTZStatus><tt:Position>" + position + "</tt:Position>" +
                    moveStatus + "<tt:UtcTime>2026-01-01T00:00:00Z</tt:UtcTime></tptz:PTZStatus>"
                    "</tptz:GetStatusResponse>");
}

// Parses an answer for the id in one piece; the status of the parse.
ZRN_Status Answer(ZRN_Camera* camera, uint32_t id, const std::string& bytes, MessagePtr* keep = nullptr) {
    // The answer is a message object of its own, separate from the request; a test that pairs the
    // two adds it to the request as a child. The parse status is taken first, then the message is
    // either handed to the caller, also after a failed parse, or released on return.
    MessagePtr answer = NewMessage(camera, id);
    answer->SetRawBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    const ZRN_Status st = answer->ParseRawReadBufferForAResponse();
    if (keep) *keep = std::move(answer);
    return st;
}

// Save and recall differ only in the operation they name, so both run through the same checks of
// the HTTP head. The camera has no credentials here, hence no Security header may appear.
TEST(MessageOnvif, PresetRequestsCarryTheTokenOverSoapHttp) {
    OnvifCamera camera;
    for (uint32_t id : {ZRN_MESSID_PRESET_SAVE, ZRN_MESSID_PRESET_GOTO}) {
        MessagePtr m = NewMessage(&camera, id, {5});
        const std::string sent = Sent(*m);
        EXPECT_EQ(0u, sent.find("POST /onvif/ptz HTTP/1.1\r\n")) << sent;
        EXPECT_NE(std::string::npos, sent.find("\r\nHost: 127.0.0.1:8080\r\n")) << sent;
        EXPECT_NE(std::string::npos, sent.find("\r\nContent-Type: application/soap+xml; charset=utf-8\r\n")) << sent;
        // The blank line that ends the head is four bytes long. What follows it is the body, so
        // the size of the whole minus this offset is the number that Content-Length must state.
        const size_t bodyAt = sent.find("\r\n\r\n") + 4;
        EXPECT_NE(std::string::npos,
                  sent.find("\r\nContent-Length: " + std::to_string(sent.size() - bodyAt) + "\r\n"))
            << sent;
        EXPECT_NE(std::string::npos, sent.find(id == ZRN_MESSID_PRESET_SAVE ? "SetPreset" : "GotoPreset"));
        // A name the camera never read is not sent over the camera's own; GotoPreset has none.
        EXPECT_EQ(std::string::npos, sent.find("PresetName")) << sent;
        EXPECT_EQ(std::string::npos, sent.find("Security")) << sent;
    }
}

// Which token goes out depends on whether the camera's presets were read. If they were, a recall
// uses the camera's token and fails without one, while a save without one leaves PresetToken out
// so that the camera makes a new preset. If they were not, the recall falls back to a name built
// from the index: 5 gives "Preset_5".
TEST(MessageOnvif, PresetsAreNamedByTheCamerasOwnTokensAndTheProfile) {
    LogCapture log;
    const struct {
        const char* name;
        uint32_t id;
        bool presetsKnown;
        const wchar_t* token;      // the camera's token of preset 5, "" for none
        const char* sentToken;     // the PresetToken element sent; "" when none is sent
        ZRN_Status generated;
    } cases[] = {
        {"a new preset is made by the camera", ZRN_MESSID_PRESET_SAVE, true, L"", "", ZRN_STATUS_OK},
        {"a preset of the camera is saved again", ZRN_MESSID_PRESET_SAVE, true, L"20", "20", ZRN_STATUS_OK},
        {"a recall names the camera's token", ZRN_MESSID_PRESET_GOTO, true, L"20", "20", ZRN_STATUS_OK},
        {"presets not read: the client's token", ZRN_MESSID_PRESET_GOTO, false, L"", "Preset_5", ZRN_STATUS_OK},
        {"no such preset on the camera", ZRN_MESSID_PRESET_GOTO, true, L"", "", ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifCamera camera;
        ZRN_CameraCommParams& comm = *camera.GetCommParams();
        comm.SetOnvifProfileToken(L"main");
        // The clear has to come before the token is set, or it would drop it again. Its argument
        // says whether the camera's list counts as read, which is what separates "no such preset"
        // from "not known yet".
        comm.ClearOnvifPresetTokens(c.presetsKnown);
        comm.SetOnvifPresetToken(5, c.token);
        MessagePtr m = NewMessage(&camera, c.id, {5});
        // The refusal happens while the request is generated, so there are no bytes to look at and
        // the rest of the checks is skipped. The log counts presets from one: index 5 is reported
        // as preset 6.
        if (c.generated != ZRN_STATUS_OK) {
            EXPECT_EQ(c.generated, m->GenerateRawSendBuffer());
            EXPECT_EQ(1u, log.Count(L"the camera has no preset 6"));
            continue;
        }
        const std::string sent = Sent(*m);
        EXPECT_NE(std::string::npos, sent.find("ProfileToken>main</")) << sent;
        if (*c.sentToken)
            EXPECT_NE(std::string::npos, sent.find("PresetToken>" + std::string(c.sentToken) + "</")) << sent;
        else
            EXPECT_EQ(std::string::npos, sent.find("PresetToken")) << sent;
        EXPECT_EQ(std::string::npos, sent.find("PresetName")) << sent;
    }

    // A position query names the profile too; a request whose creator named one keeps it.
    OnvifCamera camera;
    camera.GetCommParams()->SetOnvifProfileToken(L"main");
    MessagePtr status = NewMessage(&camera, ZRN_MESSID_PAN_GET);
    EXPECT_NE(std::string::npos, Sent(*status).find("ProfileToken>main</"));
    // A raw PTZ message starts with no operation chosen; the test creates one and fills its
    // fields. The camera's "main" is only a default for a profile that is still unset, so "other"
    // must survive generation.
    MessagePtr raw = NewMessage(&camera, ZRN_MESSID_ONVIF_PTZ);
    ASSERT_EQ(ZRN_STATUS_OK, raw->GetSoapBodyOnvifPTZMsg()->CreateGetPresets());
    raw->GetSoapBodyOnvifPTZMsg()->Get<ZRN_OnvifPTZMsgGetPresets>()->m_ProfileToken = L"other";
    EXPECT_NE(std::string::npos, Sent(*raw).find("ProfileToken>other</"));
}

TEST(MessageOnvif, TheSavedPresetsTokenIsKeptFromTheAnswer) {
    OnvifCamera camera;
    MessagePtr save = NewMessage(&camera, ZRN_MESSID_PRESET_SAVE, {7});
    MessagePtr answer;
    const std::string token(100, '7');
    ASSERT_EQ(ZRN_STATUS_OK,
              Answer(&camera, ZRN_MESSID_PRESET_SAVE,
                     HttpAnswer(200, "OK", Envelope("<tptz:SetPresetResponse><tptz:PresetToken>" + token +
                                                    "</tptz:PresetToken></tptz:SetPresetResponse>")),
                     &answer));
    // The capture starts after the answer was parsed, so the one line counted below comes from
    // ValidateResponse, where the token is cut and stored.
    LogCapture log;
    // The answer becomes a child of the request, and release() ends the smart pointer's hold so
    // that the message is not released twice. ValidateResponse then takes the token from the child
    // and files it under the request's own argument, preset 7.
    save->AddChild(answer.release());
    EXPECT_EQ(ZRN_STATUS_OK, save->ValidateResponse());
    std::wstring kept;
    ASSERT_TRUE(camera.GetCommParams()->GetOnvifPresetToken(7, kept));
    EXPECT_EQ(std::wstring(ZRN_MessageOnvif::MAX_TOKEN_LENGTH, L'7'), kept);  // cut to a token's length
    EXPECT_EQ(1u, log.Count(L"The device's preset token of 100 characters is cut to 64"));
}

// An answer is the request's only when its element is the request's own response: another
// request's answer (a status answer that came late on the connection) fails the request, so that a
// recall or a move is never told done on it.
TEST(MessageOnvif, AnAnswerOfAnotherRequestIsNoneOfThisOne) {
    OnvifCamera camera;
    const std::string status = Status("<tt:PanTilt x=\"0\" y=\"0\"/>", "");
    const std::string recalled = Envelope("<tptz:GotoPresetResponse/>");
    const struct {
        const char* what;
        uint32_t id;
        int32_t kind;  // of a raw PTZ request; -1 for the generic id's own request
        std::string answer;
        ZRN_Status paired;
    } cases[] = {
        {"recall, its answer", ZRN_MESSID_PRESET_GOTO, -1, recalled, ZRN_STATUS_OK},
        {"recall, a status answer", ZRN_MESSID_PRESET_GOTO, -1, status, ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE},
        {"continuous move, its answer", ZRN_MESSID_ONVIF_PTZ, ZRN_SoapBodyOnvifPTZMsg::Token::kContinuousMove,
         Envelope("<tptz:ContinuousMoveResponse/>"), ZRN_STATUS_OK},
        {"continuous move, a status answer", ZRN_MESSID_ONVIF_PTZ, ZRN_SoapBodyOnvifPTZMsg::Token::kContinuousMove,
         status, ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE},
        {"stop, a recall's answer", ZRN_MESSID_ONVIF_PTZ, ZRN_SoapBodyOnvifPTZMsg::Token::kStop, recalled,
         ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE},
        {"stop, its answer", ZRN_MESSID_ONVIF_PTZ, ZRN_SoapBodyOnvifPTZMsg::Token::kStop, Envelope("<tptz:StopResponse/>"),
         ZRN_STATUS_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A generic recall gets the argument 19 and builds its own body from it. A raw request
        // gets no argument; its operation is created from the row's kind just below.
        MessagePtr request = NewMessage(&camera, c.id, c.kind < 0 ? std::vector<uint32_t>{19} : std::vector<uint32_t>{});
        if (c.kind >= 0) {
            ZRN_SoapBodyOnvifPTZMsg* body = request->GetSoapBodyOnvifPTZMsg();
            ASSERT_NE(nullptr, body);
            ASSERT_EQ(ZRN_STATUS_OK, body->Create(c.kind));
            // The field is looked up by its name because the operation changes from row to row.
            // Null means that the current operation has no such text field, and then there is
            // nothing to fill in.
            std::wstring* profile = body->FindCurrentText(L"m_ProfileToken");
            if (profile) *profile = L"main";
        }
        Sent(*request);
        MessagePtr answer;
        // Parsing succeeds in every row, also for another request's answer: the bytes are well
        // formed. The mismatch can only show once the answer is paired with its request.
        ASSERT_EQ(ZRN_STATUS_OK, Answer(&camera, c.id, HttpAnswer(200, "OK", c.answer), &answer));
        LogCapture log;
        request->AddChild(answer.release());
        // The verdict is read from the request's own status afterwards, not from the return value,
        // because that status is what the row expects. A mismatch also writes exactly one log
        // line, a match none.
        request->ValidateResponse();
        EXPECT_EQ(c.paired, request->GetStatus());
        EXPECT_EQ(c.paired == ZRN_STATUS_OK ? 0u : 1u, log.Count(L"that is not its answer"));
    }
}

// Positions map linearly from -1..1 for pan and tilt and from 0..1 for zoom. A zoom of 0.5 is 100
// + 0.5 * 3400 = 1800, and a pan of 0 is 17999.5, read as 18000. Values outside the range are held
// at its ends, so 1.5 gives 35999, but text that is not a finite number makes the whole answer
// bad.
TEST(MessageOnvif, PositionAnswersMapOntoTheCameraRanges) {
    OnvifCamera camera;
    // Only pan and tilt stand still here, while zoom is moving. The pan rows that use it therefore
    // also show that a moving zoom does not hold back a pan reading; the next constant is the
    // reverse.
    const std::string idle = "<tt:MoveStatus><tt:PanTilt>IDLE</tt:PanTilt><tt:Zoom>MOVING</tt:Zoom></tt:MoveStatus>";
    const std::string panMoving =
        "<tt:MoveStatus><tt:PanTilt>MOVING</tt:PanTilt><tt:Zoom>IDLE</tt:Zoom></tt:MoveStatus>";
    const std::string zoom = "<tt:Zoom x=\"0.5\"/>";
    const struct {
        uint32_t id;
        std::string position;
        std::string moveStatus;
        ZRN_Status parse;
        uint32_t value;
        ZRN_Status resultStatus;
    } cases[] = {
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"0\" y=\"0\"/>" + zoom, idle, ZRN_STATUS_OK, 18000, ZRN_STATUS_OK},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"-1\" y=\"0\"/>" + zoom, idle, ZRN_STATUS_OK, 0, ZRN_STATUS_OK},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"1\" y=\"0\"/>" + zoom, idle, ZRN_STATUS_OK, 35999, ZRN_STATUS_OK},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"1.5\" y=\"0\"/>" + zoom, idle, ZRN_STATUS_OK, 35999, ZRN_STATUS_OK},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"-1.5\" y=\"0\"/>" + zoom, idle, ZRN_STATUS_OK, 0, ZRN_STATUS_OK},
        {ZRN_MESSID_ZOOM_GET, "<tt:PanTilt x=\"0\" y=\"0\"/>" + zoom, panMoving, ZRN_STATUS_OK, 1800, ZRN_STATUS_OK},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"0\" y=\"0\"/>" + zoom, panMoving, ZRN_STATUS_OK, 18000,
         ZRN_STATUS_COM_READ_STATUS_NOT_READ},
        {ZRN_MESSID_TILT_GET, "<tt:PanTilt x=\"0\" y=\"1\"/>" + zoom, panMoving, ZRN_STATUS_OK, 35999,
         ZRN_STATUS_COM_READ_STATUS_NOT_READ},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"0\" y=\"0\"/>", "", ZRN_STATUS_OK, 18000, ZRN_STATUS_OK},
        // A PanTilt without both of its numbers is no position of either axis.
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt y=\"0\"/>" + zoom, idle, ZRN_STATUS_COM_MESSAGE_BAD, 0, ZRN_STATUS_OK},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"0\"/>" + zoom, idle, ZRN_STATUS_COM_MESSAGE_BAD, 0, ZRN_STATUS_OK},
        {ZRN_MESSID_TILT_GET, "<tt:PanTilt x=\"abc\" y=\"0\"/>" + zoom, idle, ZRN_STATUS_COM_MESSAGE_BAD, 0,
         ZRN_STATUS_OK},
        {ZRN_MESSID_TILT_GET, "<tt:PanTilt x=\"0\" y=\"\"/>" + zoom, idle, ZRN_STATUS_COM_MESSAGE_BAD, 0,
         ZRN_STATUS_OK},
        {ZRN_MESSID_ZOOM_GET, "<tt:PanTilt x=\"0\" y=\"0\"/><tt:Zoom x=\"0.5z\"/>", idle, ZRN_STATUS_COM_MESSAGE_BAD, 0,
         ZRN_STATUS_OK},
        {ZRN_MESSID_ZOOM_GET, "<tt:PanTilt x=\"0\" y=\"0\"/>", "", ZRN_STATUS_COM_MESSAGE_BAD, 0, ZRN_STATUS_OK},
        {ZRN_MESSID_PAN_GET, "<tt:PanTilt x=\"NaN\" y=\"0\"/>" + zoom, idle, ZRN_STATUS_COM_MESSAGE_BAD, 0, ZRN_STATUS_OK},
        {ZRN_MESSID_ZOOM_GET, "<tt:PanTilt x=\"0\" y=\"0\"/><tt:Zoom x=\"INF\"/>", idle, ZRN_STATUS_COM_MESSAGE_BAD, 0,
         ZRN_STATUS_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position + c.moveStatus);
        MessagePtr answer;
        ASSERT_EQ(c.parse, Answer(&camera, c.id, HttpAnswer(200, "OK", Status(c.position, c.moveStatus)), &answer));
        // A refused answer has no result to fetch, so the value and result status in those rows
        // are only placeholders.
        if (c.parse != ZRN_STATUS_OK) continue;
        uint32_t value = 0;
        ZRN_Status status = ZRN_STATUS_OK;
        ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultUint(0, value));
        // Value and status are separate results. While the axis moves, the position is still
        // delivered, but its status says "not read", so that the caller knows it is not final and
        // asks again. An answer without MoveStatus counts as standing still.
        ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultStatus(0, status));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.resultStatus, status);
    }
}

// Every position of the cameras' ranges goes out as the number that a move writes (six decimals)
// and reads back from a status as the same position.
TEST(MessageOnvif, EveryPositionReadsBackAsWritten) {
    // A token table with a single element name; the row with the null name and -1 ends it. It
    // exists only so that a real record writes the attribute text in the same format as a request.
    static const TokenTableEntry kVector[] = {{L"PanTilt", 0, nullptr}, {nullptr, -1, nullptr}};
    const struct {
        const char* name;
        int32_t min;
        int32_t max;
        float low;
        float high;
    } ranges[] = {{"pan and tilt", 0, 35999, -1.0f, 1.0f}, {"zoom", 100, 3500, 0.0f, 1.0f},
                  {"zoom 20x", 100, 2000, 0.0f, 1.0f}, {"zoom 30x", 100, 3000, 0.0f, 1.0f}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.name);
        int32_t drifted = 0;
        for (int32_t value = r.min; value <= r.max; ++value) {
            // The trip is position, unit float, text, float, position. Six decimals are enough
            // because one pan step is 2 / 35999, about 0.000056, while rounding the text shifts
            // the number by at most 0.0000005, far below half a step. Zoom steps are coarser
            // still: 1 / 3400 is about 0.00029.
            const float sent =
                ZRN_MessageSequenceOnvifPositionListSet::MapRangeToUnit(value, r.min, r.max, r.low, r.high);
            ZRN_RecordToken written(kVector);
            ASSERT_EQ(ZRN_STATUS_OK, written.SetIdentifier(0).SetAttributeFloat(L"x", nullptr, sent));
            const std::wstring* text = written.GetElement().FindAttribute(L"x", nullptr);
            ASSERT_NE(nullptr, text);
            float received = 0.0f;
            ASSERT_TRUE(ZRN_RecordEngine::ParseFloat(*text, received)) << value;
            const int32_t read = MapFloatRange(received, r.low, r.high, r.min, r.max);
            // The counter goes up for each drifted position, but only the first five are printed,
            // so a broken mapping does not flood the output with thousands of failures. The check
            // after the loop still fails on the full count.
            if (read != value && drifted++ < 5) ADD_FAILURE() << value << " reads back as " << read;
        }
        EXPECT_EQ(0, drifted);
    }
}

// The 401 and 404 answers carry HTML, which is no SOAP; judging the body first would report a bad
// message instead of the refusal. A 500 is different: its body holds a SOAP Fault, which decides
// the status. A 200 without a body is an error too, since an answer was due.
TEST(MessageOnvif, HttpStatusDecidesBeforeTheBody) {
    LogCapture log;
    OnvifCamera camera;
    const std::string fault = Envelope(
        "<env:Fault><env:Code><env:Value>env:Receiver</env:Value></env:Code>"
        "<env:Reason><env:Text xml:lang=\"en\">no such preset</env:Text></env:Reason></env:Fault>");
    const struct {
        std::string bytes;
        ZRN_Status expected;
    } cases[] = {
        {HttpAnswer(200, "OK", Envelope("<tptz:SetPresetResponse><tptz:PresetToken>Preset_5</tptz:PresetToken>"
                                        "</tptz:SetPresetResponse>")),
         ZRN_STATUS_OK},
        {HttpAnswer(401, "Unauthorized", "<html>login</html>", "text/html"), ZRN_STATUS_AUTHENTICATION_FAILED},
        {HttpAnswer(403, "Forbidden", ""), ZRN_STATUS_ACCESS_DENIED},
        {HttpAnswer(404, "Not Found", "<html>gone</html>", "text/html"), ZRN_STATUS_COM_CAMERA_RETURNED_ERROR},
        {HttpAnswer(500, "Internal Server Error", fault), ZRN_STATUS_SOAP_INVALID_METHOD},
        {HttpAnswer(200, "OK", ""), ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.expected, Answer(&camera, ZRN_MESSID_PRESET_SAVE, c.bytes));
    }
}

TEST(MessageOnvif, UnknownIdFailsWithItsLogLine) {
    LogCapture log;
    OnvifCamera camera;
    // Creating a message with an unknown id works; only generating it fails. The log line gives
    // the id in both notations: 72 is 4 * 16 + 8, hence 0x0048.
    MessagePtr m = NewMessage(&camera, 72);
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, m->GenerateRawSendBuffer());
    EXPECT_EQ(1, log.Count(L"does not recognize ZRN_MESSID_0x0048  72"));
}

TEST(MessageOnvif, AnswerInPiecesCompletes) {
    OnvifCamera camera;
    const std::string bytes =
        HttpAnswer(200, "OK", Status("<tt:PanTilt x=\"1\" y=\"0\"/><tt:Zoom x=\"0\"/>", ""));
    MessagePtr answer = NewMessage(&camera, ZRN_MESSID_PAN_GET);
    // Cuts of 100 bytes fall wherever they happen to, in the HTTP head or inside a tag. Each call
    // must return OK although the answer is unfinished, and the message must keep what it has not
    // used yet, since the piece's string is gone after each turn.
    for (size_t at = 0; at < bytes.size(); at += 100) {
        const std::string piece = bytes.substr(at, 100);
        answer->SetRawBuffer(reinterpret_cast<const uint8_t*>(piece.data()), static_cast<uint32_t>(piece.size()));
        ASSERT_EQ(ZRN_STATUS_OK, answer->ParseRawReadBufferForAResponse());
    }
    ASSERT_TRUE(answer->IsComplete());
    uint32_t value = 0;
    ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultUint(0, value));
    EXPECT_EQ(35999u, value);
}

}  // namespace

namespace {

// Eleven objects are taken before any is returned. As the pool holds at most ten, this empties it
// of whatever earlier tests left there, so the count of returns starts from zero. Raw pointers are
// used because the test returns the objects itself, without the releasing deleter.
TEST(MessageOnvif, PoolRefusesAnEleventhIdleObject) {
    std::vector<ZRN_Message*> messages;
    for (int i = 0; i < 11; ++i) {
        ZRN_Message* m = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageOnvif::Create(ZRN_MESSID_ONVIF_DEVICE, m));
        messages.push_back(m);
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ZRN_STATUS_OK, static_cast<ZRN_MessageOnvif*>(messages[i])->ReturnToPool());
    auto* last = static_cast<ZRN_MessageOnvif*>(messages[10]);
    EXPECT_EQ(ZRN_STATUS_NO_MORE_ITEMS, last->ReturnToPool());
    // A refused return leaves the object with the caller, who has to delete it. The other ten
    // belong to the pool now and must not be touched.
    delete last;
    // A reused object comes back without body.
    ZRN_Message* m = nullptr;
    // The pool now holds objects that were device messages. Asking for a position message shows
    // that the body of the former use is gone and that no body exists before the request is
    // generated.
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageOnvif::Create(ZRN_MESSID_PAN_GET, m));
    EXPECT_EQ(ZRN_MessageOnvif::ZRN_BODY_NONE, static_cast<ZRN_MessageOnvif*>(m)->GetBodyType());
    m->Release();
}

}  // namespace

namespace {

// The message id chooses both the body type and the service address. Accessors for another body
// type return null, as the media message shows for the device body, so a caller can't fill the
// wrong one.
TEST(MessageOnvif, RawServiceMessagesGoToTheirServiceAddress) {
    LogCapture log;
    OnvifCamera camera;
    camera.GetCommParams()->SetDeviceServiceUrl(L"http://127.0.0.1:8080/onvif/device_service");
    MessagePtr device = NewMessage(&camera, ZRN_MESSID_ONVIF_DEVICE);
    ASSERT_NE(nullptr, device->GetSoapBodyOnvifDeviceMsg());
    ASSERT_EQ(ZRN_STATUS_OK, device->GetSoapBodyOnvifDeviceMsg()->CreateGetDeviceInformation());
    std::string sent = Sent(*device);
    EXPECT_EQ(0u, sent.find("POST /onvif/device_service HTTP/1.1\r\n")) << sent;
    EXPECT_NE(std::string::npos, sent.find("GetDeviceInformation")) << sent;

    // A URL set by the creator stays.
    MessagePtr ptz = NewMessage(&camera, ZRN_MESSID_ONVIF_PTZ);
    ASSERT_EQ(ZRN_STATUS_OK, ptz->GetSoapBodyOnvifPTZMsg()->CreateGetPresets());
    ASSERT_EQ(ZRN_STATUS_OK, ptz->SetUrl(L"http://127.0.0.1:8081/elsewhere"));
    sent = Sent(*ptz);
    EXPECT_EQ(0u, sent.find("POST /elsewhere HTTP/1.1\r\n")) << sent;

    // While the device service address names no host the device service is asked at its usual path on the link.
    OnvifCamera learning;
    ZRN_Address link;
    ASSERT_EQ(ZRN_STATUS_OK, link.Parse(L"127.0.0.1:8090"));
    learning.GetCommParams()->SetAddress(link);
    MessagePtr first = NewMessage(&learning, ZRN_MESSID_ONVIF_DEVICE);
    ASSERT_EQ(ZRN_STATUS_OK, first->GetSoapBodyOnvifDeviceMsg()->CreateGetDeviceInformation());
    sent = Sent(*first);
    EXPECT_EQ(0u, sent.find("POST /onvif/device_service HTTP/1.1\r\nHost: 127.0.0.1:8090\r\n")) << sent;

    // Without an address nothing goes out.
    OnvifCamera bare;
    // The constructor gave the camera a PTZ address, which is taken away here. A position query
    // has no fallback like the device service's, so generating it fails.
    bare.GetCommParams()->SetPtzServiceUrl(L"");
    MessagePtr none = NewMessage(&bare, ZRN_MESSID_PAN_GET);
    EXPECT_EQ(ZRN_STATUS_INTERNAL_ERROR, none->GenerateRawSendBuffer());

    // A raw media message carries the media body to the media service address.
    camera.GetCommParams()->SetMediaServiceUrl(L"http://127.0.0.1:8080/onvif/media_service");
    MessagePtr media = NewMessage(&camera, ZRN_MESSID_ONVIF_MEDIA);
    ASSERT_NE(nullptr, media->GetSoapBodyOnvifMediaMsg());
    EXPECT_EQ(nullptr, media->GetSoapBodyOnvifDeviceMsg());
    ASSERT_EQ(ZRN_STATUS_OK, media->GetSoapBodyOnvifMediaMsg()->CreateGetProfiles());
    sent = Sent(*media);
    EXPECT_EQ(0u, sent.find("POST /onvif/media_service HTTP/1.1\r\n")) << sent;
    EXPECT_NE(std::string::npos, sent.find(":GetProfiles xmlns:")) << sent;
    EXPECT_NE(std::string::npos, sent.find("\"http://www.onvif.org/ver10/media/wsdl\"")) << sent;
}

}  // namespace

namespace {

// The preset name alone is 6000 characters, so the request needs more than one raw buffer. The
// head goes out in the first one and must already state the length of the whole body, including
// the parts that follow in later buffers.
TEST(MessageOnvif, RequestLongerThanTheRawBufferGoesOutWhole) {
    OnvifCamera camera;
    MessagePtr m = NewMessage(&camera, ZRN_MESSID_ONVIF_PTZ);
    ASSERT_EQ(ZRN_STATUS_OK, m->GetSoapBodyOnvifPTZMsg()->CreateSetPreset());
    const std::wstring name(6000, L'n');
    m->GetSoapBodyOnvifPTZMsg()->Get<ZRN_OnvifPTZMsgSetPreset>()->m_PresetName = name;
    int buffers = 0;
    std::string sent;
    do {
        ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
        ASSERT_LE(m->GetByteCount(), ZRN_MessagePhysical::BUFFER_SIZE);
        sent.append(reinterpret_cast<const char*>(m->GetRawBuffer()), m->GetByteCount());
        ++buffers;
    } while (!m->IsComplete() && buffers < 10);
    EXPECT_GT(buffers, 1);
    const size_t bodyAt = sent.find("\r\n\r\n") + 4;
    EXPECT_NE(std::string::npos, sent.find("\r\nContent-Length: " + std::to_string(sent.size() - bodyAt) + "\r\n"));
    EXPECT_NE(std::string::npos, sent.find(">" + std::string(6000, 'n') + "</"));
    // The search starts twelve bytes before the end, and "Envelope>" takes nine, so the closing
    // tag must be the last thing sent, with at most three bytes after it.
    EXPECT_NE(std::string::npos, sent.find("Envelope>", sent.size() - 12)) << sent.substr(sent.size() - 40);
}

}  // namespace

namespace {

// What the dump shows of bytes fed in pieces of the given size.
std::string Masked(const ZRN_MessageOnvif& m, const std::string& bytes, size_t piece) {
    // One message gets all pieces in order, because it has to remember between calls whether the
    // text is inside a secret element. A new message for each piece would lose that and show the
    // rest of a secret.
    std::string shown;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const std::string part = bytes.substr(at, piece);
        std::vector<uint8_t> masked;
        m.MaskDumpBytes(reinterpret_cast<const uint8_t*>(part.data()), static_cast<uint32_t>(part.size()), masked);
        shown.append(masked.begin(), masked.end());
    }
    return shown;
}

TEST(MessageOnvif, DumpsShowSecretElementsAsStars) {
    const std::string bytes =
        "<s:Header><wsse:Password Type=\"x#PasswordDigest\">ZGlnZXN0</wsse:Password><wsse:Nonce>bm9uY2U=</wsse:Nonce>"
        "<tt:Key>psk-key</tt:Key><PrivateKey/><tt:Passphrase>pass phrase</tt:Passphrase><tt:Data>AAEC</tt:Data>"
        "<tt:KeyID>visible</tt:KeyID><tt:Name>Preset</tt:Name></s:Header>"
        "<s:Body><trt:MediaUri><tt:Uri>rtsp://user:pw@127.0.0.1/main</tt:Uri><tt:Timeout>PT60S</tt:Timeout>"
        "</trt:MediaUri></s:Body>";
    // The same text is fed whole, in sevens and byte by byte, so that tags and secrets are split
    // at every possible place. The result must be the same each time.
    for (size_t piece : {bytes.size(), size_t{7}, size_t{1}}) {
        SCOPED_TRACE(piece);
        MessagePtr m = NewMessage(nullptr, ZRN_MESSID_ONVIF_PTZ);
        const std::string shown = Masked(*m, bytes, piece);
        // Masking replaces byte for byte, so the length stays: the eight characters of the
        // password digest become eight stars. KeyID stays readable although Key is masked, so
        // names are compared whole, and the empty PrivateKey element must not start a mask that
        // runs on into the text after it.
        ASSERT_EQ(bytes.size(), shown.size());
        for (const char* secret : {"ZGlnZXN0", "bm9uY2U=", "psk-key", "pass phrase", "AAEC", "user:pw"})
            EXPECT_EQ(std::string::npos, shown.find(secret)) << secret;
        EXPECT_NE(std::string::npos, shown.find("<wsse:Password Type=\"x#PasswordDigest\">********</wsse:Password>"));
        EXPECT_NE(std::string::npos, shown.find(">visible<"));
        EXPECT_NE(std::string::npos, shown.find(">Preset<"));
        EXPECT_NE(std::string::npos, shown.find(">PT60S<"));
    }
}

// The plain request comes first, while the camera has no credentials. Once they are set, the next
// message carries a UsernameToken with a digest and a creation time; the password itself must not
// appear as element text.
TEST(MessageOnvif, CredentialsWriteAUsernameTokenOnlyWhenSet) {
    OnvifCamera camera;
    MessagePtr plain = NewMessage(&camera, ZRN_MESSID_PRESET_GOTO, {1});
    EXPECT_EQ(std::string::npos, Sent(*plain).find("Security"));
    camera.GetCommParams()->SetOnvifCredentials(L"admin", L"pw");
    MessagePtr secured = NewMessage(&camera, ZRN_MESSID_PRESET_GOTO, {1});
    const std::string sent = Sent(*secured);
    for (const char* part : {"<wsse:Username>admin</wsse:Username>", "Type=\"http://docs.oasis-open.org/wss/2004/01/"
                             "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\"",
                             "EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
                             "oasis-200401-wss-soap-message-security-1.0#Base64Binary\"",
                             "<wsu:Created>"})
        EXPECT_NE(std::string::npos, sent.find(part)) << part;
    EXPECT_EQ(std::string::npos, sent.find(">pw<"));
}

TEST(MessageOnvif, AMessageBackFromThePoolKeepsNoCredentials) {
    OnvifCamera camera;
    camera.GetCommParams()->SetOnvifCredentials(L"admin", L"pw");
    MessagePtr secured = NewMessage(&camera, ZRN_MESSID_PRESET_GOTO, {1});
    ASSERT_NE(std::string::npos, Sent(*secured).find("<wsse:Username>admin</wsse:Username>"));
    // This pointer is kept only to compare addresses after the message has gone back to the pool.
    // Without the same object coming back, the checks below would prove nothing about leftovers.
    const ZRN_MessageOnvif* returned = secured.get();
    secured.reset();
    // The camera's credentials are cleared before the next message is made, so any name found in
    // it could only come from its former use.
    camera.GetCommParams()->SetOnvifCredentials(L"", L"");
    MessagePtr again = NewMessage(&camera, ZRN_MESSID_PRESET_GOTO, {1});
    ASSERT_EQ(returned, again.get());  // the pool hands out the object returned last
    // The security header extension itself stays in the reused envelope, so the test expects to
    // find it, but emptied. An extension without credentials writes nothing, which is why the sent
    // bytes hold no Security element.
    auto* security = dynamic_cast<ZRN_SoapHeaderExtensionOasisSecurity*>(
        again->GetDocument().GetEnvelope().FindHeaderExtension(ZRN_NAMESPACE_WSSE));
    ASSERT_NE(nullptr, security);
    EXPECT_FALSE(security->HasCredentials());
    EXPECT_EQ(std::string::npos, Sent(*again).find("Security"));
}

}  // namespace
