// Saving and loading a whole-device configuration file of the maker's camera (eight video
// outputs, users with their stored passwords, a full overlay) against libxml2's reader reading
// the same file node by node. The ratio benchmark times both in the same iterations against a
// reference that does the same work: libxml2 serialises the same document from its tree, writes it
// with the same atomic write and reads the file back node by node. The target is a ratio within 2.
//
// The save ends in the atomic write (temporary file, fsync, rename, folder fsync). On a disk the
// two fsync calls wait for the device and outweigh the code many times over, while libxml2 reads
// from the page cache; so the file lives on a memory file system (/dev/shm) where there is one,
// and the same save and load on the temporary folder's file system is timed separately
// (BM_SavedDeviceSaveLoadOnDisk). The parts of the save and load are timed alone as well.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <stdlib.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "../support/BenchSteadyHeap.h"
#include "cameras/CameraCorvane.h"
#include "cameras/ConfigSavedDevice.h"
#include "core/BufferRam.h"
#include "platform/os/AtomicFile.h"
#include "core/TextUtf.h"
#include "http/AuthRealm.h"
#include "http/User.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "properties/DevicePropertiesUsers.h"
#include "properties/DevicePropertiesVideo.h"
#include "xml/XmlWriter.h"

namespace {

[[maybe_unused]] const bool kSteadyHeap = ZrnBenchSteadyHeap();

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder for the benchmark's files: on a memory file system when asked and one exists,
// else in the temporary folder. Empty when none could be made.
std::string MakeFolder(bool memory) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (memory && std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string folder = (base / "zrn-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return std::string();
    return folder;
}

struct Setup {
    ZRN_CameraCorvane* source = nullptr;
    ZRN_CameraCorvane* target = nullptr;
    std::wstring path;
    std::string narrowPath;
    std::wstring diskPath;
    bool ok = false;

    Setup() {
        ZRN_DeviceProperties::InstallFactory();
        const std::string folder = MakeFolder(true);
        const std::string diskFolder = MakeFolder(false);
        if (folder.empty() || diskFolder.empty()) return;
        narrowPath = folder + "/DeviceConfiguration.zovcfg";
        path = ZRN_Utf8ToWide(narrowPath);
        diskPath = ZRN_Utf8ToWide(diskFolder + "/DeviceConfiguration.zovcfg");
        source = new ZRN_CameraCorvane(-1);
        target = new ZRN_CameraCorvane(-1);
        source->SetModelType(9);
        target->SetModelType(9);
        auto* properties = dynamic_cast<ZRN_DeviceProperties*>(source->GetDeviceProperties());
        if (!properties) return;
        properties->EditDeviceName(true) = L"Bench camera";
        properties->EditAddress(true).Parse(L"10.1.2.3");
        // Eight outputs.
        ZRN_DevicePropertiesVideo* video = properties->GetVideo();
        for (size_t i = 0; i < 8; ++i) {
            ZRN_DevicePropertiesVideoOutput* output = nullptr;
            if (video->GetOrCreateOutput(0, i, &output) != ZRN_STATUS_OK) return;
        }
        // Users.
        ZRN_DevicePropertiesAccessControl* access = properties->GetAccessControl();
        access->SetEnabled(true);
        ZRN_AuthRealm realm;
        realm.m_realm = "ZOV";
        for (int i = 0; i < 8; ++i) {
            auto* user = new ZRN_User();
            user->Reset("user" + std::to_string(i));
            user->SetPassword(("password-" + std::to_string(i)).c_str(), realm);
            access->GetUsers()->AddUser(user);
        }
        // The full overlay of the overlay fixture.
        std::string overlay = ReadFile(ZRN_SOURCE_DIR "/tests/properties/fuzz/corpus/VideoOverlayXmlFuzz/fixture.xml");
        const size_t start = overlay.find("<overlay");
        if (start == std::string::npos) return;
        ZRN_ConfigSavedDevice saved(source, ZRN_ConfigSavedDevice::KIND_DEVICE);
        if (saved.Save(path) != ZRN_STATUS_OK) return;
        std::string document = ReadFile(narrowPath);
        const size_t close = document.rfind("</zov>");
        std::string overlayDocument = document.substr(0, document.find("<zovconfiguration>")) + "<zovconfiguration>" +
                                      overlay.substr(start) + "</zovconfiguration>\n" + document.substr(close);
        ZRN_BufferRam buffer;
        uint32_t length = static_cast<uint32_t>(overlayDocument.size());
        buffer.Write(overlayDocument.data(), length);
        ZRN_ConfigSavedDevice overlayLoad(source, ZRN_ConfigSavedDevice::KIND_OVERLAY);
        if (overlayLoad.LoadDocument(buffer) != ZRN_STATUS_OK) return;
        ok = saved.Save(path) == ZRN_STATUS_OK;
        libxml2Path = narrowPath + ".libxml2";
        tree = ok ? xmlReadFile(narrowPath.c_str(), nullptr, 0) : nullptr;
        ok = tree != nullptr;
    }
    // The reference's copy of the document, and the file it writes and reads.
    xmlDocPtr tree = nullptr;
    std::string libxml2Path;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

bool RunOurs(Setup& s, const std::wstring& path) {
    ZRN_ConfigSavedDevice save(s.source, ZRN_ConfigSavedDevice::KIND_DEVICE);
    ZRN_ConfigSavedDevice load(s.target, ZRN_ConfigSavedDevice::KIND_DEVICE);
    return save.Save(path) == ZRN_STATUS_OK && load.Load(path) == ZRN_STATUS_OK;
}

bool RunOurs(Setup& s) { return RunOurs(s, s.path); }

// The document the save writes, built in memory only.
bool WriteDocument(Setup& s, ZRN_BufferRam& document) {
    ZRN_ConfigSavedDevice save(s.source, ZRN_ConfigSavedDevice::KIND_DEVICE);
    ZRN_XmlWriter writer;
    return writer.Begin(&document, 0) == ZRN_STATUS_OK && save.Write(writer) == ZRN_STATUS_OK &&
           writer.End() == ZRN_STATUS_OK;
}

size_t ReadNodes(const std::string& path) {
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, 0);
    if (!reader) return 0;
    size_t nodes = 0;
    while (xmlTextReaderRead(reader) == 1) ++nodes;
    xmlFreeTextReader(reader);
    return nodes;
}

size_t RunLibxml2(const Setup& s) { return ReadNodes(s.narrowPath); }

// The reference of a save and load: the document serialised from libxml2's tree, written with the
// same atomic write as the save, and read back node by node.
size_t RunLibxml2SaveLoad(const Setup& s) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(s.tree, &text, &size);
    if (!text) return 0;
    const bool written = OsWriteFileAtomic(ZRN_Utf8ToWide(s.libxml2Path), text, static_cast<size_t>(size), 0600,
                                           false) == ZRN_STATUS_OK;
    xmlFree(text);
    return written ? ReadNodes(s.libxml2Path) : 0;
}

void BM_SavedDeviceSaveLoad(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) state.SkipWithError("configuration not built");
    for (auto _ : state) benchmark::DoNotOptimize(RunOurs(s));
}

