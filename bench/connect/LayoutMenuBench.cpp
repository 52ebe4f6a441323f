// Opening the main frame's Layout menu with 65 layouts in the user's folder (its items built or
// brought up to date and its update pass run) against one listing of the user's and the
// program's layout folders, measured in the same run on Qt's offscreen platform. Target: at most
// 2 times the reference. The second measurement renames one layout before each opening (not
// timed), so every opening builds all items anew.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <chrono>
#include <memory>
#include "LayoutList.h"
#include "MainFrame.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/Resources.h"
#include "../support/BenchComponent.h"

namespace {

constexpr int kLayouts = 65;
double g_referenceSeconds = 0;

QApplication* App() { return BenchOffscreenApp("connect_bench"); }

double SecondsPerPass(std::chrono::steady_clock::duration elapsed, const benchmark::State& state) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return state.iterations() ? seconds / static_cast<double>(state.iterations()) : 0;
}

// Both layout folders in a temporary folder: 65 user layouts and three factory ones.
struct LayoutFolders {
    LayoutFolders() {
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/user"));
        QDir().mkpath(root + QStringLiteral("/program"));
        for (int i = 0; i < kLayouts; ++i) Touch(QStringLiteral("/user/Layout %1.xml").arg(i, 2, 10, QLatin1Char('0')));
        for (const char* name : {"Setup", "Video", "Service"}) Touch(QStringLiteral("/program/%1.xml").arg(QLatin1String(name)));
        ZRN_LayoutList::SetFolders((root + QStringLiteral("/user")).toStdWString(),
                                   (root + QStringLiteral("/program")).toStdWString());
    }
    ~LayoutFolders() {
        ZRN_LayoutList::SetFolders(L"", L"");
        QDir(root).removeRecursively();
    }
    void Touch(const QString& relative) const {
        QFile file(root + relative);
        if (file.open(QIODevice::WriteOnly)) file.write("<layout/>\n");
    }
    QString root = QDir::tempPath() + QStringLiteral("/zrn-layout-menu-bench");
};

void BM_ReferenceListBothFolders(benchmark::State& state) {
    App();
    LayoutFolders folders;
    ZRN_LayoutList list;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list.Rescan();
        benchmark::DoNotOptimize(list.GetRecords().size());
        elapsed += std::chrono::steady_clock::now() - start;
    }
    g_referenceSeconds = SecondsPerPass(elapsed, state);
}
BENCHMARK(BM_ReferenceListBothFolders);

void OpenLayoutMenu(benchmark::State& state, bool renameFirst) {
    App();
    static ZRN_Resources& resources = [] () -> ZRN_Resources& {
        static ZRN_Resources loaded;
        loaded.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc"));
        return loaded;
    }();
    ZRN_Resources::Install(&resources);
    LayoutFolders folders;
    auto frame = std::make_unique<ZRN_MainFrame>();
    frame->Create(nullptr, nullptr);
    QAction* revert = ZRN_MenuBuilder::FindCommand(frame->menuBar(), 33059);
    QMenu* menu = revert ? qobject_cast<QMenu*>(revert->parent()) : nullptr;
    if (!menu) {
        state.SkipWithError("no Layout menu");
        return;
    }
    Q_EMIT menu->aboutToShow();
    const QString user = folders.root + QStringLiteral("/user/");
    bool renamed = false;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        if (renameFirst) {
            QFile::rename(user + (renamed ? QStringLiteral("Layout 99.xml") : QStringLiteral("Layout 00.xml")),
                          user + (renamed ? QStringLiteral("Layout 00.xml") : QStringLiteral("Layout 99.xml")));
            renamed = !renamed;
        }
        const auto start = std::chrono::steady_clock::now();
        Q_EMIT menu->aboutToShow();
        elapsed += std::chrono::steady_clock::now() - start;
    }
    state.counters["items"] = static_cast<double>(ZRN_MainFrame::RunTimeItems(menu).size());
    const double seconds = SecondsPerPass(elapsed, state);
    if (g_referenceSeconds > 0) state.counters["times_reference"] = seconds / g_referenceSeconds;
    frame.reset();
    ZRN_Resources::Install(nullptr);
}

void BM_OpenLayoutMenu(benchmark::State& state) { OpenLayoutMenu(state, false); }
BENCHMARK(BM_OpenLayoutMenu);

void BM_OpenLayoutMenuAfterAChange(benchmark::State& state) { OpenLayoutMenu(state, true); }
BENCHMARK(BM_OpenLayoutMenuAfterAChange);

}  // namespace
