/*
 * Checks how constraint texts become flags and factors, and how those move and size a control when
 * its window changes size. The parse table compares each text with the exact record it leaves. The
 * placement tests hand a base rectangle, the window's current size and its initial size to the
 * static ComputePlacement, so no window is needed. Where several controls are placed in one pass,
 * two carry values run from call to call, which makes the order of binding part of the result.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <string>
#include "geometry/Constraint.h"
#include "geometry/ResizeCtlList.h"
#include "support/LogCapture.h"

using Geometry::CBindCtlToConstraint;
using Geometry::CConstraint;
using Geometry::CResizeCtlList;

namespace {

// The record a text should leave. A factor is kept even where its flag lost out: "x+CX" ends with
// flag 0x0010 alone, yet cx is 1. M adds a bit to the plain one, so "MX" gives 0x0400 + 0x0004 =
// 0x0404.
struct ParseCase {
    const char* text;
    int answer;
    uint16_t flags;
    float x, y, cx, cy;
};

const ParseCase kParseCases[] = {
    // The texts the panels use.
    {"X", 1, 0x0004, 1.0f, 0, 0, 0},
    {"CX", 1, 0x0001, 0, 0, 1.0f, 0},
    {"CX+CY", 1, 0x0003, 0, 0, 1.0f, 1.0f},
    {"CX+Y", 1, 0x0009, 0, 1.0f, 1.0f, 0},
    {"X[.1]", 1, 0x0004, 0.1f, 0, 0, 0},
    {"CX[.1]", 1, 0x0001, 0, 0, 0.1f, 0},
    {"X[.1]+CX[.9]", 1, 0x0005, 0.1f, 0, 0.9f, 0},
    {"X[.2]+CX[.8]+Y[1]", 1, 0x000D, 0.2f, 1.0f, 0.8f, 0},
    {"CX[1]+CY[1]", 1, 0x0003, 0, 0, 1.0f, 1.0f},
    // C then something else stops; what came before stays.
    {"CZ", 0, 0, 0, 0, 0, 0},
    {"X+CZ", 0, 0x0004, 1.0f, 0, 0, 0},
    {"Cx", 0, 0, 0, 0, 0, 0},
    {"C", 0, 0, 0, 0, 0, 0},
    // Case matters; unknown terms set nothing; empty terms are skipped.
    {"cx", 1, 0, 0, 0, 0, 0},
    {"Q+X", 1, 0x0004, 1.0f, 0, 0, 0},
    {"++X++Y+", 1, 0x000C, 1.0f, 1.0f, 0, 0},
    {"", 1, 0, 0, 0, 0, 0},
    // Centred beats the plain terms of its direction, scaled beats centred.
    {"x+CX", 1, 0x0010, 0, 0, 1.0f, 0},
    {"y+Y[.5]+CY", 1, 0x0020, 0, 0.5f, 0, 1.0f},
    {"MX", 1, 0x0404, 1.0f, 0, 0, 0},
    {"MCX+x", 1, 0x0101, 0, 0, 1.0f, 0},
    {"X+MCY[2]", 1, 0x0206, 1.0f, 0, 0, 2.0f},
    {"M", 1, 0, 0, 0, 0, 0},
    {"MCZ", 0, 0, 0, 0, 0, 0},
    // Factors read as the C library reads a number, stopping at the first stranger.
    {"X[abc]", 1, 0x0004, 0, 0, 0, 0},
    {"X[ -2.5e1]", 1, 0x0004, -25.0f, 0, 0, 0},
    {"X[3.]", 1, 0x0004, 3.0f, 0, 0, 0},
    {"X[+3]", 1, 0x0004, 0, 0, 0, 0},  // '+' splits the term: "X[" has no number
    {"X[1e]", 1, 0x0004, 1.0f, 0, 0, 0},
    {"X[1e999]", 1, 0x0004, FLT_MAX, 0, 0, 0},
    {"X[-1e999]", 1, 0x0004, -FLT_MAX, 0, 0, 0},
    {"X[1e-999]", 1, 0x0004, 0, 0, 0, 0},
    {"X[inf]", 1, 0x0004, 0, 0, 0, 0},
    {"Y[0x10]", 1, 0x0008, 0, 0, 0, 0},
};

// Places one control by itself: no cap is set and both carries start at zero. The last two numbers
// are the initial size, against which the change is measured.
QRect Place(const char* text, ZRN_Rect base, int32_t cx, int32_t cy, int32_t icx, int32_t icy) {
    CBindCtlToConstraint b;
    b.m_constraint.Parse(text);
    b.m_base = base;
    int32_t carryX = 0, carryY = 0;
    return CResizeCtlList::ComputePlacement(b, cx, cy, icx, icy, carryX, carryY);
}

}  // namespace

TEST(GeometryConstraint, ParseTable) {
    for (const ParseCase& c : kParseCases) {
        CConstraint constraint;
        EXPECT_EQ(constraint.Parse(c.text), c.answer) << c.text;
        EXPECT_EQ(constraint.m_flags, c.flags) << c.text;
        EXPECT_EQ(constraint.m_x, c.x) << c.text;
        EXPECT_EQ(constraint.m_y, c.y) << c.text;
        EXPECT_EQ(constraint.m_cx, c.cx) << c.text;
        EXPECT_EQ(constraint.m_cy, c.cy) << c.text;
    }
    // ".9" is the 32-bit float next to it.
    EXPECT_EQ(static_cast<double>(0.9f), 0.89999997615814208984375);
}

TEST(GeometryConstraint, TextOverTheLimitIsRefused) {
    LogCapture log;
    CConstraint fits;
    // 254 empty terms and the X make 255 characters, the longest text that is accepted.
    EXPECT_EQ(fits.Parse((std::string(254, '+') + "X").c_str()), 1);
    EXPECT_EQ(fits.m_flags, 0x0004);
    CConstraint refused;
    // Set beforehand to tell a refusal from a reset: parsing the X would leave 0x0004, clearing
    // first would leave 0.
    refused.m_flags = 0x0002;
    EXPECT_EQ(refused.Parse((std::string(255, '+') + "X").c_str()), 0);
    EXPECT_EQ(refused.m_flags, 0x0002) << "untouched";
    // Counted before the null text is parsed, so anything logged for that one stays out of the
    // totals.
    EXPECT_EQ(log.Count(L"Geometry - Constraint text longer than 255 characters refused"), 1u);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at"), 1u);
    EXPECT_EQ(refused.Parse(nullptr), 0);
}

TEST(GeometryResize, WorkedExampleAndTheTermsOfThePanels) {
    const ZRN_Rect base(10, 5, 110, 25);  // 100 x 20
    // At 341 x 203 the window has grown by 41 and 3; the centred terms move by half of that, cut
    // to 20 and 1. A change below zero counts as zero, so smaller windows give the base back.
    const struct {
        const char* text;
        int32_t cx, cy;
        QRect expected;
    } cases[] = {
        // 300 x 200 at initialisation.
        {"X[.1]+CX[.9]", 500, 200, QRect(30, 5, 279, 20)},  // right edge 199 further, not 200
        {"X[.1]+CX[.9]", 250, 200, QRect(10, 5, 100, 20)},  // below the initial size: the base
        {"CX+CY", 340, 230, QRect(10, 5, 140, 50)},
        {"CX+Y", 340, 230, QRect(10, 35, 140, 20)},
        {"X", 340, 230, QRect(50, 5, 100, 20)},
        {"X", 100, 100, QRect(10, 5, 100, 20)},
        {"x+y", 341, 203, QRect(30, 6, 100, 20)},
        {"MX", 600, 200, QRect(320, 5, 100, 20)},      // 600 x 10 / 300 + 300
        {"MCX+MCY", 600, 400, QRect(10, 5, 500, 240)},  // scaled (200 x 40), then grown by its plain terms
        {"", 900, 900, QRect(10, 5, 100, 20)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Place(c.text, base, c.cx, c.cy, 300, 200), c.expected) << c.text << " at " << c.cx << "x" << c.cy;
}

// With a growth of 100 the first control takes only 50, from its width of 100 to the limit of 150.
// The two bound after it then move by 50 instead of 100, which keeps the gaps of 10 pixels between
// them.
TEST(GeometryResize, ACappedControlShiftsTheControlsBoundAfterIt) {
    CResizeCtlList list;
    CConstraint grow, move;
    grow.Parse("CX");
    move.Parse("X");
    list.Bind(1, grow, nullptr);
    list.Bind(2, move, nullptr);
    list.Bind(3, move, nullptr);
    list.Find(1)->m_base.Set(10, 0, 110, 20);
    list.Find(2)->m_base.Set(120, 0, 170, 20);
    list.Find(3)->m_base.Set(180, 0, 230, 20);
    list.SetMaxRect(1, 0, 0, 150, 0);
    const int32_t cxs[] = {340, 400};  // growth 40 fits under the cap, 100 is cut to 50
    const int32_t expectedX[] = {160, 170};
    for (int i = 0; i < 2; ++i) {
        // Both carries start at zero for each pass and go through the controls in binding order.
        // Placing the second control first would give it the full move, 120 + 100 = 220, in the
        // second pass.
        int32_t carryX = 0, carryY = 0;
        const QRect first = CResizeCtlList::ComputePlacement(list.GetAt(0), cxs[i], 200, 300, 200, carryX, carryY);
        const QRect second = CResizeCtlList::ComputePlacement(list.GetAt(1), cxs[i], 200, 300, 200, carryX, carryY);
        const QRect third = CResizeCtlList::ComputePlacement(list.GetAt(2), cxs[i], 200, 300, 200, carryX, carryY);
        EXPECT_EQ(first.width(), i == 0 ? 140 : 150);
        EXPECT_EQ(second.x(), expectedX[i]);
        EXPECT_EQ(third.x(), expectedX[i] + 60);
        EXPECT_EQ(carryY, 0);
    }
    // Binding an id again replaces only its constraint.
    list.Bind(1, move, nullptr);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.Find(1)->m_constraint.m_flags, CConstraint::GEOMETRY_X);
    EXPECT_EQ(list.Find(1)->m_base, ZRN_Rect(10, 0, 110, 20));
    list.Remove(2);
    EXPECT_EQ(list.GetCount(), 2u);
    // Entries behind a removed one move up: id 3 goes from index 2 to index 1.
    EXPECT_EQ(list.GetAt(1).m_id, 3);
}

// Without an initial size the scaled terms drop out and the plain growth of 600 remains: x = 10 +
// 600, width = 100 + 600.
TEST(GeometryResize, ExtremesStayInRange) {
    // No initial size (nothing to scale against), huge factors and changes.
    EXPECT_EQ(Place("MX+MCX", ZRN_Rect(10, 5, 110, 25), 600, 200, 0, 0), QRect(610, 5, 700, 20));
    // INT_MAX - INT_MIN is 4294967295, more than a signed 32-bit number holds, and the factor
    // multiplies it by 1e30. A wrapped result could turn negative, which the two checks below
    // would catch.
    const QRect huge = Place("X[1e30]+CX[1e30]", ZRN_Rect(10, 5, 110, 25), INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    EXPECT_GT(huge.x(), 0);
    EXPECT_GT(huge.width(), 0);
    const QRect negative = Place("X[-1e30]", ZRN_Rect(10, 5, 110, 25), 400, 200, 300, 200);
    EXPECT_EQ(negative.x(), 10) << "never left of its base";
}
