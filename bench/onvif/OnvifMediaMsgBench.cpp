// A GetProfilesResponse with 64 full profiles (every configuration a profile can hold) read from
// its SOAP envelope into the media body and written back, against libxml2's streaming reader
// reading the same bytes in the same run. Target: within twice libxml2's time.
#include <benchmark/benchmark.h>
#include <string>
#include "Libxml2ReadBench.h"
#include "../support/BenchSteadyHeap.h"
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "http/SoapDocument.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Runs during static initialization, before the benchmarks registered at the end are started from
// main; nothing reads the value.
[[maybe_unused]] const bool kSteadyHeap = ZrnBenchSteadyHeap();

// Returns a complete Multicast element in which only the address varies. Three configurations of
// each profile use it: video encoder, audio encoder and metadata.
std::string Multicast(const std::string& address) {
    return "<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>" + address +
           "</tt:IPv4Address></tt:Address><tt:Port>50000</tt:Port><tt:TTL>5</tt:TTL><tt:AutoStart>false</tt:AutoStart>"
           "</tt:Multicast>";
}

// Builds one profile whose number goes into its own token, its name and the tokens of its nine
// configurations: for 3 these are p3, vsc3, asc3 and so on. References such as vs0 and node0 stay
// the same in all profiles.
std::string Profile(int n) {
    const std::string t = std::to_string(n);
    // Only profile 0 carries the fixed attribute, so the reader meets profiles with and without
    // it. The parentheses are needed because + binds tighter than the conditional operator.
    return "<trt:Profiles token=\"p" + t + "\"" + (n == 0 ? " fixed=\"true\"" : "") + "><tt:Name>Profile " + t +
           "</tt:Name>"
           "<tt:VideoSourceConfiguration token=\"vsc" + t + "\"><tt:Name>Source</tt:Name><tt:UseCount>2</tt:UseCount>"
           "<tt:SourceToken>vs0</tt:SourceToken><tt:Bounds x=\"0\" y=\"0\" width=\"1920\" height=\"1080\"/>"
           "<tt:Extension><tt:Rotate><tt:Mode>ON</tt:Mode><tt:Degree>180</tt:Degree></tt:Rotate></tt:Extension>"
           "</tt:VideoSourceConfiguration>"
           "<tt:AudioSourceConfiguration token=\"asc" + t + "\"><tt:Name>Microphone</tt:Name><tt:UseCount>1</tt:UseCount>"
           "<tt:SourceToken>as0</tt:SourceToken></tt:AudioSourceConfiguration>"
           "<tt:VideoEncoderConfiguration token=\"vec" + t + "\"><tt:Name>H.264</tt:Name><tt:UseCount>1</tt:UseCount>"
           "<tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080</tt:Height>"
           "</tt:Resolution><tt:Quality>4.5</tt:Quality><tt:RateControl><tt:FrameRateLimit>25</tt:FrameRateLimit>"
           "<tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>4096</tt:BitrateLimit></tt:RateControl>"
           "<tt:H264><tt:GovLength>50</tt:GovLength><tt:H264Profile>Main</tt:H264Profile></tt:H264>" +
           Multicast("239.0.0.10") + "<tt:SessionTimeout>PT60S</tt:SessionTimeout></tt:VideoEncoderConfiguration>"
           "<tt:AudioEncoderConfiguration token=\"aec" + t + "\"><tt:Name>Audio</tt:Name><tt:UseCount>1</tt:UseCount>"
           "<tt:Encoding>G711</tt:Encoding><tt:Bitrate>64</tt:Bitrate><tt:SampleRate>8</tt:SampleRate>" +
           Multicast("239.0.0.11") + "<tt:SessionTimeout>PT60S</tt:SessionTimeout></tt:AudioEncoderConfiguration>"
           "<tt:VideoAnalyticsConfiguration token=\"vac" + t + "\"><tt:Name>Analytics</tt:Name><tt:UseCount>1</tt:UseCount>"
           "<tt:AnalyticsEngineConfiguration><tt:AnalyticsModule Name=\"Motion\" Type=\"CellMotionEngine\">"
           "<tt:Parameters><tt:SimpleItem Name=\"Sensitivity\" Value=\"50\"/></tt:Parameters></tt:AnalyticsModule>"
           "</tt:AnalyticsEngineConfiguration><tt:RuleEngineConfiguration><tt:Rule Name=\"Door\" "
           "Type=\"CellMotionDetector\"><tt:Parameters><tt:SimpleItem Name=\"MinCount\" Value=\"5\"/></tt:Parameters>"
           "</tt:Rule></tt:RuleEngineConfiguration></tt:VideoAnalyticsConfiguration>"
           "<tt:PTZConfiguration token=\"ptz" + t + "\"><tt:Name>PTZ</tt:Name><tt:UseCount>1</tt:UseCount>"
           "<tt:NodeToken>node0</tt:NodeToken><tt:DefaultPTZSpeed><tt:PanTilt x=\"0.5\" y=\"0.25\"/><tt:Zoom x=\"1\"/>"
           "</tt:DefaultPTZSpeed><tt:DefaultPTZTimeout>PT5S</tt:DefaultPTZTimeout><tt:PanTiltLimits><tt:Range><tt:URI>"
           "http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace</tt:URI><tt:XRange><tt:Min>-1</tt:Min>"
           "<tt:Max>1</tt:Max></tt:XRange><tt:YRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:YRange></tt:Range>"
           "</tt:PanTiltLimits></tt:PTZConfiguration>"
           "<tt:MetadataConfiguration token=\"mdc" + t + "\"><tt:Name>Metadata</tt:Name><tt:UseCount>1</tt:UseCount>"
           "<tt:PTZStatus><tt:Status>true</tt:Status><tt:Position>false</tt:Position></tt:PTZStatus>"
           "<tt:Analytics>true</tt:Analytics>" +
           Multicast("239.0.0.12") + "<tt:SessionTimeout>PT30S</tt:SessionTimeout></tt:MetadataConfiguration>"
           "<tt:Extension><tt:AudioOutputConfiguration token=\"aoc" + t + "\"><tt:Name>Speaker</tt:Name>"
           "<tt:UseCount>1</tt:UseCount><tt:OutputToken>ao0</tt:OutputToken><tt:OutputLevel>7</tt:OutputLevel>"
           "</tt:AudioOutputConfiguration><tt:AudioDecoderConfiguration token=\"adc" + t + "\"><tt:Name>Decoder"
           "</tt:Name><tt:UseCount>1</tt:UseCount></tt:AudioDecoderConfiguration></tt:Extension></trt:Profiles>";
}

