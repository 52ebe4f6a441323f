/*
 * Gives the ZRN_Camera sources short names for the read and write states, a test for reads that
 * are still open, and a table from axis to feature. The table is indexed by axis number, so its
 * rows must stay in the order of the axis constants in ZRN_CameraParameters.
 */
#pragma once
// Status shorthands and small helpers that the ZRN_Camera source files share.
#include <cstdint>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/Status.h"

namespace ZRN_CameraInternal {

inline constexpr ZRN_Status kNotRead = ZRN_STATUS_COM_READ_STATUS_NOT_READ;
inline constexpr ZRN_Status kReadInProgress = ZRN_STATUS_COM_READ_STATUS_IN_PROGRESS;
inline constexpr ZRN_Status kReadError = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
inline constexpr ZRN_Status kReadDelayed = ZRN_STATUS_COM_READ_STATUS_DELAYED;
inline constexpr ZRN_Status kNotWritten = ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
inline constexpr ZRN_Status kWriteInProgress = ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
inline constexpr ZRN_Status kWriteError = ZRN_STATUS_COM_WRITE_STATUS_WRITE_ERROR;

// A delayed read still counts as pending. kReadError does not: a failed read has ended, so it is
// not something to wait for.
inline bool IsPendingRead(ZRN_Status s) {
    return s == kNotRead || s == kReadInProgress || s == kReadDelayed;
}

// The feature that gates re-reading an axis position after a move.
inline constexpr int32_t kAxisFeature[ZRN_CameraParameters::ZRN_AXIS_COUNT] = {
    ZRN_Camera::ZRN_FEATURE_PAN,           ZRN_Camera::ZRN_FEATURE_TILT,
    ZRN_Camera::ZRN_FEATURE_ZOOM,          ZRN_Camera::ZRN_FEATURE_FOCUS,
    ZRN_Camera::ZRN_FEATURE_IRIS,          ZRN_Camera::ZRN_FEATURE_SHUTTER_SPEED,
    ZRN_Camera::ZRN_FEATURE_GAIN_POSITION,
};

}  // namespace ZRN_CameraInternal
