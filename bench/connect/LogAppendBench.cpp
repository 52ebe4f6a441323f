// A hundred thousand program-log entries reaching the Device Log panel in its 50 ms batches
// (formatting, the 2048-line trim and one insertion per batch), against a QPlainTextEdit limited
// to 2048 blocks appending the same lines one by one, measured in the same run on Qt's offscreen
// platform. Target: at most 1.5 times the reference.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <string>
#include <vector>
#include "LogDialog.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "platform/ui/Resources.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kBatch = 500;  // entries of one 50 ms batch under a busy link
double g_referenceSeconds = 0;

QApplication* App() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "connect_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

ZRN_Resources& Resources() {
    static ZRN_Resources resources = [] {
        ZRN_Resources r;
        r.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc"));
        return r;
    }();
    return resources;
}

std::vector<ZRN_LogEntry*>& Entries() {
    static std::vector<ZRN_LogEntry*> entries = [] {
        std::vector<ZRN_LogEntry*> made;
        for (int i = 0; i < kEntries; ++i)
            made.push_back(new ZRN_LogEntry(ZRN_LOG_INFO, nullptr, 0, L"Camera - Received reply " + std::to_wstring(i)));
        return made;
    }();
    return entries;
}

void BM_ReferencePlainTextEdit(benchmark::State& state) {
    App();
    std::vector<QString> lines;
    for (ZRN_LogEntry* e : Entries()) lines.push_back(QStringLiteral("       0 Info         ") + QString::fromStdWString(e->m_text));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QPlainTextEdit view;
        view.setMaximumBlockCount(2048);
        view.resize(600, 300);
        for (const QString& line : lines) view.appendPlainText(line);
        benchmark::DoNotOptimize(view.blockCount());
    }
    g_referenceSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReferencePlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LogPanelBatches(benchmark::State& state) {
    App();
    ZRN_Resources::Install(&Resources());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_LogDialog panel;
        panel.Create();
        panel.resize(600, 300);
        for (int first = 0; first < kEntries; first += kBatch) {
            std::wstring text;
            for (int i = first; i < first + kBatch; ++i) text += panel.FormatLine(*Entries()[static_cast<size_t>(i)], false);
            panel.AppendText(text, kBatch);
        }
        benchmark::DoNotOptimize(panel.View()->blockCount());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
    if (g_referenceSeconds > 0) state.counters["times_reference"] = seconds / g_referenceSeconds;
    ZRN_Resources::Install(nullptr);
}
BENCHMARK(BM_LogPanelBatches)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
