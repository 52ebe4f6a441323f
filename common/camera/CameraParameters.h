#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>
#include "camera/CameraAxisState.h"
#include "camera/CameraSetting.h"
#include "camera/ZoomTableRow.h"
#include "core/Status.h"

// The per-model limits of a camera, the model's conversions between camera register values and
// the values the system works in, and the live lens and axis values as last written and read.
// The generic class is the base of the per-model classes; it carries the generic zoom table.
//
// Each object keeps its own copy of its model's zoom table: the end of the table follows the
// zoom span that this camera read, so one camera's span never changes another camera's
// magnifications. Fields are atomic (codecs on the transport threads read limits while the
// camera's completions write them); changes that span several fields are made under the
// owning camera's lock.
class ZRN_CameraParameters {
public:
    enum : int32_t {
        ZRN_AXIS_PAN = 0,
        ZRN_AXIS_TILT = 1,
        ZRN_AXIS_ZOOM = 2,
        ZRN_AXIS_FOCUS = 3,
        ZRN_AXIS_IRIS = 4,
        ZRN_AXIS_SHUTTER = 5,
        ZRN_AXIS_GAIN = 6,
        ZRN_AXIS_COUNT = 7,
    };

    ZRN_CameraParameters();
    virtual ~ZRN_CameraParameters();
    ZRN_CameraParameters(const ZRN_CameraParameters&) = delete;
    ZRN_CameraParameters& operator=(const ZRN_CameraParameters&) = delete;

    // The model's stored zoom table (rows in rising order; the last row's position is 65535).
    virtual ZRN_Status GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count);
    // IR type 0 "Visible", 1 "850 nM", 2 "950 nM" and the model's register; others 0 and 200.
    virtual ZRN_Status IrTypeToRegister(int32_t irType, int32_t& reg) = 0;
    virtual ZRN_Status RegisterToIrType(int32_t reg, int32_t& irType) = 0;
    virtual ZRN_Status RegisterToBrightness(int32_t reg, int32_t& brightness) = 0;
    virtual ZRN_Status BrightnessToRegister(int32_t brightness, int32_t& reg) = 0;
    // Register 0 and 202 here: only models with selectable output formats convert them.
    virtual ZRN_Status VideoFormatToRegister(int32_t format, int32_t& reg);
    virtual ZRN_Status RegisterToVideoFormat(int32_t reg, int32_t& format);
    // Iris and gain ranges 0..0 here; models with known ranges set theirs. Returns 0.
    virtual ZRN_Status ResetModelLimits();
    // Whether the model get answers a model type of the program's numbering, which the camera then
    // takes as its own (GetModelType). Block cameras answer their model byte instead.
    virtual bool ModelGetAnswersModelType() const { return true; }

    // The last row of this camera's table takes the zoom span read from the camera.
    ZRN_Status UpdateZoomTableEnd();
    // Zoom register position (as the camera reports it) to magnification x100 and back. Both
    // answer the zoom range read state while the range is not read, leaving the output alone.
    ZRN_Status ZoomPositionToMagnification(int32_t position, int32_t& magnification);
    ZRN_Status MagnificationToZoomPosition(int32_t magnification, int32_t& position);
    // A copy of this camera's zoom table as it stands (empty when the model has none).
    std::vector<ZRN_ZoomTableRow> GetZoomTableCopy();

    ZRN_CameraAxisState* GetAxisStates() { return m_axes; }
    ZRN_CameraAxisState& GetAxis(int32_t axis) { return m_axes[axis]; }

    // Fields.
    std::atomic<bool> m_defaultsToRead{true};
    std::atomic<bool> m_modelToRead{true};
    std::atomic<int32_t> m_modelType{-1};
    ZRN_CameraSetting m_autoFocus{0, ZRN_STATUS_OK, 0, ZRN_STATUS_OK};
    ZRN_CameraSetting m_autoIris{0, ZRN_STATUS_OK, 0, ZRN_STATUS_OK};
    ZRN_CameraSetting m_irType{0, ZRN_STATUS_OK, 0, ZRN_STATUS_OK};
    ZRN_CameraAxisState m_axes[ZRN_AXIS_COUNT];
    ZRN_CameraSetting m_maxDigitalZoom{100, ZRN_STATUS_OK, 100, ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_digitalZoomOff{100};
    std::atomic<int32_t> m_digitalZoomOn{1200};
    std::atomic<int32_t> m_zoomWidePosition{0};
    std::atomic<int32_t> m_zoomTelePosition{0};
    std::atomic<int32_t> m_zoomWideMagnification{100};
    std::atomic<int32_t> m_zoomTeleMagnification{100};
    std::atomic<ZRN_Status> m_zoomRangeState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_panMin{0};
    std::atomic<int32_t> m_panMax{35999};
    std::atomic<ZRN_Status> m_panLimitsState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_tiltMin{0};
    std::atomic<int32_t> m_tiltMax{35999};
    std::atomic<ZRN_Status> m_tiltLimitsState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_redGainMin{0};
    std::atomic<int32_t> m_redGainMax{0};
    std::atomic<ZRN_Status> m_redGainRangeState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_blueGainMin{0};
    std::atomic<int32_t> m_blueGainMax{0};
    std::atomic<ZRN_Status> m_blueGainRangeState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_brightnessMin{0};
    std::atomic<int32_t> m_brightnessMax{0};
    std::atomic<ZRN_Status> m_brightnessRangeState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<ZRN_Status> m_irisRangeState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_irisMin{0};
    std::atomic<int32_t> m_irisMax{0};
    std::atomic<ZRN_Status> m_gainRangeState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    std::atomic<int32_t> m_gainMin{0};
    std::atomic<int32_t> m_gainMax{0};

protected:
    // Helpers of the per-model classes: the three IR registers in IR-type order.
    static ZRN_Status IrTypeToRegisterFrom(const int32_t (&registers)[3], int32_t irType, int32_t& reg);
    static ZRN_Status RegisterToIrTypeFrom(const int32_t (&registers)[3], int32_t reg, int32_t& irType);

private:
    // Fills the copy from the model's table on first use; under m_zoomLock.
    ZRN_Status EnsureZoomTable();
    ZRN_Status CheckZoomReady();

    std::mutex m_zoomLock;
    std::vector<ZRN_ZoomTableRow> m_zoomTable;
};
