/*
 * Checks the conversions and limits that camera parameter objects provide: zoom positions against
 * magnifications, IR types, brightness and video formats against registers, and the values a model
 * starts with. The objects are used bare, without a camera or a link, so a test writes the zoom
 * range and its read state straight into the public fields before it converts anything. That order
 * matters, because the zoom conversions return the state of the range until it is OK. Zoom
 * positions wrap at 65536 and are counted downwards from the wide end, while the tables hold plain
 * distances from that end. The last row of a table follows the span of its own object, and several
 * tests pin that down.
 */
#include <gtest/gtest.h>
#include <memory>
#include "camera/CameraParameters.h"
#include "cameras/CameraParametersCorvane.h"
#include "cameras/CameraParametersHitachi454R.h"
#include "cameras/CameraParametersHitachi654R.h"
#include "cameras/CameraParametersHitachiDisc220.h"

namespace {

// The generic class leaves the IR and brightness registers to the models; a minimal model
// with the generic zoom table.
class GenericParameters : public ZRN_CameraParameters {
public:
    ZRN_Status IrTypeToRegister(int32_t irType, int32_t& reg) override { reg = irType; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToIrType(int32_t reg, int32_t& irType) override { irType = reg; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& b) override { b = reg; return ZRN_STATUS_OK; }
    ZRN_Status BrightnessToRegister(int32_t b, int32_t& reg) override { reg = b; return ZRN_STATUS_OK; }
};

// Takes the place of reading the range from a camera. The state has to become OK along with the
// two positions, or the conversions return early and leave their outputs alone.
void SetZoomRange(ZRN_CameraParameters& p, int32_t wide, int32_t tele) {
    p.m_zoomWidePosition = wide;
    p.m_zoomTelePosition = tele;
    p.m_zoomRangeState = ZRN_STATUS_OK;
}

// Maps a value into 0..65535. In C++ the remainder of a negative number is negative, hence the
// addition and the second modulo: -7292 becomes 58244.
int32_t Wrap(int32_t v) { return ((v % 65536) + 65536) % 65536; }

}  // namespace

TEST(CameraParametersZoom, WorkedExampleOfTableA) {
    ZRN_CameraParametersHitachi454R p;
    // The span is the size of the difference between the two ends, 7292 here, whichever of them is
    // larger.
    SetZoomRange(p, 0, 7292);
    int32_t magnification = -1;
    // The end of the range reports 23.00x.
    ASSERT_EQ(ZRN_STATUS_OK, p.ZoomPositionToMagnification(Wrap(-7292), magnification));
    EXPECT_EQ(2300, magnification);
    // This position lies 2780 below the wide end at 0, and the table gives 2.00x for that
    // distance.
    ASSERT_EQ(ZRN_STATUS_OK, p.ZoomPositionToMagnification(65536 - 2780, magnification));
    EXPECT_EQ(200, magnification);
    int32_t position = -1;
    ASSERT_EQ(ZRN_STATUS_OK, p.MagnificationToZoomPosition(2000, position));
    // The way back yields a wrapped position too: 20.00x is 7236 from the wide end, and 65536 -
    // 7236 = 58300.
    EXPECT_EQ(58300, position);
    const std::vector<ZRN_ZoomTableRow> table = p.GetZoomTableCopy();
    ASSERT_EQ(19u, table.size());
    // The conversions have replaced the stored end of 65535 with the span of this camera.
    EXPECT_EQ(7292, table.back().m_position);
    EXPECT_EQ(2300, table.back().m_magnification);
}

TEST(CameraParametersZoom, EndsOfTheRangeAndOutsideIt) {
    ZRN_CameraParametersCorvane p;
    // The tele end is -7900 before wrapping, which the camera would report as 57636. The wide end
    // is not 0 here, so a conversion that forgot to subtract it would fail.
    SetZoomRange(p, 1000, 1000 - 8900);
    int32_t m = 0, position = 0;
    ASSERT_EQ(ZRN_STATUS_OK, p.ZoomPositionToMagnification(Wrap(1000 - 8900), m));
    EXPECT_EQ(3500, m);
    ASSERT_EQ(ZRN_STATUS_OK, p.ZoomPositionToMagnification(1000, m));  // the wide end
    EXPECT_EQ(100, m);
    ASSERT_EQ(ZRN_STATUS_OK, p.MagnificationToZoomPosition(50, position));  // below 1x: the wide end
    EXPECT_EQ(1000, position);
    ASSERT_EQ(ZRN_STATUS_OK, p.MagnificationToZoomPosition(9999, position));  // above the top: the span
    EXPECT_EQ(Wrap(1000 - 8900), position);
    // Interpolation between two rows of table B, truncated: 1988 + 25 * 1152 / 50 = 2564.
    ASSERT_EQ(ZRN_STATUS_OK, p.MagnificationToZoomPosition(175, position));
    // 1000 - 2564 is -1564, which wraps to 63972.
    EXPECT_EQ(Wrap(1000 - 2564), position);
}

// The boundary case where the span is as large as the stored last position: the update succeeds
// and the row keeps its value.
TEST(CameraParametersZoom, SpanEqualToTheStoredEndLeavesTheTable) {
    ZRN_CameraParametersHitachi654R p;
    SetZoomRange(p, 0, 65535);
    ASSERT_EQ(ZRN_STATUS_OK, p.UpdateZoomTableEnd());
    EXPECT_EQ(65535, p.GetZoomTableCopy().back().m_position);
}

// The outputs start with odd values so that any write to them shows. A caller keeps its old values
// when the range is missing, and receives the state of the range itself as the reason.
TEST(CameraParametersZoom, BeforeTheRangeIsReadNothingChanges) {
    ZRN_CameraParametersHitachi454R p;
    int32_t m = 1234, position = 4321;
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, p.ZoomPositionToMagnification(100, m));
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, p.MagnificationToZoomPosition(200, position));
    p.m_zoomRangeState = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, p.ZoomPositionToMagnification(100, m));
    EXPECT_EQ(1234, m);
    EXPECT_EQ(4321, position);
}

