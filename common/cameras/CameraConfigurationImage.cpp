/*
 * Packs the camera's XML configuration into a flash image in memory and gives it to the camera to
 * install. Build writes the XML, wraps it as a file in a dated image and serializes that; Send
 * builds, installs and then clears the modified mark.
 */
#include "cameras/CameraConfigurationImage.h"
#include <new>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "xml/XmlWriter.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"

ZRN_SOURCE_FILE();

namespace {

constexpr uint32_t kConfigurationFileType = 72;
constexpr uint32_t kDateItemKey = 1;
constexpr char kConfigurationFileName[] = "CvConfig";

}  // namespace

ZRN_Status ZRN_CameraConfigurationImage::Build(ZRN_Camera& camera, ZRN_BufferRam& buffer) {
    // On the heap because AddFile takes it over on success; until then each failure path must
    // delete it.
    ZRN_BufferRam* xml = new (std::nothrow) ZRN_BufferRam();
    if (!xml) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st;
    {
        // The inner scope destroys the writer before its buffer can be deleted.
        ZRN_XmlWriter writer;
        st = writer.Begin(xml, 0);
        if (st == ZRN_STATUS_OK) st = camera.WriteXml(writer);
        if (st == ZRN_STATUS_OK) st = writer.End();
    }
    // Back to the start, so the image reads the XML from its first byte.
    if (st == ZRN_STATUS_OK) st = xml->RewindRead();
    if (st != ZRN_STATUS_OK) {
        delete xml;
        return ZRN_FAIL(st);
    }
    ZRN_FlashImageFile image;
    ZRN_Timestamp now;
    now.SetUtcNow();
    st = image.GetHeader().AddDateItem(kDateItemKey, now);
    if (st != ZRN_STATUS_OK) {
        delete xml;
        return ZRN_FAIL(st);
    }
    st = image.AddFile(xml, kConfigurationFileType, kConfigurationFileName);
    if (st != ZRN_STATUS_OK) {
        delete xml;  // not taken by the image
        return ZRN_FAIL(st);
    }
    ZRN_DataEncodingBinaryDefault encoding;
    st = image.Write(buffer, encoding);
    // No delete here: the image owns the XML buffer by now.
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = buffer.RewindRead();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraConfigurationImage::Send(ZRN_Camera& camera, ZRN_MessageCallback* callback, uintptr_t cookie) {
    ZRN_BufferRam* buffer = new (std::nothrow) ZRN_BufferRam();
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = Build(camera, *buffer);
    if (st != ZRN_STATUS_OK) {
        delete buffer;
        return ZRN_FAIL(st);
    }
    st = camera.InstallFile(5, buffer, callback, cookie);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Cleared only after InstallFile reports success, so a failed build or install leaves the
    // properties marked modified.
    if (ZRN_IDeviceProperties* properties = camera.GetDeviceProperties()) properties->SetModified(false);
    return ZRN_STATUS_OK;
}
