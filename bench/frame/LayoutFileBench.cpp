// Loading a layout file into the main frame and laying out its panel grids at a screen's size:
// the factory layout against the largest layout file the reader takes (1 MiB: every panel the
// frame holds and the main view, each with the most components a panel takes in the farthest
// cells and at the largest sizes, the rest of the file passed over). Reports the time of a load
// and the peak memory it adds to the process, for each file, and the ratios of the two.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <QApplication>
#include <QDir>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include "BasePane.h"
#include "ComponentHost.h"
#include "ComponentHostLayout.h"
#include "LayoutList.h"
#include "LayoutManager.h"
#include "MainFrame.h"
#include "PanelManager.h"
#include "QuorrelView.h"
#include "platform/ui/Resources.h"
#include "xml/ConfigUI.h"
#include "../support/BenchComponent.h"
#include "../support/BenchFileLoad.h"

namespace {

const char* const kComponents[] = {"Dialog_Connect", "Dialog_Log",   "Dialog_Lens",      "Dialog_Properties",
                                   "Dialog_Install", "Dialog_Video", "Dialog_Advanced",  "Dialog_PanTiltJoystick",
                                   "Dialog_Setup",   "Dialog_Tour",  "Dialog_Exposure"};

// A component host with the most components the reader takes, the known ones first, in the
// last cells of the largest grid, at the largest sizes.
std::string LargestHost(int index) {
    using Layout = ZRN_ComponentHostLayout;
    std::ostringstream out;
    out << "<componenthost><name>Panel " << index << "</name><uniqueid>{BEBC0000-0000-0000-0000-"
        << 100000000000 + index << "}</uniqueid><components>";
    for (int i = 0; i < Layout::ZRN_MAX_COMPONENTS; ++i) {
        const int cell = Layout::ZRN_MAX_GRID * Layout::ZRN_MAX_GRID - 1 - i;
        out << "<component><id>";
        if (i < static_cast<int>(std::size(kComponents))) out << kComponents[i];
        else out << "Dialog_Other" << i;
        out << "</id><column>" << cell % Layout::ZRN_MAX_GRID << "</column><row>" << cell / Layout::ZRN_MAX_GRID
            << "</row><widthpct>" << Layout::ZRN_MAX_PERCENT << "</widthpct><heightpct>" << Layout::ZRN_MAX_PERCENT
            << "</heightpct><state>" << (i % 3 ? "expanded" : "contracted") << "</state></component>";
    }
    out << "</components></componenthost>";
    return out.str();
}

// The largest layout file: the factory layout's header, as many panels as the frame takes, the
// main view, and what is left of the size limit in an element the reader passes over.
std::string LargestLayout() {
    std::string text =
        "<?ZOV internal XML format version 1.0?>\r\n<zov>\r\n"
        "   <softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\r\n"
        "   <filedate>2014/09/24 00:00:00</filedate>\r\n   <userinterface>\r\n      <panelmanager>";
    const int panels = ZRN_MainFrame::ZRN_ID_LAST_PANEL - ZRN_MainFrame::ZRN_ID_FIRST_PANEL - 1;
    for (int i = 0; i < panels; ++i) text += "<panel>" + LargestHost(i) + "</panel>";
    text += "</panelmanager>\r\n      <mainview>" + LargestHost(panels) + "</mainview>\r\n      <padding>";
    const std::string tail = "</padding>\r\n   </userinterface>\r\n</zov>\r\n";
    if (text.size() + tail.size() < ZRN_ConfigUI::ZRN_MAX_FILE_SIZE)
        text.append(ZRN_ConfigUI::ZRN_MAX_FILE_SIZE - text.size() - tail.size(), 'x');
    return text + tail;
}

struct Frame {
    Frame() {
        BenchOffscreenApp("frame_bench");
        resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc"));
        ZRN_Resources::Install(&resources);
        for (const char* name : kComponents)
            ZRN_ComponentHost::RegisterComponent({QString::fromLatin1(name).toStdWString(), 0, &BenchComponent::Factory<>});
        ZRN_LayoutList::SetFolders(folder.toStdWString(), std::wstring());
        frame = std::make_unique<ZRN_MainFrame>();
        frame->Create(nullptr, nullptr);
        frame->resize(1600, 1200);
        frame->show();
    }
    ~Frame() {
        frame.reset();
        ZRN_ComponentHost::ClearRegistry();
        ZRN_Resources::Install(nullptr);
    }
    // Loads the file and lays out every grid at the frame's size; false when the file is refused.
    bool Load(const std::wstring& path) {
        ZRN_LayoutManager* layouts = frame->GetLayoutManager();
        if (layouts->LoadLayout(path) != ZRN_STATUS_OK) return false;
        QCoreApplication::processEvents();
        ZRN_PanelManager* panels = layouts->GetPanelManager();
        for (size_t i = 0; i < panels->GetPanelCount(); ++i) panels->GetPanel(i).pane->GetHost()->Relayout();
        layouts->GetMainView()->GetComponentHost()->Relayout();
        return true;
    }

    QString folder = QDir::tempPath() + QStringLiteral("/zrn-layout-bench");
    ZRN_Resources resources;
    std::unique_ptr<ZRN_MainFrame> frame;
};

BenchLoadFigures g_factoryLayout;

void BM_LoadLayout(benchmark::State& state) {
    const bool largest = state.range(0) != 0;
    Frame frame;
    QDir().mkpath(frame.folder);
    const std::string path = (frame.folder + QStringLiteral("/Bench.xml")).toStdString();
    if (largest) {
        std::ofstream(path, std::ios::binary) << LargestLayout();
    } else {
        std::ifstream in(ZRN_SOURCE_DIR "/quorrel/Layout/Factory Default.xml", std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    const std::wstring wide = QString::fromStdString(path).toStdWString();
    state.counters["file_kib"] = static_cast<double>(std::ifstream(path, std::ios::ate | std::ios::binary).tellg()) / 1024;
    // The first load makes what every later one reuses (fonts, the pictures of the bars).
    if (!frame.Load(wide)) state.SkipWithError("the layout was refused");
    RunBenchFileLoads(
        state, g_factoryLayout,
        [&] {
            frame.frame->GetLayoutManager()->CreateDisconnectedLayout();
            QCoreApplication::processEvents();
        },
        [&] { frame.Load(wide); });
}
BENCHMARK(BM_LoadLayout)->ArgName("largest")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
