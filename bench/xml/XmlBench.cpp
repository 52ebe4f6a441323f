// Reading and writing a configuration document of about 10 MB with the system's reader and writer,
// and reading the same bytes with libxml2's streaming reader for comparison.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <string>
#include "core/BufferRam.h"
#include "xml/TokenCamera.h"
#include "xml/TokenCommunications.h"
#include "xml/TokenConfig.h"
#include "xml/TokenCorvane.h"
#include "xml/TokenDevice.h"
#include "xml/TokenProperties.h"
#include "xml/TokenUser.h"
#include "xml/TokenUsers.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Builds one large, repeatable configuration in memory, then times writing it and parsing it back.
// WriteConfiguration serves the write benchmarks, which send it to a fresh buffer each round, and
// Document, which keeps one copy that both read benchmarks share. DocumentSize measures that copy
// ahead of each timing loop, so building it stays out of the times, and the size becomes the bytes
// per round behind the throughput figures.
constexpr int kDevices = 3300;  // about 10 MB of document

// One saved configuration holding many devices, each with its communication settings and users.
ZRN_Status WriteConfiguration(ZRN_Buffer& buffer) {
    ZRN_XmlWriter writer;
    ZRN_Status status = writer.Begin(&buffer, 0);
    if (status != ZRN_STATUS_OK) return status;
    ZRN_TokenConfig config;
    config.SetIdentifier(0).WriteStart(writer);
    for (int d = 0; d < kDevices; ++d) {
        ZRN_TokenDevice device;
        device.SetIdentifier(0).WriteStart(writer);
        ZRN_TokenCorvane corvane;
        corvane.SetIdentifier(0).WriteStart(writer);
        ZRN_TokenCamera camera;
        camera.SetIdentifier(0).WriteStart(writer);
        ZRN_TokenProperties properties;
        properties.SetIdentifier(0);
        // Attributes have to be set before WriteStart, because they belong to the start tag.
        properties.SetAttributeInt32(L"id", nullptr, d);
        properties.SetAttribute(L"name", nullptr, L"Camera \u00E9 " + std::to_wstring(d));
        properties.WriteStart(writer);
        // The & and < cannot stand raw in XML text, so escaping is part of the work measured here
        // and in the readers.
        properties.SetValue(1, L"North gate & ramp <" + std::to_wstring(d) + L">").Write(writer);
        ZRN_TokenCommunications comms;
        comms.SetIdentifier(0).WriteStart(writer);
        // Splitting by 250 keeps both last parts below 250: device 3299, the last one, gets
        // 10.1.13.49.
        comms.SetValue(2, L"10.1." + std::to_wstring(d / 250) + L"." + std::to_wstring(d % 250)).Write(writer);
        comms.SetValueInt32(3, 53935).Write(writer);
        comms.SetValue(4, L"255.255.255.0").Write(writer);
        // Adds 33 numbers per device, from 5000 (id 5, device 0) to 40299 (id 37, device 3299).
        for (int id = 5; id <= 37; ++id) comms.SetValueInt32(id, id * 1000 + d).Write(writer);
        comms.WriteEnd(writer);
        // The properties element is still open here, so these values follow the communication
        // settings inside it.
        properties.SetValueBool(17, d % 2 == 0).Write(writer);
        properties.SetValue(19, L"\"pool.ntp.org\", \"time.example.com\"").Write(writer);
        ZRN_TokenUsers users;
        users.SetIdentifier(0).WriteStart(writer);
        for (int u = 0; u < 3; ++u) {
            ZRN_TokenUser user;
            user.SetIdentifier(0).WriteStart(writer);
            user.SetValue(1, L"operator" + std::to_wstring(u)).Write(writer);
            user.SetValueInt32(3, u).Write(writer);
            user.SetValue(4, L"ZOV").Write(writer);
            user.WriteEnd(writer);
        }
        // Elements close in the reverse order of their starts, which keeps the nesting well
        // formed.
        users.WriteEnd(writer);
        properties.WriteEnd(writer);
        camera.WriteEnd(writer);
        corvane.WriteEnd(writer);
        device.WriteEnd(writer);
    }
    status = config.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return status;
    return writer.End();
}

