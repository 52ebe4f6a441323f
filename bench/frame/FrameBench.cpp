// Switching the main frame from the disconnected layout (two panels) to the factory layout (ten
// panels, each a component host with one component) against creating and docking ten bare dock
// widgets with empty contents in a plain main window, measured in the same run on Qt's offscreen
// platform. Target: at most 3 times the reference.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <chrono>
#include <memory>
#include <vector>
#include "Component.h"
#include "ComponentCreateInfo.h"
#include "ComponentHost.h"
#include "IWindowEnumStandard.h"
#include "LayoutList.h"
#include "LayoutManager.h"
#include "MainFrame.h"
#include "platform/ui/Resources.h"
#include "../support/BenchComponent.h"

namespace {

// Hands the reference's mean pass time to the layout benchmark below. It stays 0 when a filter
// leaves the reference out, and the ratio is then not reported.
double g_referenceSeconds = 0;

QApplication* App() { return BenchOffscreenApp("frame_bench"); }

// Mean of the hand-kept time over the passes, to be called after the loop has ended; a run without
// iterations gives 0 instead of a division by zero.
double SecondsPerPass(std::chrono::steady_clock::duration elapsed, const benchmark::State& state) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return state.iterations() ? seconds / static_cast<double>(state.iterations()) : 0;
}

void BM_ReferenceTenBareDocks(benchmark::State& state) {
    App();
    QMainWindow window;
    window.setCentralWidget(new QWidget());
    window.resize(1000, 700);
    window.show();
    std::chrono::steady_clock::duration elapsed{};
    const Qt::DockWidgetArea areas[] = {Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                        Qt::BottomDockWidgetArea};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<QDockWidget*> docks;
        for (int i = 0; i < 10; ++i) {
            auto* dock = new QDockWidget(&window);
            dock->setWidget(new QWidget());
            // Ten docks over four areas: top and left get three each (0, 4, 8 and 1, 5, 9), right
            // and bottom two each.
            window.addDockWidget(areas[i % 4], dock);
            // Docks 0, 3, 6 and 9 are asked to show, the other six to hide.
            dock->setVisible(i % 3 == 0);
            docks.push_back(dock);
        }
        // Handling the queued events inside the timed stretch charges the layout work that Qt
        // defers to the pass.
        QCoreApplication::processEvents();
        elapsed += std::chrono::steady_clock::now() - start;
        // Removing the docks is left out of the hand-kept time, though the library's own time
        // column includes it. Each pass thus starts from an empty window.
        for (QDockWidget* dock : docks) {
            window.removeDockWidget(dock);
            delete dock;
        }
    }
    // The library may call this function several times while it settles the iteration count; the
    // last call's figure is the one kept.
    g_referenceSeconds = SecondsPerPass(elapsed, state);
    state.counters["reference_us"] = g_referenceSeconds * 1e6;
}
BENCHMARK(BM_ReferenceTenBareDocks);

void BM_SwitchToFactoryLayout(benchmark::State& state) {
    App();
    // Static, so the installed pointer stays valid for the whole of each repeated call.
    static ZRN_Resources resources;
    resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc"));
    ZRN_Resources::Install(&resources);
    const char* names[] = {"Dialog_Connect", "Dialog_Log", "Dialog_Lens", "Dialog_Properties", "Dialog_Install",
                           "Dialog_Video", "Dialog_Advanced", "Dialog_PanTiltJoystick", "Dialog_Setup", "Dialog_Tour",
                           "Dialog_Exposure"};
    for (const char* name : names)
        ZRN_ComponentHost::RegisterComponent({QString::fromLatin1(name).toStdWString(), 0, &BenchComponent::Factory<>});
    ZRN_LayoutList::SetFolders((QDir::tempPath() + QStringLiteral("/zrn-frame-bench")).toStdWString(), std::wstring());
    auto frame = std::make_unique<ZRN_MainFrame>();
    frame->Create(nullptr, nullptr);
    frame->resize(1000, 700);
    frame->show();
    ZRN_LayoutManager* layouts = frame->GetLayoutManager();
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        layouts->CreateDisconnectedLayout();
        // Finishes the pending events of the disconnected layout before the clock starts, so that
        // they are not counted in the switch.
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        layouts->CreateFactoryLayout();
        QCoreApplication::processEvents();
        elapsed += std::chrono::steady_clock::now() - start;
    }
    const double seconds = SecondsPerPass(elapsed, state);
    // The switch alone, without the untimed return to the disconnected layout in each pass.
    state.counters["switch_us"] = seconds * 1e6;
    // For example, 12 ms against a reference of 5 ms gives 2.4, within the target of 3.
    if (g_referenceSeconds > 0) state.counters["times_reference"] = seconds / g_referenceSeconds;
    // The frame goes first, while the resources it was built with are still installed.
    frame.reset();
    ZRN_Resources::Install(nullptr);
}
// Benchmarks run in the order of registration by default, so this one has to stay below the
// reference.
BENCHMARK(BM_SwitchToFactoryLayout);

}  // namespace