// Guards against a table end shared between objects of one class. With a shared row, the 9000 of
// the second camera would still be in place when the first one converts or copies its table.
TEST(CameraParametersZoom, EachCameraKeepsItsOwnTableEnd) {
    ZRN_CameraParametersCorvane first, second;
    SetZoomRange(first, 0, 8000);
    SetZoomRange(second, 0, 9000);
    int32_t m1 = 0, m2 = 0;
    ASSERT_EQ(ZRN_STATUS_OK, first.ZoomPositionToMagnification(Wrap(-8000), m1));
    ASSERT_EQ(ZRN_STATUS_OK, second.ZoomPositionToMagnification(Wrap(-9000), m2));
    // The first camera's end still follows its own span after the second read another one.
    ASSERT_EQ(ZRN_STATUS_OK, first.ZoomPositionToMagnification(Wrap(-8000), m1));
    EXPECT_EQ(3500, m1);
    EXPECT_EQ(3500, m2);
    EXPECT_EQ(8000, first.GetZoomTableCopy().back().m_position);
    EXPECT_EQ(9000, second.GetZoomTableCopy().back().m_position);
    // A third camera of the class starts from the stored table.
    ZRN_CameraParametersCorvane third;
    EXPECT_EQ(65535, third.GetZoomTableCopy().back().m_position);
}

TEST(CameraParametersZoom, TablesPerClass) {
    struct Case {
        const char* name;
        std::unique_ptr<ZRN_CameraParameters> p;
        size_t rows;
        // Magnification of the last row in hundredths, so 2300 is 23.00x.
        int32_t top;
    };
    Case cases[] = {
        {"generic", std::make_unique<GenericParameters>(), 19, 2300},
        {"23x", std::make_unique<ZRN_CameraParametersHitachi454R>(), 19, 2300},
        {"35x", std::make_unique<ZRN_CameraParametersHitachi654R>(), 21, 3500},
        {"HD 20x", std::make_unique<ZRN_CameraParametersHitachiDisc220>(), 20, 2000},
        {"maker", std::make_unique<ZRN_CameraParametersCorvane>(), 21, 3500},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ZRN_ZoomTableRow> table = c.p->GetZoomTableCopy();
        ASSERT_EQ(c.rows, table.size());
        EXPECT_EQ(0, table.front().m_position);
        EXPECT_EQ(100, table.front().m_magnification);
        // No range has been set, so the table still ends at its stored position.
        EXPECT_EQ(65535, table.back().m_position);
        EXPECT_EQ(c.top, table.back().m_magnification);
        // Both columns must rise strictly. Interpolation from a magnification divides by the gap
        // between two neighbouring rows, and equal magnifications would make that divisor zero.
        for (size_t i = 1; i < table.size(); ++i) {
            EXPECT_LT(table[i - 1].m_position, table[i].m_position);
            EXPECT_LT(table[i - 1].m_magnification, table[i].m_magnification);
        }
    }
}

