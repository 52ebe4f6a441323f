/*
 * Converts between a camera's zoom register positions and magnifications times 100 by straight
 * lines between table rows, and looks up IR registers for the per-model classes. Both zoom
 * conversions first go through CheckZoomReady, which refuses while the zoom range is unread and
 * otherwise fits the table's last row to the span the camera reported. The table is a copy made on
 * first use and guarded by m_zoomLock. That mutex is not recursive, so the check must be over
 * before a conversion takes the lock itself.
 */
#include "camera/CameraParameters.h"
#include <cstdlib>
#include <iterator>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// The generic zoom table (the 23x block camera's optics).
const ZRN_ZoomTableRow kZoomTableA[] = {
    {0, 100},     {1200, 130},  {1772, 160},  {2780, 200},  {3668, 270},  {4328, 350},  {4876, 450},
    {5104, 500},  {5504, 620},  {5764, 800},  {6136, 900},  {6480, 1110}, {6712, 1290}, {6912, 1480},
    {7084, 1700}, {7200, 1910}, {7256, 2050}, {7292, 2130}, {65535, 2300},
};

// Distance modulo 65536, taken as 0..65535.
int32_t Wrap16(int64_t value) {
    // The remainder of a negative number is negative in C++, so 65536 is added before the second
    // modulo: -20 becomes 65516, while 65536 becomes 0.
    return static_cast<int32_t>(((value % 65536) + 65536) % 65536);
}

}  // namespace

ZRN_CameraParameters::ZRN_CameraParameters() {
    m_axes[ZRN_AXIS_ZOOM].m_readPosition = 100;
}

ZRN_CameraParameters::~ZRN_CameraParameters() = default;

