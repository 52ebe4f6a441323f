// Long device answers (GetScopesResponse with 1,000 scopes, GetUsersResponse with 1,000 users)
// read from their SOAP envelopes into the device body and written back, against libxml2's
// streaming reader reading the same bytes in the same run. Target: within twice libxml2's time.
#include <benchmark/benchmark.h>
#include <string>
#include "Libxml2ReadBench.h"
#include "../support/BenchSteadyHeap.h"
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "http/SoapDocument.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Initialized before main runs, and so ahead of all benchmarks. Only the call matters; the value
// is not read, hence the attribute.
[[maybe_unused]] const bool kSteadyHeap = ZrnBenchSteadyHeap();

// Ends with the Body element still open: the builders below append one response and then close
// Body and Envelope themselves.
const char* const kEnvelope =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tt=\"http://www.onvif.org/ver10/schema\" xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"><s:Body>";

// Every third scope, from 0 on, is Configurable and the others are Fixed: 334 and 666 of the
// 1,000. The running number makes each scope item different.
std::string Scopes() {
    std::string xml = std::string(kEnvelope) + "<tds:GetScopesResponse>";
    for (int n = 0; n < 1000; ++n) {
        xml += std::string("<tds:Scopes><tt:ScopeDef>") + (n % 3 ? "Fixed" : "Configurable") +
               "</tt:ScopeDef><tt:ScopeItem>onvif://www.onvif.org/location/site/yard-" + std::to_string(n) +
               "</tt:ScopeItem></tds:Scopes>";
    }
    return xml + "</tds:GetScopesResponse></s:Body></s:Envelope>";
}

// The levels take turns by n % 3, so user 0 is an Administrator, user 1 an Operator, user 2 a User
// and user 3 an Administrator again.
std::string Users() {
    static const char* const levels[] = {"Administrator", "Operator", "User"};
    std::string xml = std::string(kEnvelope) + "<tds:GetUsersResponse>";
    for (int n = 0; n < 1000; ++n) {
        xml += "<tds:User><tt:Username>operator-" + std::to_string(n) + "</tt:Username><tt:UserLevel>" + levels[n % 3] +
               "</tt:UserLevel></tds:User>";
    }
    return xml + "</tds:GetUsersResponse></s:Body></s:Envelope>";
}

// Reads the envelope into a device body; with write, writes it back as well.
void ReadAndWrite(benchmark::State& state, const std::string& xml, bool write = true) {
    const uint32_t size = static_cast<uint32_t>(xml.size());
    for (auto _ : state) {
        // The text is copied into a new buffer on every pass, so the copy is part of the measured
        // time, while the libxml2 benchmark hands its reader the string directly.
        ZRN_BufferRamFixed buffer(size);
        uint32_t written = size;
        buffer.Write(xml.data(), written);
        ZRN_XmlReader reader;
        ZRN_SoapDocument document;
        document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifDeviceMsg);
        // The order matters: the document is read only if the reader has started.
        if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK || document.Read(reader) != ZRN_STATUS_OK) {
            state.SkipWithError("the envelope did not read");
            break;
        }
        reader.End();
        // A read-only pass stops here, before an output buffer or writer exists, and keeps the
        // body visible to the compiler so that the reading is not optimized away.
        if (!write) {
            benchmark::DoNotOptimize(document.GetEnvelope().GetBody());
            continue;
        }
        ZRN_BufferRam out;
        ZRN_XmlWriter writer;
        if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) != ZRN_STATUS_OK ||
            document.Write(writer) != ZRN_STATUS_OK || writer.End() != ZRN_STATUS_OK) {
            state.SkipWithError("the envelope did not write");
            break;
        }
        benchmark::DoNotOptimize(out.GetData());
    }
    // Counts the size of the input once per pass, also when the pass writes the envelope back.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_ScopesBodyReadWrite(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the text is built only once, outside the timed loop.
    static const std::string xml = Scopes();
    ReadAndWrite(state, xml);
}
// Does the same reading as the benchmark above without the writing, so the difference between the
// two is the cost of writing.
void BM_ScopesBodyRead(benchmark::State& state) {
    static const std::string xml = Scopes();
    ReadAndWrite(state, xml, false);
}
void BM_ScopesLibxml2(benchmark::State& state) {
    static const std::string xml = Scopes();
    ReadLibxml2(state, xml);
}
void BM_UsersBodyReadWrite(benchmark::State& state) {
    static const std::string xml = Users();
    ReadAndWrite(state, xml);
}
void BM_UsersLibxml2(benchmark::State& state) {
    static const std::string xml = Users();
    ReadLibxml2(state, xml);
}

}  // namespace

BENCHMARK(BM_ScopesBodyReadWrite);
BENCHMARK(BM_ScopesBodyRead);
BENCHMARK(BM_ScopesLibxml2);
BENCHMARK(BM_UsersBodyReadWrite);
BENCHMARK(BM_UsersLibxml2);
