/*
 * Works out the camera's current overall magnification, x100, from two register reads. RunStep
 * issues the optical position read and then the digital one, keeping each answer in a member
 * because the function returns between them. The last working step converts both, multiplies them,
 * bounds the product to the camera's range and sets it as the sequence's result.
 */
#include "hitachi/MessageSequenceHitachi454RZoomGet.h"
#include <algorithm>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RZoomGet::ZRN_MessageSequenceHitachi454RZoomGet() = default;

ZRN_MessageSequenceHitachi454RZoomGet::~ZRN_MessageSequenceHitachi454RZoomGet() = default;

// The camera and its parameters are fetched again on each call, and a missing one ends the
// sequence before either is used.
ZRN_Status ZRN_MessageSequenceHitachi454RZoomGet::RunStep() {
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!GetCameraObject() || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetZoom step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = ReadWord(ZOOM_POSITION, L"<GetZoomOptical>", child);
                return Issue(ZRN_SITE, st, child);
            case 2:
                st = GetChildValue(m_opticalPosition);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 3:
                st = ReadByte(DIGITAL_MAGNIFICATION, L"<GetZoomDigital>", child);
                return Issue(ZRN_SITE, st, child);
            case 4:
                // The division truncates: a register value of 129 gives 25600 / 128 = 200, which
                // is 2x. Handling 1 and below apart also avoids a division by zero at 1 and an
                // unsigned wrap at 0.
                st = GetChildValue(m_digitalRegister);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // 25600 / (value - 1); a value of 1 or less is no digital magnification (1x).
                m_digital = m_digitalRegister <= 1 ? 100 : 25600 / (m_digitalRegister - 1);
                break;
            case 5:
                st = params->ZoomPositionToMagnification(static_cast<int32_t>(m_opticalPosition), m_optical);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // Both factors are x100, so one 100 is divided out: 2300 optical with 200 digital
                // gives 4600. The product is formed in 64 bits so that it cannot overflow before
                // the division.
                m_total = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(m_optical)) * m_digital / 100);
                ZRN_LOG(ZRN_LOG_EVENT, L"RunGetZoom                                   Optical = %d  Digital = %d  Total = %d",
                        m_optical, static_cast<int>(m_digital), static_cast<int>(m_total));
                {
                    // The camera's magnification stays within its range (the optical one unless a
                    // digital maximum was read): at the tele limit the digital register's reading
                    // would otherwise multiply the optical end past anything the lens does.
                    int32_t bounded = static_cast<int32_t>(std::min<uint32_t>(m_total, 0x7FFFFFFFu));
                    // The value was capped at the largest int32_t beforehand, so the signed copy
                    // handed to the clamp cannot turn negative.
                    GetCameraObject()->ClampZoomMagnification(bounded);
                    m_total = static_cast<uint32_t>(bounded);
                }
                // Set only after the clamp, so the result and m_total hold the same bounded value.
                st = SetResultUint(m_total);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            default:
                return Succeed();
        }
    }
}