// The rows belong to the program's constant data, so the caller must not free them. A class that
// overrides this must supply at least two rows, or EnsureZoomTable fails.
ZRN_Status ZRN_CameraParameters::GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count) {
    rows = kZoomTableA;
    count = static_cast<uint32_t>(std::size(kZoomTableA));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParameters::VideoFormatToRegister(int32_t /*format*/, int32_t& reg) {
    reg = 0;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_CameraParameters::RegisterToVideoFormat(int32_t /*reg*/, int32_t& format) {
    format = -1;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_CameraParameters::ResetModelLimits() {
    m_irisMin = 0;
    m_irisMax = 0;
    m_gainMin = 0;
    m_gainMax = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParameters::IrTypeToRegisterFrom(const int32_t (&registers)[3], int32_t irType, int32_t& reg) {
    if (irType < 0 || irType > 2) {
        reg = 0;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    reg = registers[irType];
    return ZRN_STATUS_OK;
}

// The first match wins: with registers {5, 7, 7}, register 7 gives type 1. An unknown register
// gives type 0 as well as a failure, and since 0 is also a valid type, callers must look at the
// status.
ZRN_Status ZRN_CameraParameters::RegisterToIrTypeFrom(const int32_t (&registers)[3], int32_t reg, int32_t& irType) {
    for (int32_t i = 0; i < 3; ++i) {
        if (registers[i] == reg) {
            irType = i;
            return ZRN_STATUS_OK;
        }
    }
    irType = 0;
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

ZRN_Status ZRN_CameraParameters::EnsureZoomTable() {
    // Copied only once, so a last row fitted to the camera is not overwritten. This cannot move to
    // the constructor, where the virtual GetZoomTable would not reach a derived class.
    if (!m_zoomTable.empty()) return ZRN_STATUS_OK;
    const ZRN_ZoomTableRow* rows = nullptr;
    uint32_t count = 0;
    ZRN_Status st = GetZoomTable(rows, count);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!rows || count < 2) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    m_zoomTable.assign(rows, rows + count);
    return ZRN_STATUS_OK;
}

// Returns by value, so the caller reads it without the lock. It does not fit the last row itself,
// which stays at the model's 65535 until UpdateZoomTableEnd has run.
std::vector<ZRN_ZoomTableRow> ZRN_CameraParameters::GetZoomTableCopy() {
    std::lock_guard<std::mutex> lock(m_zoomLock);
    if (EnsureZoomTable() != ZRN_STATUS_OK) return {};
    return m_zoomTable;
}

ZRN_Status ZRN_CameraParameters::UpdateZoomTableEnd() {
    const ZRN_Status state = m_zoomRangeState.load();
    if (state != ZRN_STATUS_OK) return ZRN_FAIL(state);
    std::lock_guard<std::mutex> lock(m_zoomLock);
    ZRN_Status st = EnsureZoomTable();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The tele position may lie below the wide one, hence the absolute value: wide 65535 and tele
    // 58111 give a span of 7424, which replaces 65535 in the last row.
    const int32_t span = std::abs(m_zoomTelePosition.load() - m_zoomWidePosition.load());
    ZRN_ZoomTableRow& last = m_zoomTable.back();
    if (last.m_position != span) last.m_position = span;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParameters::CheckZoomReady() {
    const ZRN_Status state = m_zoomRangeState.load();
    // The read state is passed on unchanged, so the caller can tell a range not yet read from a
    // real failure.
    if (state != ZRN_STATUS_OK) return state;
    ZRN_Status st = UpdateZoomTableEnd();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParameters::ZoomPositionToMagnification(int32_t position, int32_t& magnification) {
    ZRN_Status st = CheckZoomReady();
    if (st != ZRN_STATUS_OK) return st;
    // Register positions count down from the wide end and wrap. With wide at 0, position 65036
    // gives a distance of 500, which lies between rows 0 and 1200 and yields 100 + 30 * 500 / 1200
    // = 112.
    const int32_t distance = Wrap16(static_cast<int64_t>(m_zoomWidePosition.load()) - position);
    std::lock_guard<std::mutex> lock(m_zoomLock);
    const std::vector<ZRN_ZoomTableRow>& t = m_zoomTable;
    int32_t result = 0;
    // Distances at or past the last row are held at its magnification, 2300 in the generic table.
    if (distance >= t.back().m_position) {
        result = t.back().m_magnification;
    } else {
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i].m_position >= distance) {
                const int32_t span = t[i].m_position - t[i - 1].m_position;
                result = t[i - 1].m_magnification;
                // Two rows at the same position would divide by zero; the lower row's
                // magnification is used then.
                if (span != 0)
                    result += (t[i].m_magnification - t[i - 1].m_magnification) * (distance - t[i - 1].m_position) / span;
                break;
            }
        }
    }
    magnification = result;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParameters::MagnificationToZoomPosition(int32_t magnification, int32_t& position) {
    ZRN_Status st = CheckZoomReady();
    if (st != ZRN_STATUS_OK) return st;
    std::lock_guard<std::mutex> lock(m_zoomLock);
    const std::vector<ZRN_ZoomTableRow>& t = m_zoomTable;
    // Starts at the wide end, which is also the answer for any magnification at or below the first
    // row's.
    int32_t c = t.front().m_position;
    if (magnification >= t.back().m_magnification) {
        c = t.back().m_position;
    } else if (magnification > t.front().m_magnification) {
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i].m_magnification >= magnification) {
                const int32_t span = t[i].m_magnification - t[i - 1].m_magnification;
                c = t[i - 1].m_position;
                if (span != 0)
                    c += (magnification - t[i - 1].m_magnification) * (t[i].m_position - t[i - 1].m_position) / span;
                break;
            }
        }
    }
    // Undoes the subtraction of the other direction. Integer division makes the round trip
    // inexact: 112 gives 12 * 1200 / 30 = 480 and, with wide at 0, position 65056 instead of
    // 65036.
    position = Wrap16(static_cast<int64_t>(m_zoomWidePosition.load()) - c);
    return ZRN_STATUS_OK;
}
