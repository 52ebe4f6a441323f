/*
 * Holds a frame rate as a fraction, the frames taken out of those available, and converts it to
 * and from "n/m" text. Construction, copying and parsing all go through Set, so its range checks
 * guard each way in.
 */
#include "properties/FrameRate.h"
#include <cwchar>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kMaxFrames = 256;
}  // namespace

ZRN_FrameRate::ZRN_FrameRate(int32_t numerator, int32_t denominator) {
    Set(numerator, denominator);
}

ZRN_FrameRate::ZRN_FrameRate(const ZRN_FrameRate& other) {
    Set(other.m_numerator, other.m_denominator);
}

ZRN_FrameRate& ZRN_FrameRate::operator=(const ZRN_FrameRate& other) {
    if (this != &other) Set(other.m_numerator, other.m_denominator);
    return *this;
}

// Checks everything before storing, so a refused pair leaves the old one whole. 0/1 and 30/30
// pass; 31/30 does not.
ZRN_Status ZRN_FrameRate::Set(int32_t numerator, int32_t denominator) {
    // Compared unsigned, so a negative count is out of range too.
    if (static_cast<uint32_t>(numerator) > kMaxFrames) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Frame rate numerator %d out of range", numerator);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // Zero is refused here, which keeps the fraction defined.
    if (denominator < 1 || static_cast<uint32_t>(denominator) > kMaxFrames) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Frame rate denominator %d out of range", denominator);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (numerator > denominator) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Frame rate %d/%d takes more frames than it has", numerator, denominator);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_numerator = numerator;
    m_denominator = denominator;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FrameRate::Parse(const std::wstring& text) {
    int numerator = 0;
    int denominator = 0;
    // Fewer than two numbers is a failure, and the stored rate stays unchanged.
    if (std::swscanf(text.c_str(), L"%d/%d", &numerator, &denominator) < 2) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Frame rate text is not n/m");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    ZRN_Status status = Set(numerator, denominator);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Produces the form that Parse reads back, for example "15/30"; the fraction is not reduced.
std::wstring ZRN_FrameRate::ToString() const {
    return std::to_wstring(m_numerator) + L"/" + std::to_wstring(m_denominator);
}