// Joins the profiles 0 to 63 into one response. The root declares the prefixes s, tt and trt, on
// which the fragments from Profile depend.
std::string Profiles() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:tt=\"http://www.onvif.org/ver10/schema\" "
        "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\"><s:Body><trt:GetProfilesResponse>";
    // The count is repeated in the check in ReadAndWrite; if only one of them changes, each
    // benchmark that reads into the body stops with an error.
    for (int n = 0; n < 64; ++n) xml += Profile(n);
    return xml + "</trt:GetProfilesResponse></s:Body></s:Envelope>";
}

// Reads the envelope into a media body; with write, writes it back as well.
void ReadAndWrite(benchmark::State& state, const std::string& xml, bool write) {
    const uint32_t size = static_cast<uint32_t>(xml.size());
    for (auto _ : state) {
        ZRN_BufferRamFixed buffer(size);
        uint32_t written = size;
        buffer.Write(xml.data(), written);
        ZRN_XmlReader reader;
        ZRN_SoapDocument document;
        // The plain pointer is kept next to the document so that the check below can ask the body
        // for its kind and its response. It is used only within this pass, while the document is
        // alive.
        auto* body = new ZRN_SoapBodyOnvifMediaMsg;
        document.GetEnvelope().SetBody(body);
        // The tests run from left to right and stop at the first that fails: the document is read
        // only after the reader has started, and the response is fetched only once the kind shows
        // that it is a GetProfilesResponse. The count then makes sure that no profile was dropped,
        // since a reader that skips content would look faster than it is.
        if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK || document.Read(reader) != ZRN_STATUS_OK ||
            body->GetKind() != ZRN_TokenOnvifMediaMsg::kGetProfilesResponse ||
            body->Get<ZRN_OnvifMediaMsgGetProfilesResponse>()->m_Profiles.size() != 64) {
            state.SkipWithError("the envelope did not read");
            break;
        }
        reader.End();
        // Without writing, the pass ends here, and handing the body to DoNotOptimize keeps the
        // read from being removed as unused.
        if (!write) {
            benchmark::DoNotOptimize(document.GetEnvelope().GetBody());
            continue;
        }
        // The output starts without a size given in advance, so whatever the buffer does to grow
        // during the write belongs to the measured time.
        ZRN_BufferRam out;
        ZRN_XmlWriter writer;
        // The writer must be started before the document is written and ended after it; a failure
        // in any of the three steps ends the benchmark with the same message.
        if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) != ZRN_STATUS_OK ||
            document.Write(writer) != ZRN_STATUS_OK || writer.End() != ZRN_STATUS_OK) {
            state.SkipWithError("the envelope did not write");
            break;
        }
        benchmark::DoNotOptimize(out.GetData());
    }
    // The rate is based on the input size alone, so a read-only pass and a read-write pass over
    // the same text count the same number of bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_MediaProfilesBodyReadWrite(benchmark::State& state) {
    // Built on the first call only and before the loop, so that joining the strings does not enter
    // the time, even if the library calls the function again with more iterations.
    static const std::string xml = Profiles();
    ReadAndWrite(state, xml, true);
}
// The closest match to the libxml2 benchmark below, since neither writes anything; the benchmark
// above adds the cost of writing.
void BM_MediaProfilesBodyRead(benchmark::State& state) {
    static const std::string xml = Profiles();
    ReadAndWrite(state, xml, false);
}
void BM_MediaProfilesLibxml2(benchmark::State& state) {
    static const std::string xml = Profiles();
    ReadLibxml2(state, xml);
}

}  // namespace

BENCHMARK(BM_MediaProfilesBodyReadWrite);
BENCHMARK(BM_MediaProfilesBodyRead);
BENCHMARK(BM_MediaProfilesLibxml2);
