// Saved-device documents over arbitrary bytes: the first byte picks the kind (whole device,
// overlay, the camera's own report), the rest is the document. A load that fails must leave the
// camera's configuration exactly as it was.
#include <cstdlib>
#include <string>
#include "cameras/CameraCorvane.h"
#include "cameras/ConfigSavedDevice.h"
#include "core/BufferRam.h"
#include "properties/DeviceProperties.h"
#include "support/FuzzTarget.h"
#include "xml/XmlWriter.h"

namespace {

ZRN_CameraCorvane& Camera() {
    static ZRN_CameraCorvane* camera = [] {
        ZRN_DeviceProperties::InstallFactory();
        auto* made = new ZRN_CameraCorvane(-1);
        made->SetModelType(9);
        return made;
    }();
    return *camera;
}

// The whole configuration as the camera writes it (empty when it cannot be written).
std::string Snapshot(ZRN_CameraCorvane& camera) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_ConfigSavedDevice config(&camera, ZRN_ConfigSavedDevice::KIND_DEVICE);
    if (writer.Begin(&buffer, 3) != ZRN_STATUS_OK || config.Write(writer) != ZRN_STATUS_OK ||
        writer.End() != ZRN_STATUS_OK)
        return std::string();
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size);
}

}  // namespace

ZRN_FUZZ_TARGET(ConfigSavedDeviceFuzz) {
    if (size < 1 || size > 65536) return 0;
    ZRN_CameraCorvane& camera = Camera();
    const int32_t kind = data[0] % 3;
    ZRN_BufferRam document;
    uint32_t length = static_cast<uint32_t>(size - 1);
    if (length && document.Write(data + 1, length) != ZRN_STATUS_OK) return 0;
    // The boot texts are rebuilt by every write; the developer flag keeps the snapshot neutral.
    ZRN_Camera::SetDeveloperFlag(1, true);
    const std::string before = Snapshot(camera);
    ZRN_ConfigSavedDevice config(&camera, kind);
    const ZRN_Status status = config.LoadDocument(document);
    if (status != ZRN_STATUS_OK && Snapshot(camera) != before) abort();
    ZRN_Camera::SetDeveloperFlag(1, false);
    return 0;
}
