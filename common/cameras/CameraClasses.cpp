/*
 * Links each camera class number to a function that makes the camera, and enters the pairs in the
 * factory's table. The makers share one signature so that they all fit the factory's Maker type,
 * and each returns null when the allocation fails.
 */
#include "cameras/CameraClasses.h"
#include <new>
#include "camera/CameraFactory.h"
#include "cameras/CameraCorvane.h"
#include "cameras/CameraHitachi454R.h"
#include "cameras/CameraHitachi654R.h"
#include "cameras/CameraHitachiDisc220.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// The only maker that passes the requested protocol on to its camera.
ZRN_Camera* MakeCorvane(int32_t protocol) { return new (std::nothrow) ZRN_CameraCorvane(protocol); }
// The block cameras are on the internal-camera protocol whatever the protocol asked for.
ZRN_Camera* MakeHitachi454R(int32_t) { return new (std::nothrow) ZRN_CameraHitachi454R(); }
ZRN_Camera* MakeHitachi654R(int32_t) { return new (std::nothrow) ZRN_CameraHitachi654R(); }
ZRN_Camera* MakeHitachiDisc220(int32_t) { return new (std::nothrow) ZRN_CameraHitachiDisc220(); }

}  // namespace

ZRN_Status ZRN_RegisterCameraClasses() {
    using F = ZRN_CameraFactory;
    // A new camera class needs both a maker above and a row here.
    const struct {
        int32_t cameraClass;
        F::Maker maker;
    } rows[] = {
        {F::ZRN_CLASS_CORVANE, &MakeCorvane},
        {F::ZRN_CLASS_HITACHI_454R, &MakeHitachi454R},
        {F::ZRN_CLASS_HITACHI_654R, &MakeHitachi654R},
        {F::ZRN_CLASS_HITACHI_DISC220, &MakeHitachiDisc220},
    };
    // Stops at the first failure; rows registered before it are not taken back.
    for (const auto& row : rows) {
        const ZRN_Status st = F::Register(row.cameraClass, row.maker);
        if (st != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Cameras - Camera class %d cannot be registered", row.cameraClass);
            return ZRN_FAIL(st);
        }
    }
    return ZRN_STATUS_OK;
}
