// The ONVIF codec's request side over arbitrary bytes: the first byte picks the service body the
// SOAP document is read into, the rest is the document (no HTTP). A UsernameToken in it is read
// and never trusted.
#include "camera/MessageIds.h"
#include "onvifcam/MessageOnvif.h"
#include "support/FuzzTarget.h"

namespace {

const uint32_t kIds[] = {ZRN_MESSID_ONVIF_DEVICE, ZRN_MESSID_ONVIF_PTZ, ZRN_MESSID_ONVIF_NOTIFICATION_CONSUMER};

}  // namespace

ZRN_FUZZ_TARGET(MessageOnvifRequestFuzz) {
    if (size < 1 || size > ZRN_MessagePhysical::BUFFER_SIZE + 1) return 0;
    ZRN_Message* created = nullptr;
    const uint32_t id = kIds[data[0] % (sizeof(kIds) / sizeof(kIds[0]))];
    if (ZRN_MessageOnvif::Create(id, created) != ZRN_STATUS_OK) return 0;
    auto* request = static_cast<ZRN_MessageOnvif*>(created);
    request->SetMessageId(id);
    request->SetRawBuffer(data + 1, static_cast<uint32_t>(size - 1));
    request->ParseRawReadBufferForARequest();
    request->Release();
    return 0;
}
