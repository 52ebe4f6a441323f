/*
 * Refreshes the stored zoom limits from the camera and reports the magnification range. RunStep
 * reads the wide limit and then the tele limit, holds both in members, and copies them to the
 * camera parameters in one locked step. The range in the results comes from the link's model type
 * and not from the limits just read.
 */
#include "hitachi/MessageSequenceHitachi454RZoomRangeGet.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RZoomRangeGet::ZRN_MessageSequenceHitachi454RZoomRangeGet() = default;

ZRN_MessageSequenceHitachi454RZoomRangeGet::~ZRN_MessageSequenceHitachi454RZoomRangeGet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RZoomRangeGet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!camera || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetZoom step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = ReadWord(ZOOM_WIDE_LIMIT, L"<GetZoomWideLimit>", child);
                return Issue(ZRN_SITE, st, child);
            case 2:
                // Only held here: the parameters stay untouched until the tele limit has arrived
                // too, so a failed second read leaves the earlier pair in place.
                st = GetChildValue(m_wideLimit);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 3:
                st = ReadWord(ZOOM_TELE_LIMIT, L"<GetZoomTeleLimit>", child);
                return Issue(ZRN_SITE, st, child);
            case 4:
                st = GetChildValue(m_teleLimit);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            // The braces end the lock with this step; it is taken after both requests are finished
            // and so is not held while waiting for the camera.
            case 5: {
                // Both limits together, as the conversions of the zoom positions read them.
                ZRN_Lock lock(camera->GetLock());
                params->m_zoomWidePosition = static_cast<int32_t>(m_wideLimit);
                params->m_zoomTelePosition = static_cast<int32_t>(m_teleLimit);
                break;
            }
            case 6: {
                // Magnifications are x100, so 2300 means 23x. A model type not listed gets 100,
                // which makes the range 100 to 100, no zoom at all. The inner breaks leave only
                // this switch.
                switch (GetLinkModelType()) {
                    case 1: m_maximum = 2300; break;
                    case 2: m_maximum = 3500; break;
                    case 11: m_maximum = 2000; break;
                    default: m_maximum = 100; break;
                }
                // Clearing first makes the minimum the first result and the maximum the second,
                // whatever the list held before.
                ClearResults();
                st = AddResultUint(m_minimum);
                if (st == ZRN_STATUS_OK) st = AddResultUint(m_maximum);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetZoomZange read %d to %d step %d. --- Success", static_cast<int>(m_minimum),
                        static_cast<int>(m_maximum), m_step);
                return Succeed();
        }
    }
}
