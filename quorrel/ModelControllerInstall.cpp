// ZRN_ModelController: software installs from a file the caller opened.
#include <memory>
#include <new>
#include "ModelController.h"
#include "QuorrelModel.h"
#include "camera/Camera.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_ModelController::InstallSoftware(ZRN_Camera* camera, int32_t type, ZRN_BufferDiskFile* file,
                                                ZRN_ModelEventSink* skip, uint32_t& token) {
    std::unique_ptr<ZRN_BufferDiskFile> owned(file);
    if (!owned || !camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return StartTransfer(camera, true, type, ZRN_DIRECTION_TO_DEVICE, skip, token, [&]() -> ZRN_Status {
        // The transfer reads the file from memory, so the file is closed before it starts.
        auto* image = new (std::nothrow) ZRN_BufferRam();
        if (!image) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        ZRN_Status st = owned->RewindRead();
        if (st == ZRN_STATUS_OK) st = image->CopyFrom(*owned);
        if (st == ZRN_STATUS_OK) st = image->RewindRead();
        owned.reset();
        if (st != ZRN_STATUS_OK) {
            delete image;
            return ZRN_FAIL(st);
        }
        // The camera takes the image whatever it answers.
        st = camera->InstallFileByType(type, image, m_model->GetFileCallback(), reinterpret_cast<uintptr_t>(camera));
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }, true);
}
