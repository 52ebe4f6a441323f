// One relayout of a component host holding thirteen components (a resize: the layout pass over
// the grid and a setGeometry call per panel) against the same host resize followed by the bare
// setGeometry calls of the same final rectangles, measured in the same run on Qt's offscreen
// platform. The host alternates between two sizes, so every pass really moves and sizes every
// panel. Target: at most 2 times the reference.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <memory>
#include <vector>
#include "Component.h"
#include "ComponentCreateInfo.h"
#include "ComponentHost.h"
#include "IWindowEnumStandard.h"
#include "../support/BenchComponent.h"

namespace {

constexpr int kComponents = 13;
const QSize kSizes[2] = {QSize(900, 700), QSize(760, 610)};
const wchar_t* const kNames[kComponents] = {
    L"Dialog_Advanced", L"Dialog_Connect", L"Dialog_Exposure", L"Dialog_Install", L"Dialog_Lens",
    L"Dialog_Log", L"Dialog_PanTiltJoystick", L"Dialog_Properties", L"Dialog_Setup", L"Dialog_Status",
    L"Dialog_Tour", L"Dialog_Video", L"Dialog_VideoOutputs"};

double g_referenceSeconds = 0;

QApplication* App() { return BenchOffscreenApp("shell_bench"); }

// A panel of fixed height whose width follows the cell, as most panels are.
class FixedHeightComponent : public BenchComponent {
public:
    QSize GetMaxSize(int32_t, int32_t) override { return QSize(ZRN_NO_LIMIT, 90 + (m_row % 2) * 60); }
};

struct Host {
    Host() {
        App();
        for (const wchar_t* name : kNames) ZRN_ComponentHost::RegisterComponent({name, 0, &BenchComponent::Factory<FixedHeightComponent>});
        host = std::make_unique<ZRN_ComponentHost>();
        host->resize(kSizes[1]);
        for (int i = 0; i < kComponents; ++i) host->AddComponent(kNames[i], i % 3, i / 3, 100, 100, 1);
        host->show();
        QCoreApplication::processEvents();
        for (int s = 0; s < 2; ++s) {
            host->resize(kSizes[s]);
            for (ZRN_Component* component : host->GetComponents())
                places[s].push_back(static_cast<BenchComponent*>(component)->Window()->geometry());
        }
        bare = std::make_unique<QWidget>();
        bare->resize(kSizes[1]);
        for (int i = 0; i < kComponents; ++i) {
            QWidget* panel = new QWidget(bare.get());
            panels.push_back(panel);
        }
        bare->show();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<ZRN_ComponentHost> host;
    std::unique_ptr<QWidget> bare;
    std::vector<QWidget*> panels;
    std::vector<QRect> places[2];
};

double SecondsPerPass(const std::chrono::steady_clock::time_point& start, const benchmark::State& state) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
}

void BM_ReferenceSetGeometry(benchmark::State& state) {
    Host host;
    int s = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        host.bare->resize(kSizes[s]);
        for (size_t i = 0; i < host.panels.size(); ++i) host.panels[i]->setGeometry(host.places[s][i]);
        s ^= 1;
    }
    g_referenceSeconds = SecondsPerPass(start, state);
}
BENCHMARK(BM_ReferenceSetGeometry);

void BM_HostRelayout(benchmark::State& state) {
    Host host;
    int s = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        host.host->resize(kSizes[s]);
        s ^= 1;
    }
    const double seconds = SecondsPerPass(start, state);
    if (g_referenceSeconds > 0) state.counters["times_reference"] = seconds / g_referenceSeconds;
}
BENCHMARK(BM_HostRelayout);

}  // namespace
