// Opening a display file as the display program does (the file read, the grid and cells built into
// the multi-channel scene, every cell drawn once on a memory device of a full-HD window): a file of
// two cameras against the largest display file the reader takes (1 MiB: the most cells a view
// holds, each spanning the whole 4 x 4 grid, their URLs filling the rest of the size limit).
// Reports the time of an open and the peak memory it adds to the process, for each file, and the
// ratios of the two. The URLs are left out of the build, so that no stream is opened.
#include <benchmark/benchmark.h>
#include <QDir>
#include <fstream>
#include <memory>
#include <string>
#include "../support/BenchFileLoad.h"
#include "display/ConfigDisplay.h"
#include "display/VistaneDoc.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoPipeline.h"

namespace {

const char kHeader[] =
    "<?ZOV internal XML format version 1.0?>\r\n<zov>\r\n"
    "   <softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\r\n"
    "   <filedate>2014/09/24 00:00:00</filedate>\r\n";

std::string TwoCameras() {
    return std::string(kHeader) +
           "<display><window id=\"mainwindow\"><location>100,100,1380,620</location><maximized>false</maximized>"
           "<toolbar>true</toolbar><statusbar>true</statusbar></window><view site=\"mainwindow\"><autoplay>true"
           "</autoplay><matrix>2,1</matrix><element><location>0,0</location><size>1,1</size><url>"
           "rtsp://10.0.0.5:8554/cvVideo</url><streamtcp>false</streamtcp></element><element><location>1,0</location>"
           "<size>1,1</size><url>rtsp://10.0.0.6:8554/cvVideo</url><streamtcp>true</streamtcp></element></view>"
           "</display></zov>\r\n";
}

std::string Largest() {
    constexpr int kElements = 64;
    const std::string open = std::string(kHeader) + "<display><view site=\"mainwindow\"><matrix>4,4</matrix>";
    const std::string close = "</view></display></zov>\r\n";
    const std::string before = "<element><location>0,0</location><size>16,16</size><url>rtsp://127.0.0.1:8554/";
    const std::string after = "</url><streamtcp>true</streamtcp></element>";
    const size_t fixed = open.size() + close.size() + kElements * (before.size() + after.size() + 4);
    const size_t path = (CVistaneDoc::ZRN_MAX_FILE_SIZE - fixed) / kElements;
    std::string text = open;
    for (int i = 0; i < kElements; ++i) {
        char cell[8];
        std::snprintf(cell, sizeof(cell), "%04d", i);
        text += before + cell + std::string(path, 'p') + after;
    }
    return text + close;
}

// The open: read, build the scene without sources, draw every cell once.
bool Open(const std::wstring& path) {
    CVistaneDoc doc;
    if (doc.ReadDisplayFile(path) != ZRN_STATUS_OK) return false;
    ConfigDisplayView view;
    view.columns = doc.GetView().columns;
    view.rows = doc.GetView().rows;
    for (const auto& element : doc.GetView().elements) {
        auto cell = std::make_unique<ConfigDisplayElement>(*element);
        cell->url.clear();
        view.elements.push_back(std::move(cell));
    }
    ZRN_VideoDeviceMemory device(1920, 1080, 1920, 1080);
    ZRN_VideoSceneMultiChannel scene;
    scene.SetDevice(&device);
    {
        ZRN_VideoPipeline pipeline(1, &device, &scene);
        if (ConfigDisplay::BuildPipeline(view, &pipeline, &scene, 1000) != ZRN_STATUS_OK) return false;
        ZRN_VideoRenderContext context(&device, 255);
        scene.Render(context);
        pipeline.Reset();
    }
    scene.ReleaseDevice();
    return true;
}

BenchLoadFigures g_twoCameras;

void BM_OpenDisplayFile(benchmark::State& state) {
    const bool largest = state.range(0) != 0;
    const std::string folder = QDir::tempPath().toStdString() + "/zrn-display-file-bench";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = folder + "/bench.zovdisplay";
    const std::string text = largest ? Largest() : TwoCameras();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    const std::wstring wide = QString::fromStdString(path).toStdWString();
    state.counters["file_kib"] = static_cast<double>(text.size()) / 1024;
    if (!Open(wide)) state.SkipWithError("the display file was refused");
    RunBenchFileLoads(state, g_twoCameras, [] {}, [&] { Open(wide); });
}
BENCHMARK(BM_OpenDisplayFile)->ArgName("largest")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
