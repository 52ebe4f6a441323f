// One resize pass of a panel with sixty bound controls (the engine finds each control, computes
// its place and calls setGeometry) against the bare setGeometry calls of the same final
// rectangles, measured in the same run on Qt's offscreen platform. The window alternates between
// two sizes, so every pass really moves and sizes every control. Target: at most 1.3 times.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <memory>
#include <vector>
#include "geometry/ResizeCtlList.h"
#include "platform/ui/Controls.h"

namespace {

constexpr int kControls = 60;
constexpr int kInitialWidth = 600, kInitialHeight = 460;
const QSize kSizes[2] = {QSize(820, 600), QSize(700, 520)};

double g_referenceSeconds = 0;

QApplication* App() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "geometry_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

// A panel of labels, edits and buttons in rows, each bound with one of the panels' constraints.
struct Panel {
    Panel() {
        App();
        window = std::make_unique<QWidget>();
        window->resize(kInitialWidth, kInitialHeight);
        const char* constraints[] = {"CX[.1]", "X[.1]+CX[.9]", "X", "X+Y", "CX+CY", "X[.30]", "X[.50]+CX[.05]", "CX+Y"};
        for (int i = 0; i < kControls; ++i) {
            QWidget* control;
            switch (i % 3) {
                case 0: control = new QLabel(QStringLiteral("Label %1").arg(i), window.get()); break;
                case 1: control = new QLineEdit(window.get()); break;
                default: control = new QPushButton(QStringLiteral("Button"), window.get()); break;
            }
            ZRN_Controls::SetId(control, 1000 + i);
            control->setGeometry(10 + (i % 4) * 140, 10 + (i / 4) * 28, 120, 22);
            Geometry::CConstraint constraint;
            constraint.Parse(constraints[i % 8]);
            list.Bind(1000 + i, constraint, window.get());
            controls.push_back(control);
        }
        window->show();
        QCoreApplication::processEvents();
        for (int s = 0; s < 2; ++s) {
            int32_t carryX = 0, carryY = 0;
            for (size_t i = 0; i < list.GetCount(); ++i)
                places[s].push_back(Geometry::CResizeCtlList::ComputePlacement(list.GetAt(i), kSizes[s].width(),
                                                                               kSizes[s].height(), kInitialWidth,
                                                                               kInitialHeight, carryX, carryY));
        }
    }
    std::unique_ptr<QWidget> window;
    std::vector<QWidget*> controls;
    Geometry::CResizeCtlList list;
    std::vector<QRect> places[2];
};

double SecondsPerPass(const std::chrono::steady_clock::time_point& start, const benchmark::State& state) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
}

void BM_ReferenceSetGeometry(benchmark::State& state) {
    Panel panel;
    int s = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < panel.controls.size(); ++i) panel.controls[i]->setGeometry(panel.places[s][i]);
        s ^= 1;
    }
    g_referenceSeconds = SecondsPerPass(start, state);
    state.counters["pass_us"] = g_referenceSeconds * 1e6;
}

void BM_GeometryResizePass(benchmark::State& state) {
    Panel panel;
    int s = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        panel.list.Resize(panel.window.get(), kSizes[s].width(), kSizes[s].height(), kInitialWidth, kInitialHeight);
        s ^= 1;
    }
    const double seconds = SecondsPerPass(start, state);
    state.counters["pass_us"] = seconds * 1e6;
    if (g_referenceSeconds > 0) state.counters["ours_over_reference"] = seconds / g_referenceSeconds;
}

}  // namespace

BENCHMARK(BM_ReferenceSetGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeometryResizePass)->Unit(benchmark::kMicrosecond);
