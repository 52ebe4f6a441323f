/*
 * Moves a camera from its own link to a temporary UDP one and back. Replace saves the transport,
 * its type and the address before it installs the new link; Restore, also called by the
 * destructor, puts them back. The saved transport is only borrowed, so it and the camera must
 * outlive the replacement.
 */
#include "zov/ZovUdpTestLink.h"
#include <new>
#include "camera/Camera.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/TransportEthernet.h"
#include "core/LogSite.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

namespace {

// Sets the link under the camera's lock, when the context is a camera object.
void SetLink(ZRN_CameraContext* context, ZRN_Transport* transport, int32_t type, const ZRN_Address& address) {
    ZRN_CameraCommParams* params = context->GetCommParams();
    if (!params) return;
    auto apply = [&] {
        params->SetAddress(address);
        params->SetTransport(transport);
        params->SetTransportType(type);
    };
    if (auto* camera = dynamic_cast<ZRN_Camera*>(context)) {
        // Held across all three settings, so that others taking this lock never see the new
        // address with the old transport.
        ZRN_Lock lock(camera->GetLock());
        apply();
    } else {
        apply();
    }
}

}  // namespace

ZRN_ZovUdpTestLink::~ZRN_ZovUdpTestLink() { Restore(); }

bool ZRN_ZovUdpTestLink::IsNeeded(ZRN_CameraContext* camera) {
    ZRN_CameraCommParams* params = camera ? camera->GetCommParams() : nullptr;
    return params && params->GetTransportType() == ZRN_Transport::ZRN_TRANSPORT_TYPE_TCP;
}

ZRN_Status ZRN_ZovUdpTestLink::Replace(ZRN_CameraContext* camera) {
    // A second call must not save the UDP link over the original one.
    if (m_udp) return ZRN_STATUS_OK;
    ZRN_CameraCommParams* params = camera ? camera->GetCommParams() : nullptr;
    if (!params) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    auto* udp = new (std::nothrow) ZRN_TransportEthernet;
    if (!udp) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Transport* tcp = params->GetTransport();
    if (tcp) udp->CopyCallbacks(tcp);
    udp->Start();
    m_camera = camera;
    m_saved = tcp;
    m_savedType = params->GetTransportType();
    m_savedAddress = params->GetAddress();
    m_udp = udp;
    ZRN_Address address = m_savedAddress;
    // Only the port changes; the rest of the address stays the camera's own.
    address.SetPort(ZRN_MessageZov::ZRN_ZOV_UDP_PORT);
    SetLink(camera, udp, ZRN_Transport::ZRN_TRANSPORT_TYPE_UDP, address);
    return ZRN_STATUS_OK;
}

void ZRN_ZovUdpTestLink::Restore() {
    if (!m_udp) return;
    m_udp->Stop();
    SetLink(m_camera, m_saved, m_savedType, m_savedAddress);
    // Deleted only after the saved link is back, so the camera's parameters never point to a freed
    // transport.
    delete m_udp;
    m_udp = nullptr;
    m_saved = nullptr;
    m_camera = nullptr;
}