ZRN_BufferRam& Document() {
    // Built on the first call and kept until the process ends, so references and data pointers
    // taken from it outlast every benchmark.
    static ZRN_BufferRam* document = [] {
        auto* buffer = new ZRN_BufferRam();
        WriteConfiguration(*buffer);
        return buffer;
    }();
    return *document;
}

uint32_t DocumentSize() {
    uint32_t size = 0;
    // An earlier read may have left the position at the end; rewinding first makes the readable
    // size that of the whole document.
    Document().RewindRead();
    Document().GetReadableSize(size);
    return size;
}

void BM_WriteConfiguration(benchmark::State& state) {
    uint32_t size = DocumentSize();
    for (auto _ : state) {
        // Room for the whole document up front: the time is the writer's, not the buffer's growth.
        ZRN_BufferRam buffer;
        buffer.Resize(size + 65536);
        if (WriteConfiguration(buffer) != ZRN_STATUS_OK) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(buffer.GetData());
    }
    // One size fits every round because WriteConfiguration has no varying input and writes the
    // same content each time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// The same into a buffer that grows as it is written, as the configuration writers use it.
void BM_WriteConfigurationGrowingBuffer(benchmark::State& state) {
    uint32_t size = DocumentSize();
    for (auto _ : state) {
        ZRN_BufferRam buffer;
        if (WriteConfiguration(buffer) != ZRN_STATUS_OK) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_ReadConfigurationZrn(benchmark::State& state) {
    uint32_t size = DocumentSize();
    ZRN_BufferRam& document = Document();
    int64_t nodes = 0;
    for (auto _ : state) {
        // Reading moves the shared buffer's position, so without this the second round would start
        // where the first stopped.
        document.RewindRead();
        ZRN_XmlReader reader;
        if (reader.Begin(&document, 0) != ZRN_STATUS_OK) state.SkipWithError("begin failed");
        ZRN_XmlElement element;
        // Reset each round, so the counter reports one document and not the sum over rounds.
        nodes = 0;
        size_t characters = 0;
        while (reader.ReadElement(element) == ZRN_STATUS_OK) {
            ++nodes;
            // Summing the lengths makes the loop use each name, value and attribute.
            characters += element.GetName().size() + element.GetValue().size();
            for (const auto& attribute : element.GetAttributes()) characters += attribute.second.size();
        }
        benchmark::DoNotOptimize(characters);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_ReadConfigurationLibxml2(benchmark::State& state) {
    uint32_t size = DocumentSize();
    const char* data = reinterpret_cast<const char*>(Document().GetData());
    int64_t nodes = 0;
    for (auto _ : state) {
        // The reader works on the shared bytes directly, whatever the buffer's read position; its
        // set-up and release are timed too.
        xmlTextReaderPtr reader = xmlReaderForMemory(data, static_cast<int>(size), nullptr, nullptr, 0);
        if (!reader) state.SkipWithError("libxml2 reader failed");
        nodes = 0;
        size_t characters = 0;
        int result;
        // The result is 1 for a node, 0 at the end of the document and negative on a parse error,
        // which the check after the loop tells apart.
        while ((result = xmlTextReaderRead(reader)) == 1) {
            ++nodes;
            const xmlChar* name = xmlTextReaderConstName(reader);
            if (name) characters += xmlStrlen(name);
            // Taken before the attribute loop, which moves the reader off the element and onto its
            // attributes.
            int type = xmlTextReaderNodeType(reader);
            if (type == XML_READER_TYPE_ELEMENT) {
                while (xmlTextReaderMoveToNextAttribute(reader) == 1) characters += xmlStrlen(xmlTextReaderConstValue(reader));
            } else if (type == XML_READER_TYPE_TEXT) {
                characters += xmlStrlen(xmlTextReaderConstValue(reader));
            }
        }
        if (result != 0) state.SkipWithError("libxml2 could not read the document");
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(characters);
    }
    // Text and end tags are nodes of their own here: <a>x</a> counts as three, so this counter
    // need not match the other reader's.
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

}  // namespace

BENCHMARK(BM_WriteConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteConfigurationGrowingBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConfigurationZrn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConfigurationLibxml2)->Unit(benchmark::kMillisecond);
