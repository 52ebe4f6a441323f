/*
 * Keeps one maker function per camera class in a process-wide table and builds cameras through it.
 * Start-up code fills the rows with Register, and IsComplete can confirm that none is empty.
 * Create turns a model number into a class, gets the object from CreateOfClass and sets its model,
 * so the class must be registered before either is called. Both hand back null on failure, and the
 * caller owns what they return.
 */
#include "camera/CameraFactory.h"
#include <atomic>
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Rows start out null, which IsRegistered and CreateOfClass read as not registered. Each row is
// atomic by itself, so registering needs no lock.
std::atomic<ZRN_CameraFactory::Maker> g_makers[ZRN_CameraFactory::ZRN_CLASS_COUNT] = {};

bool InTable(int32_t cameraClass) { return cameraClass >= 0 && cameraClass < ZRN_CameraFactory::ZRN_CLASS_COUNT; }

}  // namespace

ZRN_Status ZRN_CameraFactory::Register(int32_t cameraClass, Maker maker) {
    if (!InTable(cameraClass)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - No camera class %d in the factory's table", cameraClass);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    g_makers[cameraClass].store(maker);
    return ZRN_STATUS_OK;
}

bool ZRN_CameraFactory::IsRegistered(int32_t cameraClass) {
    return InTable(cameraClass) && g_makers[cameraClass].load() != nullptr;
}

bool ZRN_CameraFactory::IsComplete() {
    for (int32_t cameraClass = 0; cameraClass < ZRN_CLASS_COUNT; ++cameraClass) {
        if (!IsRegistered(cameraClass)) return false;
    }
    return true;
}

ZRN_Status ZRN_CameraFactory::CreateOfClass(int32_t cameraClass, int32_t protocol, ZRN_Camera*& camera) {
    camera = nullptr;
    if (!InTable(cameraClass)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - No camera class %d in the factory's table", cameraClass);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // Loaded once into a local, so the null test and the call below use the same pointer even if
    // Register empties the row in between.
    const Maker maker = g_makers[cameraClass].load();
    if (!maker) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Camera class %d is not registered; no camera made on protocol %d",
                cameraClass, protocol);
        return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    camera = maker(protocol);
    if (!camera) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraFactory::Create(int32_t protocol, int32_t model, ZRN_Camera*& camera) {
    camera = nullptr;
    // Model 11 falls in the gap between the two ranges and is refused just like 5 or 16.
    const bool line = (model >= 6 && model <= 10) || (model >= 12 && model <= 15);
    if (!line) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - No camera class for model %d on protocol %d", model, protocol);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // The new object stays in a local until SetModelType has succeeded. If that fails it is
    // deleted here and the caller's pointer is still null.
    ZRN_Camera* made = nullptr;
    ZRN_Status st = CreateOfClass(ZRN_CLASS_CORVANE, protocol, made);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = made->SetModelType(model);
    if (st != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(st);
    }
    camera = made;
    return ZRN_STATUS_OK;
}
