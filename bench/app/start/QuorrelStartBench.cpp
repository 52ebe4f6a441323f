// Start-up of the controller: from the application object's construction to the first paint of
// its main window, against an empty QMainWindow made and shown in the same process the same way.
// Both run with Qt's offscreen platform unless a display is given, on a private settings folder
// and without a session bus. Compare the two times: the controller should stay within 2x.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <filesystem>
#include "QuorrelApp.h"
#include "core/Log.h"
#include "BenchQuorrelApplication.h"
#include "platform/ui/Resources.h"

namespace {

// The application, offscreen unless a display is given.
QApplication* App() { return BenchQuorrelApplication(true); }

// Watches one window for its first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) painted = true;
        return false;
    }
    void Wait() {
        QElapsedTimer timer;
        timer.start();
        while (!painted && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

void BM_EmptyMainWindow(benchmark::State& state) {
    App();
    for (auto _ : state) {
        FirstPaint watch;
        auto* frame = new QMainWindow();
        frame->installEventFilter(&watch);
        frame->resize(1024, 768);
        frame->show();
        watch.Wait();
        state.PauseTiming();
        delete frame;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EmptyMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QuorrelStart(benchmark::State& state) {
    App();
    ZRN_Log* before = ZRN_Log::GetInstance();
    for (auto _ : state) {
        FirstPaint watch;
        auto* app = new ZRN_QuorrelApp();
        app->SetArguments({QStringLiteral("quorrel")});
        app->InitInstance();
        if (QWidget* frame = app->GetMainWnd()) {
            frame->installEventFilter(&watch);
            watch.Wait();
        }
        state.PauseTiming();
        app->ExitInstance();
        delete app;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    ZRN_Log::SetInstance(before);
}
BENCHMARK(BM_QuorrelStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