TEST(CameraParametersConversions, IrTypesAndBrightnessPerModel) {
    struct Case {
        const char* name;
        std::unique_ptr<ZRN_CameraParameters> p;
        // Indexed by IR type, so the second entry is the register value for type 1.
        int32_t registers[3];
        // Register value that stands for brightness 0; the two scales differ by this constant
        // alone.
        int32_t offset;
    };
    Case cases[] = {
        {"23x", std::make_unique<ZRN_CameraParametersHitachi454R>(), {0, 194, 193}, 91},
        {"35x", std::make_unique<ZRN_CameraParametersHitachi654R>(), {224, 226, 225}, 116},
        {"HD 20x", std::make_unique<ZRN_CameraParametersHitachiDisc220>(), {0, 194, 193}, 91},
        {"maker", std::make_unique<ZRN_CameraParametersCorvane>(), {224, 226, 225}, 116},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t type = 0; type < 3; ++type) {
            int32_t reg = -1, back = -1;
            EXPECT_EQ(ZRN_STATUS_OK, c.p->IrTypeToRegister(type, reg));
            EXPECT_EQ(c.registers[type], reg);
            EXPECT_EQ(ZRN_STATUS_OK, c.p->RegisterToIrType(reg, back));
            EXPECT_EQ(type, back);
        }
        int32_t reg = -1;
        // Type 3 is one past the last valid type. The output becomes 0, which is also a valid
        // register value on some models, so only the status tells a failure from a result.
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, c.p->IrTypeToRegister(3, reg));
        EXPECT_EQ(0, reg);
        int32_t value = 0;
        EXPECT_EQ(ZRN_STATUS_OK, c.p->RegisterToBrightness(c.offset + 7, value));
        EXPECT_EQ(7, value);
        // Negative brightness is shifted like any other value and not clamped: with an offset of
        // 91, -3 gives 88.
        EXPECT_EQ(ZRN_STATUS_OK, c.p->BrightnessToRegister(-3, value));
        EXPECT_EQ(c.offset - 3, value);
    }
    int32_t type = -1;
    ZRN_CameraParametersHitachi454R x23;
    EXPECT_EQ(ZRN_STATUS_OK, x23.RegisterToIrType(193, type));
    EXPECT_EQ(2, type);
    ZRN_CameraParametersCorvane maker;
    // The same register value means type 2 on the 23x model and nothing on this one. The type
    // still holds 2 from the call above, so the 0 below shows that a failure overwrites it.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, maker.RegisterToIrType(193, type));
    EXPECT_EQ(0, type);
}

