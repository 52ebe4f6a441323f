// The flow-grid layout: cells from components of fixed minimum and maximum sizes, without windows.
#include <gtest/gtest.h>
#include <QRect>
#include <deque>
#include <memory>
#include <vector>
#include "Component.h"
#include "ComponentLayoutAlgorithm.h"

namespace {

constexpr int32_t kFree = ZRN_Component::ZRN_NO_LIMIT;

struct Spec {
    int32_t column, row, widthPct, heightPct, state;
    QSize min, max;
};

// Records where the layout moves it.
class LayoutComponent : public ZRN_Component {
public:
    explicit LayoutComponent(const Spec& spec) : m_min(spec.min), m_max(spec.max) {
        m_column = spec.column;
        m_row = spec.row;
        m_widthPct = spec.widthPct;
        m_heightPct = spec.heightPct;
        m_state = spec.state;
    }
    ZRN_Status Create(const ZRN_ComponentCreateInfo&) override { return ZRN_STATUS_OK; }
    ZRN_Status Destroy() override { return ZRN_STATUS_OK; }
    ZRN_Status Show(bool) override { return ZRN_STATUS_OK; }
    ZRN_Status SetFocus() override { return ZRN_STATUS_OPERATION_FAILED; }
    bool HasFocus() override { return false; }
    void Print(QPainter&) override {}
    ZRN_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) override {
        moved = QRect(x, y, width, height);
        ++moves;
        return ZRN_STATUS_OK;
    }
    ZRN_Status GetWindowEnum(ZRN_IWindowEnum*&) override { return ZRN_STATUS_NO_MORE_ITEMS; }
    QSize GetSize() override { return moved.size(); }
    QSize GetMinSize(int32_t, int32_t) override { return m_min; }
    QSize GetMaxSize(int32_t, int32_t) override { return m_max; }
    void AttachModel(ZRN_QuorrelModel*, ZRN_ModelController*) override {}

    QRect moved;
    int moves = 0;

private:
    QSize m_min, m_max;
};

struct LayoutCase {
    const char* name;
    ZRN_ComponentLayoutParams params;
    std::vector<Spec> components;
    std::vector<QRect> expected;  // where each component is moved, in list order; empty: not moved
};

ZRN_ComponentLayoutParams Params(int32_t width, int32_t height, int32_t columns, int32_t rows) {
    ZRN_ComponentLayoutParams p;
    p.clientWidth = width;
    p.clientHeight = height;
    p.columns = columns;
    p.rows = rows;
    return p;
}

ZRN_ComponentLayoutParams WithCaptions(ZRN_ComponentLayoutParams p) {
    p.marginX = p.marginY = p.gapX = p.gapY = 4;
    p.captionHeight = 20;
    p.insetLeft = 6;
    p.insetTop = p.insetRight = p.insetBottom = 4;
    return p;
}

const Spec kFlex{0, 0, 100, 100, 1, {0, 0}, {kFree, kFree}};

Spec At(Spec spec, int32_t column, int32_t row) {
    spec.column = column;
    spec.row = row;
    return spec;
}

const LayoutCase kCases[] = {
    // Three width-flexible cells of 100 pixels each in a client of 400: 34, 33 and 33 more.
    {"SpareWidthSplit",
     Params(400, 50, 3, 1),
     {{0, 0, 10, 100, 1, {100, 0}, {kFree, kFree}},
      {1, 0, 10, 100, 1, {100, 0}, {kFree, kFree}},
      {2, 0, 10, 100, 1, {100, 0}, {kFree, kFree}}},
     {QRect(0, 0, 134, 50), QRect(134, 0, 133, 50), QRect(267, 0, 133, 50)}},
    // One column: the upper cell takes the odd pixel of the spare height.
    {"SpareHeightOddPixel", Params(200, 301, 1, 2), {At(kFlex, 0, 0), At(kFlex, 0, 1)},
     {QRect(0, 0, 200, 151), QRect(0, 151, 200, 150)}},
    // A contracted component keeps its caption bar and insets; the other takes the rest.
    {"ContractedCellHeight",
     WithCaptions(Params(200, 300, 1, 2)),
     {At(kFlex, 0, 0), {0, 1, 100, 100, 2, {0, 0}, {kFree, kFree}}},
     {QRect(10, 28, 182, 232), QRect(10, 292, 182, 0)}},
    {"ZeroClient", Params(0, 0, 1, 1), {kFlex}, {}},
    // The shorter left neighbour: the cell sits on its column line, not after the neighbour.
    {"ShorterLeftNeighbour",
     Params(400, 400, 2, 2),
     {{0, 0, 100, 100, 1, {0, 0}, {50, 30}}, At(kFlex, 1, 0), At(kFlex, 0, 1)},
     {QRect(0, 0, 50, 30), QRect(200, 0, 200, 400), QRect(0, 200, 200, 200)}},
    // Minimum sizes beyond the client: they win, and only the cell that overlaps nothing is pulled back.
    {"ClientBelowMinimum",
     Params(100, 50, 2, 1),
     {{0, 0, 100, 100, 1, {80, 40}, {kFree, kFree}}, {1, 0, 100, 100, 1, {80, 40}, {kFree, kFree}}},
     {QRect(0, 0, 80, 50), QRect(80, 0, 20, 50)}},
};

class ComponentLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ComponentLayout, PlacesEveryComponent) {
    const LayoutCase& c = GetParam();
    std::vector<std::unique_ptr<LayoutComponent>> owned;
    std::deque<ZRN_Component*> components;
    for (const Spec& spec : c.components) {
        owned.push_back(std::make_unique<LayoutComponent>(spec));
        components.push_back(owned.back().get());
    }
    std::vector<ZRN_ComponentLayoutCell> cells(1);
    ZRN_ComponentLayoutAlgorithm().Layout(components, c.params, &cells);
    if (c.expected.empty()) {
        for (const auto& component : owned) EXPECT_EQ(0, component->moves);
        EXPECT_EQ(1u, cells.size());
        return;
    }
    ASSERT_EQ(static_cast<size_t>(c.params.columns * c.params.rows), cells.size());
    for (size_t i = 0; i < owned.size(); ++i) {
        EXPECT_EQ(c.expected[i], owned[i]->moved) << "component " << i;
        EXPECT_EQ(owned[i].get(), cells[static_cast<size_t>(c.components[i].row * c.params.columns + c.components[i].column)].component);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ComponentLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
