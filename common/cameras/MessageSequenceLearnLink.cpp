/*
 * Probes one link and turns the answers into camera objects. Step 1 builds a probe on behalf of a
 * learn camera set up from m_device; step 2 reads the outcome and either returns to step 1 for
 * another pass or goes on to the report. Between passes m_device is rewritten with another baud
 * rate, device id or ignored MAC, and the next probe is built from it. m_found holds the results
 * and also keeps one address from being added twice. Init has to succeed before Run. At the end
 * the transport is stopped or, on a connect with one camera, handed to that camera.
 */
#include "cameras/MessageSequenceLearnLink.h"
#include <new>
#include "camera/Camera.h"
#include "camera/CameraFactory.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "cameras/CameraLearn.h"
#include "comm/CameraCommParams.h"
#include "comm/MacAddress.h"
#include "comm/MessageFactory.h"
#include "comm/Transport.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportEthernetTcp.h"
#include "comm/TransportSerial.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "core/Version.h"
#include "ntcip/Mib.h"
#include "zov/MessageEnumZov.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kZovResponseDelayMs = 500;
// Both the number of replies a learn probe collects and the number that must arrive before another
// pass is worthwhile.
constexpr int32_t kZovBroadcastResponses = 4;
// A recover probe is repeated up to this many times instead of the message's usual number.
constexpr int32_t kRecoverTries = 150;
constexpr uint32_t kZovGet = 0x2003;
// The model given to a placeholder camera, and one HandleOnvif accepts besides the four line
// models.
constexpr int32_t kGenericModel = 8;

bool IsZovLineModel(int32_t model) { return model == 6 || model == 9 || model == 10 || model == 12; }

