/*
 * Lets tests drive the NTCIP device side without a socket. Get and Set encode a request through
 * Request, Process hands the datagram to a message created for the camera, and Answer holds copies
 * of what came back. DeviceCamera supplies the camera and chooses its device properties; with
 * kWithOverlay, a test can look into the label objects through Overlays after a Set. Values can
 * also be fed in as if the device had reported them, through Reported, before a Get asks for them.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "BerBuilder.h"
#include "NtcipTestSupport.h"
#include "camera/DevicePropertiesPlain.h"
#include "camera/ITextOverlays.h"
#include "comm/MessageParent.h"
#include "support/SettingReport.h"

namespace ntcipdevice {

// A text overlay of the test's own: text objects in a 720 x 480 frame, kept by index.
class TestOverlays : public ZRN_ITextOverlays {
public:
    struct Text {
        int32_t index = 0;
        ZRN_Color color{ZRN_Color::ZRN_COLOR_WHITE};
        std::wstring text;
        bool shown = true;
        ZRN_Rect rect;
        ZRN_Size frame{720, 480};
    };
    void* GetOverlayObject() override { return this; }
    Handle FindText(int32_t index) override {
        for (auto& t : m_texts)
            if (t->index == index) return t.get();
        return nullptr;
    }
    // Does not look for an existing text with the same index; FindText would go on returning the
    // earlier one, so callers look first. The second number is ignored.
    ZRN_Status AddText(int32_t index, int32_t, Handle& object) override {
        m_texts.push_back(std::make_unique<Text>());
        m_texts.back()->index = index;
        object = m_texts.back().get();
        return ZRN_STATUS_OK;
    }
    ZRN_Color GetTextColor(Handle o) override { return T(o).color; }
    void SetTextColor(Handle o, const ZRN_Color& c) override { T(o).color = c; }
    std::wstring GetText(Handle o) override { return T(o).text; }
    void SetText(Handle o, const std::wstring& t) override { T(o).text = t; }
    bool IsTextShown(Handle o) override { return T(o).shown; }
    void SetTextShown(Handle o, bool s) override { T(o).shown = s; }
    ZRN_Rect GetTextRect(Handle o) override { return T(o).rect; }
    void SetTextRect(Handle o, const ZRN_Rect& r) override { T(o).rect = r; }
    ZRN_Size GetTextFrame(Handle o) override { return T(o).frame; }

    Text* At(int32_t index) { return static_cast<Text*>(FindText(index)); }

private:
    // The cast is unchecked: the handle must be one that FindText or AddText of this object gave
    // out, and not null.
    static Text& T(Handle o) { return *static_cast<Text*>(o); }
    // Held by pointer so that a handle stays valid when the vector grows.
    std::vector<std::unique_ptr<Text>> m_texts;
};

// Plain device properties that carry the test overlay.
class OverlayProperties : public ZRN_DevicePropertiesPlain {
public:
    ZRN_ITextOverlays* GetTextOverlays() override { return &overlays; }
    TestOverlays overlays;
};

// A camera object whose device properties carry a test overlay (or, with none, no properties).
class DeviceCamera {
public:
    // kPlain installs no factory of its own and gets the default properties, which have no text
    // overlay; kNoProperties makes the factory return null.
    enum Kind { kWithOverlay, kPlain, kNoProperties };
    // The properties factory is global, so it is set only while the camera is being built and
    // cleared afterwards; otherwise the next camera in the process would get this one's kind.
    explicit DeviceCamera(Kind kind = kWithOverlay, int32_t modelType = 6) {
        ZRN_MessageNtcip::RegisterFactoryRows();
        if (kind == kWithOverlay) ZRN_IDeviceProperties::SetFactory([]() -> ZRN_IDeviceProperties* { return new OverlayProperties; });
        if (kind == kNoProperties) ZRN_IDeviceProperties::SetFactory([]() -> ZRN_IDeviceProperties* { return nullptr; });
        m_camera = std::make_unique<ntciptest::NtcipCamera>(modelType);
        ZRN_IDeviceProperties::SetFactory(nullptr);
    }
    // The worker is drained before the camera is destroyed, so that work still queued finds it
    // alive, and again afterwards for whatever the destruction queued.
    ~DeviceCamera() {
        m_camera->Close();
        ntciptest::DrainWorker();
        m_camera.reset();
        ntciptest::DrainWorker();
    }
    ZRN_Camera& Camera() { return *m_camera; }
    // The camera reads the value of a setting from its device (a read operation's id). The
    // first report marks the camera opened with every setting read, so that its scheduler
    // starts nothing else.
    bool Reported(uint32_t readId, int32_t value) {
        if (!m_opened) {
            ZRN_CameraParameters* p = m_camera->GetCameraParameters();
            p->m_modelToRead = false;
            p->m_defaultsToRead = false;
            if (m_camera->GetDeviceProperties()) m_camera->GetDeviceProperties()->SetLoaded(1);
            m_camera->ResetState(ZRN_STATUS_OK);
            m_opened = true;
        }
        auto* report = new zrntest::SettingReport(value);
        report->SetCamera(m_camera.get());
        report->SetMessageId(readId);
        if (m_camera->QueueMessage(report) != ZRN_STATUS_OK) return false;
        // Draining alone is not enough, as the camera may still be busy or hold child messages.
        // Only the sleeps count towards the 60 seconds, so the real wait can be longer.
        for (int waited = 0; waited < 60000; waited += 10) {
            ntciptest::DrainWorker();
            if (!m_camera->IsBusy() && m_camera->GetChildCount() == 0) return true;
            SleepMilliseconds(10);
        }
        return false;
    }
    TestOverlays* Overlays() {
        // A dynamic_cast of null gives null, so kPlain and kNoProperties both end in a null result
        // here.
        auto* p = dynamic_cast<OverlayProperties*>(m_camera->GetDeviceProperties());
        return p ? &p->overlays : nullptr;
    }

private:
    std::unique_ptr<ntciptest::NtcipCamera> m_camera;
    bool m_opened = false;
};

// What the device side made of one request.
struct Answer {
    // Keeps this value when no message could be created for the request.
    ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
    // Check this first: without an answer errorStatus stays 0, which reads like success.
    bool answered = false;
    // The SNMPv1 codes: 1 tooBig, 2 noSuchName, 3 badValue, 4 readOnly.
    int32_t errorStatus = 0;
    // Counts bindings from 1, while Uint and Bytes count them from 0.
    int32_t errorIndex = 0;
    std::vector<ZRN_Variant> args;  // (object id, index, value) per binding
    std::vector<uint8_t> wire;      // the response as it goes out

    // Each binding takes three arguments with the value last, so binding 1 is read from args[5]. A
    // missing binding throws out of at(); a failed conversion is not reported, so use it only for
    // numeric values.
    uint32_t Uint(size_t binding) const {
        int32_t v = 0;
        args.at(binding * 3 + 2).GetInt32(v);
        return static_cast<uint32_t>(v);
    }
    std::string Bytes(size_t binding) const { return args.at(binding * 3 + 2).GetBytes(); }
};

// A parent for the request that accepts a finished child and does nothing more.
class Holder : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// Hands one datagram to the device side of the camera, as the feed does, and reads the answer.
inline Answer Process(ZRN_Camera& camera, const std::vector<uint8_t>& datagram, bool hdlc = false) {
    Answer out;
    ZRN_Message* created = nullptr;
    const ZRN_eMessageId id = hdlc ? ZRN_MessageNtcip::ZRN_MESSID_NTCIP_HDLC : ZRN_MessageNtcip::ZRN_MESSID_NTCIP;
    if (CreateMessage(&camera, id, created) != ZRN_STATUS_OK) return out;
    auto* request = static_cast<ZRN_MessageNtcip*>(created);
    request->SetRawBuffer(datagram.data(), static_cast<uint32_t>(datagram.size()));
    Holder holder;
    holder.AddChild(request);
    out.status = request->ProcessRequest();
    // The response is the request's first child. No child, or one of another type, counts as no
    // answer.
    auto* response = dynamic_cast<ZRN_MessageNtcip*>(request->GetFirstChild());
    if (response) {
        out.answered = true;
        uint32_t count = 0;
        response->GetArgCount(count);
        for (uint32_t i = 0; i < count; ++i) {
            ZRN_Variant v;
            response->GetArg(i, v);
            out.args.push_back(v);
        }
        // If the response cannot be encoded, wire stays empty while the other fields are still
        // filled.
        if (response->GenerateRawSendBuffer() == ZRN_STATUS_OK) out.wire = ntciptest::RawBytes(*response);
        out.errorStatus = response->GetErrorStatus();
        out.errorIndex = response->GetErrorIndex();
    }
    // The holder lives on the stack, so the request is detached before it goes away. The release
    // comes last because the response hangs under the request; by then everything needed has been
    // copied into out.
    holder.RemoveChild(request);
    request->Release();
    return out;
}

// The pdu is the tag octet: 0xA0 for Get, 0xA1 for GetNext, 0xA3 for Set. The request id is fixed
// at 42; a test about ids builds its own ber::Message.
inline std::vector<uint8_t> Request(uint8_t pdu, std::vector<ber::Bytes> bindings, const std::string& community = "kobalt") {
    ber::Message m;
    m.pdu = pdu;
    m.community = community;
    m.requestId = 42;
    m.bindings = std::move(bindings);
    return m.Encode();
}

// A Get of one object of the NTCIP tree ("7.3.1.0" after 1.3.6.1.4.1.1206.4.2.).
inline std::vector<uint8_t> Get(std::initializer_list<std::string> oids) {
    std::vector<ber::Bytes> b;
    for (const auto& o : oids) b.push_back(ber::Binding(ber::Oid(o), ber::Null()));
    return Request(0xA0, b);
}

// Bindings keep the order of the list, so errorIndex 2 in the answer means the second pair given
// here.
inline std::vector<uint8_t> Set(std::initializer_list<std::pair<std::string, ber::Bytes>> values) {
    std::vector<ber::Bytes> b;
    for (const auto& [o, v] : values) b.push_back(ber::Binding(ber::Oid(o), v));
    return Request(0xA3, b);
}

}  // namespace ntcipdevice