void BM_SavedDeviceSaveLoadOnDisk(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) state.SkipWithError("configuration not built");
    for (auto _ : state) benchmark::DoNotOptimize(RunOurs(s, s.diskPath));
}

void BM_SavedDeviceWriteDocument(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) state.SkipWithError("configuration not built");
    for (auto _ : state) {
        ZRN_BufferRam document;
        benchmark::DoNotOptimize(WriteDocument(s, document));
    }
}

void BM_SavedDeviceAtomicWrite(benchmark::State& state, bool disk) {
    Setup& s = TheSetup();
    ZRN_BufferRam document;
    if (!s.ok || !WriteDocument(s, document)) state.SkipWithError("configuration not built");
    uint32_t size = 0;
    document.GetReadableSize(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OsWriteFileAtomic(disk ? s.diskPath : s.path, document.GetData(), size, 0600, false));
    }
}

void BM_SavedDeviceLoadDocument(benchmark::State& state) {
    Setup& s = TheSetup();
    ZRN_BufferRam document;
    if (!s.ok || !WriteDocument(s, document)) state.SkipWithError("configuration not built");
    for (auto _ : state) {
        document.RewindRead();
        ZRN_ConfigSavedDevice load(s.target, ZRN_ConfigSavedDevice::KIND_DEVICE);
        benchmark::DoNotOptimize(load.LoadDocument(document));
    }
}

void BM_SavedDeviceLibxml2Reader(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) benchmark::DoNotOptimize(RunLibxml2(s));
}

// Both in each iteration; "ratio" is our save and load over libxml2's save and load of the same
// document.
void BM_SavedDeviceRatio(benchmark::State& state) {
    Setup& s = TheSetup();
    if (!s.ok) state.SkipWithError("configuration not built");
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunOurs(s));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunLibxml2SaveLoad(s));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(s.narrowPath));
    state.counters["ours_us"] = ours / n * 1e6;
    state.counters["libxml2_us"] = reference / n * 1e6;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}

}  // namespace

BENCHMARK(BM_SavedDeviceSaveLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavedDeviceSaveLoadOnDisk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavedDeviceWriteDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SavedDeviceAtomicWrite, memory, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SavedDeviceAtomicWrite, disk, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavedDeviceLoadDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavedDeviceLibxml2Reader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavedDeviceRatio)->Unit(benchmark::kMicrosecond)->Iterations(500);