// The maker's camera of a model on a protocol; 101 when memory runs out.
// A camera of the maker's line from the factory; a model outside the line leaves model 6.
ZRN_Status NewCorvane(int32_t protocol, int32_t model, ZRN_Camera*& camera) {
    // The caller's pointer is written only on success. The new camera then belongs to the caller
    // until AddFound puts it into m_found.
    ZRN_Camera* corvane = nullptr;
    const ZRN_Status st = ZRN_CameraFactory::CreateOfClass(ZRN_CameraFactory::ZRN_CLASS_CORVANE, protocol, corvane);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    corvane->SetModelType(model);
    camera = corvane;
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_MessageSequenceLearnLink::ZRN_MessageSequenceLearnLink() = default;

ZRN_MessageSequenceLearnLink::~ZRN_MessageSequenceLearnLink() {
    // The probe may still be a child; it works for the learn camera.
    ReleaseChildren();
    delete m_learnCamera;
    m_learnCamera = nullptr;
    // Cameras taken out by TakeFoundCamera have left the queue, so only the unclaimed ones are
    // deleted.
    for (ZRN_Camera* camera : m_found) delete camera;
    m_found.clear();
}

ZRN_Status ZRN_MessageSequenceLearnLink::Init(const ZRN_LearnDevice& device) {
    // Init works once per object. After an attempt that got as far as creating the learn camera,
    // even a failed one, a second call is refused.
    if (m_learnCamera) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_device = device;
    m_learnCamera = new (std::nothrow) ZRN_CameraLearn(device.GetProtocol());
    if (!m_learnCamera) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    SetCamera(m_learnCamera);

    ZRN_Transport* transport = nullptr;
    const ZRN_Address& address = device.GetAddress();
    switch (address.GetType()) {
        case ZRN_Address::ZRN_ADDRESS_TYPE_IPV4:
            // The transport type matters only for an Ethernet address; a serial address gets the
            // serial transport whatever the record says.
            if (device.GetTransportType() == ZRN_Transport::ZRN_TRANSPORT_TYPE_UDP) {
                transport = new (std::nothrow) ZRN_TransportEthernet();
            } else if (device.GetTransportType() == ZRN_Transport::ZRN_TRANSPORT_TYPE_TCP) {
                transport = new (std::nothrow) ZRN_TransportEthernetTcp();
            } else {
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            break;
        case ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL:
            transport = new (std::nothrow) ZRN_TransportSerial();
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!transport) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = transport->Start();
    if (st != ZRN_STATUS_OK) {
        // The learn camera does not own the transport yet, so each failure up to and including
        // SetAddressAndTransport has to delete it here.
        delete transport;
        return ZRN_FAIL(st);
    }
    // The learn camera's communication parameters own the transport from here on.
    st = m_learnCamera->SetAddressAndTransport(transport, address);
    if (st != ZRN_STATUS_OK) {
        // Start succeeded above, so the transport is stopped before it is deleted.
        transport->Stop();
        delete transport;
        return ZRN_FAIL(st);
    }
    ZRN_Lock lock(m_lock);
    // A second pointer for stopping and handing over; it does not own the transport. It is read
    // and written under m_lock, and set to null once the transport is stopped or handed on.
    m_transport = transport;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::FindCamera(const ZRN_Address& address, ZRN_Camera*& camera) {
    camera = nullptr;
    // Cameras are told apart by address alone, and one without communication parameters is passed
    // over. No match is not an error: the status is OK either way, so callers test the pointer.
    for (ZRN_Camera* found : m_found) {
        ZRN_CameraCommParams* comm = found->GetCommParams();
        if (comm && comm->GetAddress().IsEqual(address)) {
            camera = found;
            break;
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_MessageSequenceLearnLink::TakeFoundCamera() {
    if (m_found.empty()) return nullptr;
    ZRN_Camera* camera = m_found.front();
    m_found.pop_front();
    return camera;
}

ZRN_Transport* ZRN_MessageSequenceLearnLink::GetTransport() {
    ZRN_Lock lock(m_lock);
    return m_transport;
}

ZRN_Status ZRN_MessageSequenceLearnLink::CancelChildren() {
    const ZRN_Status st = ZRN_MessageSequence::CancelChildren();
    ZRN_Lock lock(m_lock);
    // Only signals. The pointer stays set, and the sequence itself stops the transport later, in
    // Fail or Report.
    if (m_transport) m_transport->SignalStop();
    return st;
}

ZRN_Status ZRN_MessageSequenceLearnLink::Run() {
    m_sequenceTimer.Start();
    m_step = 0;
    return RunStep();
}

void ZRN_MessageSequenceLearnLink::StopTransport() {
    ZRN_Lock lock(m_lock);
    if (m_transport) m_transport->Stop();
    // Makes a second call do nothing. The object is not deleted here because the learn camera's
    // parameters own it.
    m_transport = nullptr;
}

ZRN_Status ZRN_MessageSequenceLearnLink::Fail(ZRN_Status status) {
    // m_found is left alone, so the parent learn can still take over cameras from earlier passes
    // when a later one is aborted or times out.
    StopTransport();
    return StepDone(nullptr, false, status);
}

// ================================================================================ probe

ZRN_Status ZRN_MessageSequenceLearnLink::CreateProbe(ZRN_Message*& probe) {
    // An OK status with a null probe is a valid result: it means the protocol has nothing to send,
    // and RunStep then goes straight to the report.
    probe = nullptr;
    if (!m_learnCamera) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_CameraLearn& learn = *m_learnCamera;
    ZRN_CameraCommParams* comm = learn.GetCommParams();
    if (!comm) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t protocol = m_device.GetProtocol();
    learn.SetProtocol(protocol);
    // The address is set again on every pass, because the record may have moved to another baud
    // rate or device id or gained ignored MACs since the last one.
    ZRN_Status st = comm->SetAddress(m_device.GetAddress());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    comm->SetExtraTime(static_cast<uint32_t>(m_device.GetTimeout()));

    switch (protocol) {
        case 0:
        case 1: {
            if (IsLearnMode()) comm->GetAddress().SetResponseDelayMax(kZovResponseDelayMs);
            const bool recover = m_device.GetRecover() != 0;
            // HandleZov reads the results by position, so this order is fixed: 0 model, 1 name, 2
            // MAC, and 3 the boot mode in recover mode or the software version otherwise.
            st = CreateMessage3(&learn, kZovGet, ZRN_ZMGID_MODEL, ZRN_ZMGID_DEVICE_NAME_0, ZRN_ZMGID_MAC_ADDRESS, probe);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = probe->AddArgUint(recover ? ZRN_ZMGID_MODE_UBOOT : ZRN_ZMGID_MAIN_SOFTWARE_VERSION);
            if (st != ZRN_STATUS_OK) {
                // The half-built probe is released and the pointer set to null, so the caller
                // never holds a message it must not use.
                probe->Release();
                probe = nullptr;
                return ZRN_FAIL(st);
            }
            if (recover) probe->SetMaxTries(kRecoverTries);
            if (IsLearnMode() && !recover) {
                probe->SetResponseCount(kZovBroadcastResponses);
                // HandleReplies uses this twice: replies beyond it are dropped unread, and a plain
                // learn makes another pass only when this many were handled.
                m_expectedResponses = kZovBroadcastResponses;
            }
            break;
        }
        case 2:
        case 3:
        case 6:
        case 14:
            st = CreateMessage(&learn, ZRN_MESSID_MODEL_GET, probe);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        case 4:
        case 5:
            // The MIB is loaded before the NTCIP message is created; if that fails, the link ends
            // without a probe.
            st = ZRN_Mib::LoadNtcip1205();
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = CreateMessage(&learn, ZRN_MESSID_MODEL_GET, probe);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        case 10:
            st = comm->SetAddress(m_device.GetAddress());
            if (st == ZRN_STATUS_OK) st = CreateMessage(&learn, ZRN_MESSID_MODEL_GET, probe);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        case 12:
            // ONVIF works only for a connect to a known address; a learn ends here with an error.
            if (IsLearnMode()) {
                ZRN_LOG(ZRN_LOG_ERROR, L"WS-Discovery learn is not implemented");
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            learn.SetDefaultCommParams();
            st = CreateMessage(&learn, ZRN_MESSID_MODEL_GET, probe);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        default:
            break;
    }
    // Its errors are logged; the probe goes on with the link as prepared so far.
    learn.SetDefaultCommParams();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::TakeLearnAddress() {
    // This address carries the baud rate NextBaudRateIndex has just chosen. It has to go back into
    // the record, or the next CreateProbe would set the old one again.
    const ZRN_Address address = m_learnCamera->GetCommParams()->GetAddress();
    const int32_t extraTime = m_device.GetTimeout();
    // A separate record is filled because Set clears its own object first: calling it on m_device
    // with m_device's name, passed by reference, would empty the name before it was copied. A
    // failure also leaves m_device unchanged.
    ZRN_LearnDevice device;
    ZRN_Status st = device.Set(address, m_device.GetProtocol(), m_device.GetTransportType(), m_device.GetName(),
                               m_device.GetRecover(), m_device.GetConnect(), 0);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Set leaves the extra time at 0, so it is put back here.
    device.SetTimeout(extraTime);
    m_device = device;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::StepBaudRate(bool& again) {
    again = false;
    ZRN_CameraCommParams* comm = m_learnCamera->GetCommParams();
    // No baud rates, or none left to try, is not an error; again stays false and ProbeDone ends
    // the link with the probe's status.
    if (comm->GetBaudRateCount() == 0 || comm->NextBaudRateIndex() != ZRN_STATUS_OK) return ZRN_STATUS_OK;
    const ZRN_Status st = TakeLearnAddress();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    again = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::ProbeDone(ZRN_Message* probe, bool& again) {
    again = false;
    const ZRN_Status s = GetStatus();
    const int32_t protocol = m_device.GetProtocol();
    ZRN_Status st = ZRN_STATUS_OK;
    switch (s) {
        case ZRN_STATUS_OK:
            return HandleReplies(probe, again);
        // An abort ends the link at once, without trying another baud rate.
        case ZRN_STATUS_ABORT:
            return ZRN_FAIL(s);
        case ZRN_STATUS_TIME_OUT:
            if (!m_found.empty()) {
                // Silence after earlier finds is the normal end of a learn. The step goes on to
                // Report, which finishes with this time-out, and the parent learn turns it into OK
                // because cameras were found.
                m_result = s;
                return ZRN_STATUS_OK;
            }
            break;
        case ZRN_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS:
            if (!IsLearnMode()) break;
            // Only protocols 3 and 6 can follow the device that answered. For the others a learn
            // ends here, without trying another baud rate.
            if (protocol != 3 && protocol != 6) return ZRN_FAIL(s);
            {
                // The device id that answered, at the learn camera's link address.
                ZRN_Address address = m_learnCamera->GetCommParams()->GetAddress();
                const ZRN_Address& answered = probe ? probe->GetResponseAddress() : address;
                // Only the device id is taken from the answer. If id 1 was probed and id 5
                // answered, the next pass probes id 5 on the same link.
                if (answered.GetType() == address.GetType()) address.SetDeviceId(answered.GetDeviceId());
                ZRN_LearnDevice device;
                st = device.Set(address, protocol, m_device.GetTransportType(), m_device.GetName(), m_device.GetRecover(),
                                m_device.GetConnect(), 0);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                // As in TakeLearnAddress, Set has cleared the extra time.
                device.SetTimeout(m_device.GetTimeout());
                m_device = device;
                again = true;
                return ZRN_STATUS_OK;
            }
        default:
            break;
    }
    // Another baud rate, or the end of the link with the probe's status.
    st = StepBaudRate(again);
    if (st != ZRN_STATUS_OK) return st;
    // Returns the probe's status, not st, which is OK at this point.
    if (!again) return ZRN_FAIL(s);
    return ZRN_STATUS_OK;
}

// ================================================================================ replies

std::wstring ZRN_MessageSequenceLearnLink::UnnamedName(int32_t model) {
    std::wstring modelText;
    CameraModelText(modelText, model);
    std::wstring name = L"<Unnamed> " + modelText;
    // Model 8 says little about the device, so the text the learn camera holds is added in quotes.
    if (model == kGenericModel) name += L" '" + m_learnCamera->GetDeviceText() + L"'";
    return name;
}

ZRN_Status ZRN_MessageSequenceLearnLink::AddFound(ZRN_Camera* camera, const ZRN_Address& address,
                                                  const std::wstring& name, bool copy) {
    // Goes into the queue before anything can fail: from here m_found owns the camera, and callers
    // need not delete it when AddFound returns an error.
    m_found.push_back(camera);
    ZRN_CameraCommParams* comm = camera->GetCommParams();
    ZRN_CameraCommParams* learnComm = m_learnCamera->GetCommParams();
    if (!comm || !learnComm) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = comm->SetAddress(address);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    comm->SetTransportType(learnComm->GetTransportType());
    if (ZRN_IDeviceProperties* properties = camera->GetDeviceProperties()) {
        // The name given here is not a user's edit, so the modified flag is put back to what it
        // was before.
        const bool modified = properties->IsModified(false);
        properties->EditDeviceName(name);
        properties->SetModified(modified);
    }
    // Callers ask for the copy when the learn camera holds the details of this one device.
    // HandleZov does not, since one probe can bring replies from several units.
    if (copy) {
        camera->SetDeviceText(m_learnCamera->GetDeviceText());
        camera->SetVersion(1, m_learnCamera->GetVersion(1));
        comm->SetExtraTime(learnComm->GetExtraTime());
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::AddPlaceholder() {
    ZRN_Camera* known = nullptr;
    FindCamera(m_device.GetAddress(), known);
    // An address that already has a camera needs no placeholder, and that counts as success.
    if (known) return ZRN_STATUS_OK;
    ZRN_Camera* camera = nullptr;
    ZRN_Status st = NewCorvane(m_device.GetProtocol(), kGenericModel, camera);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring modelText;
    CameraModelText(modelText, kGenericModel);
    st = AddFound(camera, m_device.GetAddress(), L"<Unnamed> " + modelText + L" <NonResponsiveDevice>", false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The camera treats its gated reads as done and ignores replies.
    camera->GetCommParams()->SetResponding(false);
    return ZRN_STATUS_OK;
}

namespace {

// The address a reply came from; a codec that keeps none answers for the probed link address.
ZRN_Address ReplyAddress(ZRN_Message* reply, const ZRN_Address& linkAddress) {
    ZRN_Address address = reply->GetResponseAddress();
    if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_NONE) address = linkAddress;
    return address;
}

}  // namespace

ZRN_Status ZRN_MessageSequenceLearnLink::HandleReplies(ZRN_Message* probe, bool& again) {
    again = false;
    // No probe or no results is a quiet end: again stays false and the link goes on to its report.
    if (!probe) return ZRN_STATUS_OK;
    uint32_t count = 0;
    if (probe->GetResultCount(count) != ZRN_STATUS_OK) return ZRN_STATUS_OK;
    const int32_t protocol = m_device.GetProtocol();
    bool newCamera = false;
    ZRN_Status st = ZRN_STATUS_OK;
    if (protocol == 0 || protocol == 1) {
        // One child per answering device.
        int32_t handled = 0;
        bool probeAgain = false;
        // Takes the front child until none is left. Each one is removed and released even when it
        // is not handled, otherwise the loop would not end; after an error the rest are only
        // drained.
        while (ZRN_Message* reply = probe->GetFirstChild()) {
            if (handled < m_expectedResponses && st == ZRN_STATUS_OK) {
                st = HandleZov(reply, newCamera, probeAgain);
                ++handled;
            }
            probe->RemoveChild(reply);
            reply->Release();
        }
        if (st != ZRN_STATUS_OK) return st;
        if (IsLearnMode()) {
            const bool plain = m_device.GetRecover() == 0;
            // A full set of replies suggests that more units are waiting. Four replies with one
            // new camera lead to another pass, in which the MACs already seen are ignored; three
            // replies, or four without a new camera, end the link.
            if (plain && newCamera && handled >= m_expectedResponses) again = true;
            // In recover mode the number of replies does not matter; HandleZov asks for another
            // pass when it meets an unseen unit that is running its application.
            if (!plain && probeAgain) again = true;
        }
    } else {
        switch (protocol) {
            case 2: st = HandleHitachi(probe, newCamera); break;
            case 3:
            case 4:
            case 5:
            case 6:
            case 14: st = HandleModelOnly(probe, newCamera); break;
            case 10: st = HandleSerialInstall(probe, newCamera); break;
            case 12: st = HandleOnvif(probe, newCamera); break;
            default: break;
        }
        if (st != ZRN_STATUS_OK) return st;
        // These probes yield one camera per pass, so a learn repeats until a pass adds nothing
        // new. Protocol 10 stops after its first camera.
        if (IsLearnMode() && newCamera && protocol != 10 && !(protocol == 12 && m_device.GetRecover() != 0))
            again = true;
    }
    // The limit is checked between passes, not per camera, so the last pass may take the count
    // past it. Cameras already found are kept.
    if (again && m_found.size() >= MAX_FOUND_DEVICES) {
        again = false;
        if (!m_limitLogged) {
            m_limitLogged = true;
            ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink found %d devices on link '%S'; it probes no further",
                    static_cast<int>(m_found.size()), m_device.ToString().c_str());
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::HandleZov(ZRN_Message* reply, bool& newCamera, bool& again) {
    const ZRN_Address address = ReplyAddress(reply, m_learnCamera->GetCommParams()->GetAddress());
    uint32_t model = 0;
    std::wstring name, macText, versionText;
    ZRN_Status st = reply->GetResultUint(0, model);
    if (st == ZRN_STATUS_OK) st = reply->GetResultWString(1, name);
    if (st == ZRN_STATUS_OK) st = reply->GetResultWString(2, macText);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const bool recover = m_device.GetRecover() != 0;

    // A MAC that parses is ignored by the next probe; one that does not stays data only.
    ZRN_MacAddress mac;
    const bool macParsed = mac.Parse(macText) == ZRN_STATUS_OK;
    // Has to be read before the MAC is added on the next line, or every unit would look as if it
    // had been seen before.
    const bool wasIgnored = macParsed && m_device.IsMacIgnored(mac);
    if (macParsed) m_device.AddIgnoredMac(mac);

    ZRN_Version version;
    if (recover) {
        uint32_t bootMode = 0;
        st = reply->GetResultUint(3, bootMode);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (bootMode == 0) {
            // The unit runs its application: no camera; a unit not seen before asks for another pass.
            if (!wasIgnored) again = true;
            return ZRN_STATUS_OK;
        }
    } else {
        st = reply->GetResultWString(3, versionText);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        version.Parse(versionText, ZRN_Version::ZRN_FORM_FULL);
    }

    ZRN_Camera* known = nullptr;
    FindCamera(address, known);
    // The MAC was noted above all the same, so a unit at a known address is still left out of the
    // next pass.
    if (known) return ZRN_STATUS_OK;
    const int32_t modelType = static_cast<int32_t>(model);
    // A wrong model is logged but is no error: it adds no camera, and the other replies of this
    // pass are still handled.
    if (!IsZovLineModel(modelType)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink received incorrect model '%d' for ZOV camera on link '%S'", modelType,
                m_device.ToString().c_str());
        return ZRN_STATUS_OK;
    }
    ZRN_Camera* camera = nullptr;
    st = NewCorvane(m_device.GetProtocol(), modelType, camera);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = AddFound(camera, address, name, false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring modelText;
    CameraModelText(modelText, modelType);
    // Text and version come from this unit's own reply, which is why AddFound was told not to copy
    // them from the learn camera.
    camera->SetDeviceText(modelText);
    camera->SetVersion(1, version);
    camera->GetCommParams()->SetExtraTime(m_learnCamera->GetCommParams()->GetExtraTime());
    if (macParsed) camera->SetMacAddress(mac);
    newCamera = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::HandleHitachi(ZRN_Message* reply, bool& newCamera) {
    const ZRN_Address address = ReplyAddress(reply, m_learnCamera->GetCommParams()->GetAddress());
    ZRN_Camera* known = nullptr;
    FindCamera(address, known);
    if (known) return ZRN_STATUS_OK;
    uint32_t model = 0, type = 0;
    ZRN_Status st = reply->GetResultUint(0, model);
    if (st == ZRN_STATUS_OK) st = reply->GetResultUint(1, type);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    int32_t cameraClass = -1;
    int32_t modelType = -1;
    // Model and type together choose the class. Model 128 with type 5 becomes a 654R, model type
    // 2, while types 3 and 8 are logged and skipped. Model 65 with a type other than 1 is skipped
    // without a log line.
    if (model == 65) {
        if (type != 1) return ZRN_STATUS_OK;
        cameraClass = ZRN_CameraFactory::ZRN_CLASS_HITACHI_454R;
        modelType = 1;
    } else if (model == 128) {
        if (type < 4 || type > 7) {
            ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink found ZOV Internal Camera with unsupported version '%02X'", type);
            return ZRN_STATUS_OK;
        }
        cameraClass = ZRN_CameraFactory::ZRN_CLASS_HITACHI_654R;
        modelType = 2;
    } else if (model == 225 && type == 132) {
        cameraClass = ZRN_CameraFactory::ZRN_CLASS_HITACHI_DISC220;
        modelType = 11;
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink found invalid ZOV Internal Camera model 0x%02X  type 0x%02X", model, type);
        // An unsupported pair returns OK with newCamera still false, so the link ends with its
        // report instead of an error.
        return ZRN_STATUS_OK;
    }
    ZRN_Camera* camera = nullptr;
    st = ZRN_CameraFactory::CreateOfClass(cameraClass, m_device.GetProtocol(), camera);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Only model type 11 is set by hand; cameras of the other two classes keep the model the
    // factory gave them.
    if (modelType == 11) camera->SetModelType(11);
    st = AddFound(camera, address, UnnamedName(modelType), true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    newCamera = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::HandleModelOnly(ZRN_Message* reply, bool& newCamera) {
    const int32_t protocol = m_device.GetProtocol();
    const ZRN_Address address = ReplyAddress(reply, m_learnCamera->GetCommParams()->GetAddress());
    ZRN_Camera* known = nullptr;
    FindCamera(address, known);
    if (known) return ZRN_STATUS_OK;
    uint32_t model = 0;
    ZRN_Status st = reply->GetResultUint(0, model);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const int32_t modelType = static_cast<int32_t>(model);
    // A reply of 0xFFFFFFFF becomes -1 in the cast, meaning an unknown model. NTCIP, protocols 4
    // and 5, gets a camera even then; the other protocols log it and add none.
    if (modelType == -1 && protocol != 4 && protocol != 5) {
        if (protocol == 3) ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink found Pelco-D camera with unknown model");
        else if (protocol == 6) ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink found Cohu camera with unknown model");
        else ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink found Javelin camera with unknown model");
        return ZRN_STATUS_OK;
    }
    ZRN_Camera* camera = nullptr;
    st = NewCorvane(protocol, modelType, camera);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = AddFound(camera, address, UnnamedName(modelType), true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    newCamera = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::HandleSerialInstall(ZRN_Message* reply, bool& newCamera) {
    const ZRN_Address address = ReplyAddress(reply, m_learnCamera->GetCommParams()->GetAddress());
    ZRN_Camera* known = nullptr;
    FindCamera(address, known);
    if (known) return ZRN_STATUS_OK;
    ZRN_Camera* camera = nullptr;
    // The reply's content is not read: that something answered is enough, and protocol and model
    // are fixed.
    ZRN_Status st = NewCorvane(10, 7, camera);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = AddFound(camera, address, UnnamedName(7), false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    newCamera = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearnLink::HandleOnvif(ZRN_Message* reply, bool& newCamera) {
    const ZRN_Address address = ReplyAddress(reply, m_learnCamera->GetCommParams()->GetAddress());
    ZRN_Camera* known = nullptr;
    FindCamera(address, known);
    if (known) return ZRN_STATUS_OK;
    uint32_t model = 0;
    std::wstring macText;
    ZRN_Status st = reply->GetResultUint(0, model);
    if (st == ZRN_STATUS_OK) st = reply->GetResultWString(1, macText);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const int32_t modelType = static_cast<int32_t>(model);
    // Unlike HandleZov, this also lets the generic model 8 through; UnnamedName then shows the
    // device text to tell such cameras apart.
    if (!IsZovLineModel(modelType) && modelType != kGenericModel) {
        ZRN_LOG(ZRN_LOG_ERROR, L"LearnLink received incorrect model '%d' for ZOV camera on link '%S'", modelType,
                m_device.ToString().c_str());
        return ZRN_STATUS_OK;
    }
    ZRN_Camera* camera = nullptr;
    st = NewCorvane(12, modelType, camera);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = AddFound(camera, address, UnnamedName(modelType), true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring serial;
    // The serial number comes from the learn camera, not from the reply's results; without one the
    // camera is kept all the same.
    if (m_learnCamera->GetSerialNumber(serial) == ZRN_STATUS_OK && !serial.empty()) camera->StoreSerialNumber(serial);
    ZRN_MacAddress mac;
    // A MAC that does not parse is no error; the camera just goes without one.
    if (mac.Parse(macText) == ZRN_STATUS_OK) {
        camera->SetMacAddress(mac);
        m_device.AddIgnoredMac(mac);
    }
    newCamera = true;
    return ZRN_STATUS_OK;
}

// ================================================================================ steps

ZRN_Status ZRN_MessageSequenceLearnLink::Report() {
    const bool learn = IsLearnMode();
    ZRN_LOG(ZRN_LOG_INFO, L"LearnLink found %d devices on link '%S'%S", static_cast<int>(m_found.size()),
            m_device.ToString().c_str(), learn ? L":" : L"");
    if (learn) {
        for (ZRN_Camera* camera : m_found) {
            std::wstring name, protocolText, transportText;
            if (ZRN_IDeviceProperties* properties = camera->GetDeviceProperties()) name = properties->GetDeviceName();
            ZRN_CameraCommParams* comm = camera->GetCommParams();
            MessageProtocolText(protocolText, camera->GetProtocol());
            EthernetTransportText(transportText, comm ? comm->GetTransportType() : -1);
            ZRN_LOG(ZRN_LOG_INFO, L"   '%S' at address '%S' %S/%S", name.c_str(),
                    comm ? comm->GetAddress().GetText().c_str() : L"", protocolText.c_str(), transportText.c_str());
        }
    }
    // The open link is passed on only when a connect ended OK with exactly one camera. In all
    // other cases the transport is stopped, and the cameras keep only their address.
    if (!learn && m_found.size() == 1 && m_result == ZRN_STATUS_OK) {
        // The found camera takes the link over.
        ZRN_Camera* camera = m_found.front();
        // Held for the whole hand-over, so CancelChildren finds either the transport still in
        // place or a null pointer.
        ZRN_Lock lock(m_lock);
        // A copy, taken before ClearAddressAndTransport below; the found camera starts with no
        // response delay.
        ZRN_Address address = m_learnCamera->GetCommParams()->GetAddress();
        address.SetResponseDelayMax(0);
        camera->SetAddressAndTransport(m_transport, address);
        m_transport = nullptr;
        // The learn camera's parameters no longer own the transport.
        m_learnCamera->ClearAddressAndTransport();
    } else {
        StopTransport();
    }
    ZRN_LOG(ZRN_LOG_MSGSEQ, L"LearnLink: step %d. --- Success", m_step);
    // m_result can be a time-out even here, when the last pass stayed silent after earlier finds.
    return StepDone(nullptr, true, m_result);
}

ZRN_Status ZRN_MessageSequenceLearnLink::RunStep() {
    for (;;) {
        // Counts before the switch, so a case sets m_step to one less than the step it wants: 0
        // leads to step 1, and 3 leads to 4, the report.
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"LearnLink step %d", m_step);
        switch (m_step) {
            case 1: {
                ZRN_Message* probe = nullptr;
                ZRN_Status st = CreateProbe(probe);
                if (st != ZRN_STATUS_OK) return Fail(st);
                // The probe is built even for a probe-less record, because CreateProbe also sets
                // up the learn camera's link parameters, which AddFound and Report read. The
                // message itself is released unsent.
                if (m_device.GetProbeLess() != 0) {
                    if (probe) probe->Release();
                    st = AddPlaceholder();
                    if (st != ZRN_STATUS_OK) return Fail(st);
                    m_step = 3;
                    continue;
                }
                if (!probe) {
                    m_step = 3;
                    continue;
                }
                return StepDone(probe, false, ZRN_STATUS_OK);
            }
            case 2: {
                bool again = false;
                const ZRN_Status st = ProbeDone(GetFirstChild(), again);
                if (st != ZRN_STATUS_OK) return Fail(st);
                if (again) {
                    // The old probe has to go first, since step 2 takes the first child as the
                    // probe of the current pass.
                    ReleaseChildren();
                    m_step = 0;
                }
                continue;
            }
            case 3:
                continue;
            default:
                return Report();
        }
    }
}
