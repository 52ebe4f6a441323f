#pragma once
#include <cstdint>
#include "comm/Address.h"
#include "core/Status.h"

class ZRN_CameraContext;
class ZRN_Transport;

// The temporary UDP link of a file transfer to a camera reached over TCP: files move only over
// UDP, so the camera's TCP transport and link address are put aside, and the camera gets a UDP
// transport to the same host on the protocol's port 53935 until the transfer ends. Restore gives
// the camera its own link back and deletes the temporary one; the destructor restores too, so
// the link comes back on every way out.
class ZRN_ZovUdpTestLink {
public:
    ZRN_ZovUdpTestLink() = default;
    ~ZRN_ZovUdpTestLink();
    ZRN_ZovUdpTestLink(const ZRN_ZovUdpTestLink&) = delete;
    ZRN_ZovUdpTestLink& operator=(const ZRN_ZovUdpTestLink&) = delete;

    // True when the camera's link runs over TCP.
    static bool IsNeeded(ZRN_CameraContext* camera);
    // Puts the camera on a new UDP transport to port 53935 of its address (101 when none can be
    // had); the camera's transport and address are kept for Restore.
    ZRN_Status Replace(ZRN_CameraContext* camera);
    // Gives back the saved link (nothing when none was replaced).
    void Restore();
    bool IsActive() const { return m_udp != nullptr; }

private:
    ZRN_CameraContext* m_camera = nullptr;
    ZRN_Transport* m_saved = nullptr;
    int32_t m_savedType = -1;
    ZRN_Address m_savedAddress;
    ZRN_Transport* m_udp = nullptr;
};
