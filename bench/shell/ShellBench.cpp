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

namespace {

constexpr int kComponents = 13;
const QSize kSizes[2] = {QSize(900, 700), QSize(760, 610)};
const wchar_t* const kNames[kComponents] = {
    L"Dialog_Advanced", L"Dialog_Connect", L"Dialog_Exposure", L"Dialog_Install", L"Dialog_Lens",
    L"Dialog_Log", L"Dialog_PanTiltJoystick", L"Dialog_Properties", L"Dialog_Setup", L"Dialog_Status",
    L"Dialog_Tour", L"Dialog_Video", L"Dialog_VideoOutputs"};

double g_referenceSeconds = 0;

QApplication* App() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "shell_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

// A panel of fixed height whose width follows the cell, as most panels are.
class BenchComponent : public ZRN_Component {
public:
    ZRN_Status Create(const ZRN_ComponentCreateInfo& info) override {
        m_name = info.name;
        m_column = info.column;
        m_row = info.row;
        m_widthPct = info.widthPct;
        m_heightPct = info.heightPct;
        m_window = new QWidget(info.host);
        m_window->show();
        return ZRN_STATUS_OK;
    }
    ZRN_Status Destroy() override {
        delete m_window;
        m_window = nullptr;
        return ZRN_STATUS_OK;
    }
    ZRN_Status Show(bool show) override {
        m_window->setVisible(show);
        return ZRN_STATUS_OK;
    }
    ZRN_Status SetFocus() override { return ZRN_STATUS_OPERATION_FAILED; }
    bool HasFocus() override { return false; }
    void Print(QPainter&) override {}
    ZRN_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) override {
        m_window->setGeometry(x, y, width, height);
        return ZRN_STATUS_OK;
    }
    ZRN_Status GetWindowEnum(ZRN_IWindowEnum*& windowEnum) override {
        windowEnum = new ZRN_IWindowEnumStandard(m_window);
        return ZRN_STATUS_OK;
    }
    QSize GetSize() override { return m_window->size(); }
    QSize GetMinSize(int32_t, int32_t) override { return QSize(120, 90); }
    QSize GetMaxSize(int32_t, int32_t) override { return QSize(ZRN_NO_LIMIT, 90 + (m_row % 2) * 60); }
    void AttachModel(ZRN_QuorrelModel*, ZRN_ModelController*) override {}
    QWidget* Window() const { return m_window; }

    static ZRN_Status Factory(const ZRN_ComponentCreateInfo& info, ZRN_Component*& component) {
        auto* created = new BenchComponent();
        created->Create(info);
        component = created;
        return ZRN_STATUS_OK;
    }

private:
    QWidget* m_window = nullptr;
};

struct Host {
    Host() {
        App();
        for (const wchar_t* name : kNames) ZRN_ComponentHost::RegisterComponent({name, 0, &BenchComponent::Factory});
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
