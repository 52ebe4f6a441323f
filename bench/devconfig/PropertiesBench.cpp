// Attaching the Properties panel to a camera whose device properties hold no time-zone table,
// so that each attach takes the zone table of the system's tz database (built once per process)
// and fills the combo box, against reading QTimeZone::availableTimeZoneIds() into a bare
// QComboBox, measured in the same run on Qt's offscreen platform. Target: at most 3 times the
// reference. BuildZoneTable shows the one-time cost of building the table from the database.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QComboBox>
#include <QTimeZone>
#include <memory>
#include "ModelController.h"
#include "PropertiesDialog.h"
#include "QuorrelModel.h"
#include "cameras/CameraCorvane.h"
#include "core/Log.h"
#include "core/UIDispatcherPlain.h"
#include "core/UIThread.h"
#include "platform/os/TimeZoneDatabase.h"
#include "platform/ui/Resources.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesTimeZones.h"

namespace {


QApplication* App() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "devconfig_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

void ReferenceFill(benchmark::State& state) {
    App();
    QComboBox combo;
    for (auto _ : state) {
        combo.clear();
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) combo.addItem(QString::fromLatin1(id));
        benchmark::DoNotOptimize(combo.count());
    }
    state.counters["zones"] = combo.count();
}

void AttachPanel(benchmark::State& state) {
    App();
    static ZRN_Resources resources;
    resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc"));
    ZRN_Resources::Install(&resources);
    ZRN_UIDispatcherPlain dispatcher;
    ZRN_UIThread::GetInstance()->Create(&dispatcher);
    // The model hooks itself into the program's log, as the application makes it.
    ZRN_Log log;
    ZRN_Log* previousLog = ZRN_Log::GetInstance();
    ZRN_Log::SetInstance(&log);
    {
        ZRN_QuorrelModel model;
        ZRN_ModelController controller;
        controller.SetModel(&model);
        ZRN_DeviceProperties::InstallFactory();
        auto* camera = new ZRN_CameraCorvane(0);
        ZRN_IDeviceProperties::SetFactory(nullptr);
        camera->SetFeature(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION, true);
        auto* props = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
        model.AddCamera(camera);
        model.SetCurrentCamera(camera);
        ZRN_PropertiesDialog panel;
        panel.Create(nullptr);
        for (auto _ : state) {
            // A camera that has not been given the table yet: the panel builds it.
            if (props && props->GetTimeZones()) props->GetTimeZones()->SetTimeZoneTable(ZRN_TimeZoneTable());
            panel.SetModel(&model, &controller);
            panel.SetModel(nullptr, nullptr);
        }
        state.counters["zones"] = static_cast<double>(panel.GetTimeZoneTable().GetCount());
        model.Shutdown();
    }
    dispatcher.RunPending();
    ZRN_UIThread::GetInstance()->Destroy();
    ZRN_Log::SetInstance(previousLog);
    ZRN_Resources::Install(nullptr);
}

void BuildZoneTable(benchmark::State& state) {
    ZRN_Log log;  // the zones left out are logged on each build
    ZRN_Log* previousLog = ZRN_Log::GetInstance();
    ZRN_Log::SetInstance(&log);
    const ZRN_TimeZoneDatabase database;
    ZRN_TimeZoneTable table;
    for (auto _ : state) {
        table.LoadFromRegistry(database);
        benchmark::DoNotOptimize(table.GetCount());
    }
    state.counters["zones"] = static_cast<double>(table.GetCount());
    ZRN_Log::SetInstance(previousLog);
}

}  // namespace

BENCHMARK(ReferenceFill)->Unit(benchmark::kMillisecond);
BENCHMARK(AttachPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildZoneTable)->Unit(benchmark::kMillisecond);
