#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "camera/IDeviceProperties.h"
#include "cameras/CameraCorvane.h"
#include "core/BufferRam.h"
#include "core/Version.h"
#include "properties/DeviceProperties.h"
#include "support/WorkerDrain.h"
#include "xml/XmlWriter.h"

namespace corvanetest {

// Cameras made while the object lives get the whole configuration model; afterwards the plain
// stand-in again, so that the other camera tests keep theirs.
class ScopedDeviceProperties {
public:
    ScopedDeviceProperties() { ZRN_DeviceProperties::InstallFactory(); }
    ~ScopedDeviceProperties() { ZRN_IDeviceProperties::SetFactory(nullptr); }
    ScopedDeviceProperties(const ScopedDeviceProperties&) = delete;
    ScopedDeviceProperties& operator=(const ScopedDeviceProperties&) = delete;
};

// A camera of the line that is closed before it goes.
struct CorvaneDeleter {
    void operator()(ZRN_CameraCorvane* camera) const {
        camera->Close();
        zrntest::DrainWorker();
        delete camera;
    }
};
using CorvanePtr = std::unique_ptr<ZRN_CameraCorvane, CorvaneDeleter>;

inline CorvanePtr MakeCorvane(int32_t protocol, int32_t model) {
    CorvanePtr camera(new ZRN_CameraCorvane(protocol));
    EXPECT_EQ(camera->SetModelType(model), ZRN_STATUS_OK);
    return camera;
}

inline ZRN_DeviceProperties* Properties(ZRN_Camera& camera) {
    return dynamic_cast<ZRN_DeviceProperties*>(camera.GetDeviceProperties());
}

inline ZRN_Version Version(const wchar_t* numbers) {
    ZRN_Version v;
    v.Parse(numbers, ZRN_Version::ZRN_FORM_NUMBERS);
    return v;
}

inline std::string Text(ZRN_BufferRam& buffer) {
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size);
}

// The camera's element as a document of the internal format.
inline ZRN_Status WriteCamera(ZRN_Camera& camera, std::string& text) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_Status st = writer.Begin(&buffer, 0);
    if (st == ZRN_STATUS_OK) st = camera.WriteXml(writer);
    if (st == ZRN_STATUS_OK) st = writer.End();
    text = Text(buffer);
    return st;
}

// A document of the internal format with the body given (the header as the writer makes it).
inline std::string Document(const std::string& body) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.Begin(&buffer, 0);
    writer.End();
    std::string text = Text(buffer);
    const size_t close = text.rfind("</zov>");
    return text.substr(0, close) + body + text.substr(close);
}

// The part of a document from its first element of the body on (the header holds the date).
inline std::string Body(const std::string& text, const char* first) {
    const size_t at = text.find(first);
    return at == std::string::npos ? std::string() : text.substr(at);
}

}  // namespace corvanetest
