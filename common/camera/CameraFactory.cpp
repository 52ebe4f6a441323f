#include "camera/CameraFactory.h"
#include <new>
#include "camera/CameraCorvane.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_CameraFactory::Create(int32_t protocol, int32_t model, ZRN_Camera*& camera) {
    camera = nullptr;
    const bool line = (model >= 6 && model <= 10) || (model >= 12 && model <= 15);
    if (!line) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - No camera class for model %d on protocol %d", model, protocol);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_CameraCorvane* corvane = new (std::nothrow) ZRN_CameraCorvane(protocol);
    if (!corvane) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const ZRN_Status st = corvane->SetModelType(model);
    if (st != ZRN_STATUS_OK) {
        delete corvane;
        return ZRN_FAIL(st);
    }
    camera = corvane;
    return ZRN_STATUS_OK;
}
