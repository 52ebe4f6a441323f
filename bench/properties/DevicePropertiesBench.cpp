// A whole "properties" document of a camera (the default record with an overlay that holds fonts,
// an image list and text objects) read into a record and written again, against libxml2 parsing
// the same bytes into a tree and serialising it. The ratio benchmark times both in the same
// iterations; the target is a ratio within 2.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "properties/DeviceProperties.h"
#include "xml/TokenProperties.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// A file that cannot be opened gives an empty string, not an error. Document notices it when its
// searches for the tags find nothing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ZRN_Status ReadRecord(ZRN_DeviceProperties& record, const std::string& text) {
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(text.size()));
    uint32_t length = static_cast<uint32_t>(text.size());
    ZRN_Status status = buffer.Write(text.data(), length);
    if (status != ZRN_STATUS_OK) return status;
    ZRN_XmlReader reader;
    status = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (status != ZRN_STATUS_OK) return status;
    // The root element's token is taken off the reader here and handed to the record, which
    // carries on from that point in the input.
    ZRN_TokenProperties token;
    status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return status;
    return record.Read(reader, &token);
}

ZRN_Status WriteRecord(ZRN_DeviceProperties& record, std::string& text) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_Status status = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML);
    // Each step runs only if the one before succeeded, and End comes before the buffer is measured
    // and copied.
    if (status == ZRN_STATUS_OK) status = record.Write(writer);
    if (status == ZRN_STATUS_OK) status = writer.End();
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    // The text is replaced even when a step failed and may then be incomplete, so callers must
    // check the status before using it.
    text.assign(reinterpret_cast<const char*>(buffer.GetData()), size);
    return status;
}

// Builds the input shared by the benchmarks. ok stays false if a file or a tag is not found, or if
// the record cannot be read and written back.
struct Document {
    std::string text;
    bool ok = false;

    Document() {
        const std::string root = ZRN_SOURCE_DIR "/tests/properties/fuzz/corpus/";
        std::string record = ReadFile(root + "DevicePropertiesXmlFuzz/new-record.xml");
        std::string overlay = ReadFile(root + "VideoOverlayXmlFuzz/fixture.xml");
        const size_t begin = record.find("<overlay id");
        const size_t end = record.find("</overlay>");
        const size_t declaration = overlay.find("?>");
        if (begin == std::string::npos || end == std::string::npos || declaration == std::string::npos) return;
        // Swaps the record's first overlay for the fixture's. The 10 is the length of the closing
        // tag: with begin at 100 and end at 400, 310 characters go. The fixture is taken from
        // behind its XML declaration, as a declaration may stand only at the start of a document.
        record.replace(begin, end + 10 - begin, overlay.substr(declaration + 2));
        // Written once by the record, so that both sides work on the record's own form.
        ZRN_DeviceProperties properties;
        // The order matters: the record must be filled before it is written to text. The search
        // for a font element confirms that the fixture's content survived the round trip, so the
        // benchmarks do not run on a poorer document.
        ok = ReadRecord(properties, record) == ZRN_STATUS_OK && WriteRecord(properties, text) == ZRN_STATUS_OK &&
             text.find("<font>") != std::string::npos;
    }
};

const Document& TheDocument() {
    static Document document;
    return document;
}

// Starts from a new record each time, so nothing carries over between iterations, and its
// construction and destruction count towards the time. A failed read or write returns 0.
size_t RunOurs(const std::string& text) {
    ZRN_DeviceProperties record;
    std::string out;
    if (ReadRecord(record, text) != ZRN_STATUS_OK || WriteRecord(record, out) != ZRN_STATUS_OK) return 0;
    return out.size();
}

size_t RunLibxml2(const std::string& text) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "properties.xml", nullptr, 0);
    if (!doc) return 0;
    xmlChar* out = nullptr;
    int size = 0;
    // libxml2 allocates the output, so it has to go back through xmlFree. The tree is separate and
    // is freed on its own.
    xmlDocDumpMemory(doc, &out, &size);
    xmlFree(out);
    xmlFreeDoc(doc);
    return static_cast<size_t>(size);
}

void BM_PropertiesReadWrite(benchmark::State& state) {
    const Document& d = TheDocument();
    if (!d.ok) state.SkipWithError("document not built");
    for (auto _ : state) benchmark::DoNotOptimize(RunOurs(d.text));
    // Counts the input bytes once per iteration, although each iteration both reads and writes the
    // document.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}

void BM_PropertiesLibxml2(benchmark::State& state) {
    const Document& d = TheDocument();
    for (auto _ : state) benchmark::DoNotOptimize(RunLibxml2(d.text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}

// Both in each iteration; "ratio" is our time over libxml2's.
void BM_PropertiesRatio(benchmark::State& state) {
    const Document& d = TheDocument();
    if (!d.ok) state.SkipWithError("document not built");
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunOurs(d.text));
        // t1 ends our span and starts the libxml2 one, so the two lie back to back and see much
        // the same machine load.
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunLibxml2(d.text));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(d.text.size());
    state.counters["ours_us"] = ours / n * 1e6;
    state.counters["libxml2_us"] = reference / n * 1e6;
    // Both sums cover the same iterations, so their number cancels out. With 0.6 s against 0.4 s
    // over 2000 iterations the counters show 300 us, 200 us and a ratio of 1.5.
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}

}  // namespace

BENCHMARK(BM_PropertiesReadWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertiesLibxml2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertiesRatio)->Unit(benchmark::kMicrosecond)->Iterations(2000);