TEST(CameraParametersConversions, VideoFormatsOnlyOnTheHdCamera) {
    ZRN_CameraParametersHitachiDisc220 hd;
    // Each pair is a format followed by its register value, and the loop checks both directions.
    const int32_t formats[][2] = {{12, 0x00}, {0, 0x01},  {8, 0x02},  {13, 0x03}, {17, 0x10}, {1, 0x11},
                                  {10, 0x12}, {18, 0x13}, {15, 0x30}, {2, 0x31},  {9, 0x32},  {16, 0x33}};
    for (const auto& f : formats) {
        int32_t reg = -1, format = -1;
        EXPECT_EQ(ZRN_STATUS_OK, hd.VideoFormatToRegister(f[0], reg));
        EXPECT_EQ(f[1], reg);
        EXPECT_EQ(ZRN_STATUS_OK, hd.RegisterToVideoFormat(f[1], format));
        EXPECT_EQ(f[0], format);
    }
    int32_t reg = -1, format = 0;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, hd.VideoFormatToRegister(3, reg));
    // The two directions fail differently: an unknown format gives register 0, an unknown register
    // gives format -1. Register 0 belongs to format 12, so the status has to be checked.
    EXPECT_EQ(0, reg);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, hd.RegisterToVideoFormat(0x20, format));
    EXPECT_EQ(-1, format);

    ZRN_CameraParametersCorvane maker;
    ZRN_CameraParametersHitachi454R x23;
    for (ZRN_CameraParameters* p : {static_cast<ZRN_CameraParameters*>(&maker), static_cast<ZRN_CameraParameters*>(&x23)}) {
        reg = -1;
        format = 0;
        // Format 2 and register 0x31 are a valid pair on the HD camera, so the refusal comes from
        // the class and not from the value.
        EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, p->VideoFormatToRegister(2, reg));
        EXPECT_EQ(0, reg);
        EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, p->RegisterToVideoFormat(0x31, format));
        EXPECT_EQ(-1, format);
    }
}

TEST(CameraParametersLimits, ResetModelLimitsByModel) {
    struct Case {
        int32_t model;
        int32_t irisMin, irisMax, gainMax, brightnessMax;
    };
    const Case cases[] = {{6, 1, 100, 0, 0},  {7, 1, 100, 0, 0},  {10, 1, 100, 0, 0},
                          {9, 0, 17, 15, 31}, {13, 0, 17, 15, 31}, {8, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ZRN_CameraParametersCorvane p;
        p.m_modelType = c.model;
        // The minimums start at 55 so that a reset which skipped one of them would be noticed,
        // even where the expected value is 0.
        p.m_irisMin = 55;
        p.m_gainMin = 55;
        p.m_brightnessMin = 55;
        // The reset changes limits only; a read state that is already under way has to survive it.
        p.m_irisRangeState = ZRN_STATUS_COM_READ_STATUS_DELAYED;
        EXPECT_EQ(ZRN_STATUS_OK, p.ResetModelLimits());
        EXPECT_EQ(c.irisMin, p.m_irisMin);
        EXPECT_EQ(c.irisMax, p.m_irisMax);
        EXPECT_EQ(0, p.m_gainMin);
        EXPECT_EQ(c.gainMax, p.m_gainMax);
        EXPECT_EQ(0, p.m_brightnessMin);
        EXPECT_EQ(c.brightnessMax, p.m_brightnessMax);
        EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_DELAYED, p.m_irisRangeState);
    }
    ZRN_CameraParametersHitachi454R x23;
    x23.m_irisMax = 9;
    x23.m_gainMax = 9;
    x23.m_brightnessMax = 9;
    x23.ResetModelLimits();
    EXPECT_EQ(0, x23.m_irisMax);
    EXPECT_EQ(0, x23.m_gainMax);
    EXPECT_EQ(9, x23.m_brightnessMax);  // the generic reset leaves the brightness range
}

TEST(CameraParametersLimits, InitialValues) {
    ZRN_CameraParametersCorvane p;
    EXPECT_TRUE(p.m_defaultsToRead);
    EXPECT_TRUE(p.m_modelToRead);
    // No model is known yet. Resetting the limits in this state gives zeros, as the -1 case of the
    // previous test shows.
    EXPECT_EQ(-1, p.m_modelType);
    EXPECT_EQ(100, p.m_maxDigitalZoom.m_writeValue);
    EXPECT_EQ(100, p.m_maxDigitalZoom.m_readValue);
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, p.m_maxDigitalZoom.m_readState);
    EXPECT_EQ(100, p.m_digitalZoomOff);
    EXPECT_EQ(1200, p.m_digitalZoomOn);
    EXPECT_EQ(35999, p.m_panMax);
    EXPECT_EQ(35999, p.m_tiltMax);
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        EXPECT_EQ(32768, p.GetAxis(axis).m_speedSetting);
        // Zoom is the one axis that does not start at 0; its 100 matches the 1.00x at the wide end
        // of the zoom tables.
        EXPECT_EQ(axis == ZRN_CameraParameters::ZRN_AXIS_ZOOM ? 100 : 0, p.GetAxis(axis).m_readPosition);
    }
}
