// Answers of the device and PTZ services (GetNetworkInterfacesResponse, GetStatusResponse) read
// from their SOAP envelopes into the device and PTZ bodies, against libxml2's streaming reader
// reading the same bytes (every name, attribute value and text touched) in the same run.
#include <benchmark/benchmark.h>
#include <string>
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "http/SoapDocument.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "Libxml2ReadBench.h"
#include "xml/XmlReader.h"

namespace {

// Declares the device and the PTZ prefix together, so that one opening serves both responses. Body
// is left open for the builders to close.
const char* const kEnvelope =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tt=\"http://www.onvif.org/ver10/schema\" xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
    "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\"><s:Body>";

// Builds one interface whose number appears in the token, the name, the hardware address and both
// IPv4 addresses.
std::string Interface(int n) {
    const std::string i = std::to_string(n);
    return "<tds:NetworkInterfaces token=\"eth" + i + "\"><tt:Enabled>true</tt:Enabled>"
           "<tt:Info><tt:Name>eth" + i + "</tt:Name><tt:HwAddress>00:40:8c:12:34:" + (n < 10 ? "0" : "") + i +
           "</tt:HwAddress><tt:MTU>1500</tt:MTU></tt:Info>"
           "<tt:Link><tt:AdminSettings><tt:AutoNegotiation>true</tt:AutoNegotiation><tt:Speed>100</tt:Speed>"
           "<tt:Duplex>Full</tt:Duplex></tt:AdminSettings><tt:OperSettings><tt:AutoNegotiation>true</tt:AutoNegotiation>"
           "<tt:Speed>100</tt:Speed><tt:Duplex>Full</tt:Duplex></tt:OperSettings><tt:InterfaceType>6</tt:InterfaceType></tt:Link>"
           "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config><tt:Manual><tt:Address>192.168.0." + i +
           "</tt:Address><tt:PrefixLength>24</tt:PrefixLength></tt:Manual><tt:LinkLocal><tt:Address>169.254.1." + i +
           "</tt:Address><tt:PrefixLength>16</tt:PrefixLength></tt:LinkLocal><tt:DHCP>false</tt:DHCP></tt:Config></tt:IPv4>"
           "</tds:NetworkInterfaces>";
}

// Holds just four interfaces, eth0 to eth3, so the cost of setting up reader and document weighs
// more here than in a long answer.
std::string Interfaces() {
    std::string xml = std::string(kEnvelope) + "<tds:GetNetworkInterfacesResponse>";
    for (int n = 0; n < 4; ++n) xml += Interface(n);
    return xml + "</tds:GetNetworkInterfacesResponse></s:Body></s:Envelope>";
}

// One short answer with signed fractions, long space URIs and a time with milliseconds, so
// converting values is a notable part of the work.
std::string Status() {
    return std::string(kEnvelope) +
           "<tptz:GetStatusResponse><tptz:PTZStatus><tt:Position>"
           "<tt:PanTilt x=\"0.512345\" y=\"-0.250000\" space=\"http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace\"/>"
           "<tt:Zoom x=\"0.125000\" space=\"http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace\"/>"
           "</tt:Position><tt:MoveStatus><tt:PanTilt>IDLE</tt:PanTilt><tt:Zoom>IDLE</tt:Zoom></tt:MoveStatus>"
           "<tt:UtcTime>2026-12-13T15:04:59.250Z</tt:UtcTime></tptz:PTZStatus></tptz:GetStatusResponse>"
           "</s:Body></s:Envelope>";
}

// The template argument picks the body class that parses the response. It must have a default
// constructor, be accepted by SetBody and know the message in xml; otherwise the benchmark
// measures something else or stops with an error.
template <class Body>
void ReadBody(benchmark::State& state, const std::string& xml) {
    const uint32_t size = static_cast<uint32_t>(xml.size());
    for (auto _ : state) {
        // Buffer, reader and document are made anew for each pass, so that no pass starts with the
        // state of the last; their setup and the copy of the text are timed.
        ZRN_BufferRamFixed buffer(size);
        uint32_t written = size;
        buffer.Write(xml.data(), written);
        ZRN_XmlReader reader;
        ZRN_SoapDocument document;
        document.GetEnvelope().SetBody(new Body);
        if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK || document.Read(reader) != ZRN_STATUS_OK) {
            state.SkipWithError("the envelope did not read");
            break;
        }
        reader.End();
        benchmark::DoNotOptimize(document.GetEnvelope().GetBody());
    }
    // Bytes per pass are those of the whole envelope, not only of the response inside it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_NetworkInterfacesBody(benchmark::State& state) {
    static const std::string xml = Interfaces();
    // The device body goes with the tds response built by Interfaces, just as the PTZ body below
    // goes with the tptz response built by Status.
    ReadBody<ZRN_SoapBodyOnvifDeviceMsg>(state, xml);
}
void BM_NetworkInterfacesLibxml2(benchmark::State& state) {
    static const std::string xml = Interfaces();
    ReadLibxml2(state, xml);
}
void BM_StatusBody(benchmark::State& state) {
    static const std::string xml = Status();
    ReadBody<ZRN_SoapBodyOnvifPTZMsg>(state, xml);
}
// Reads the same text as the benchmark above, built by the same function, so the two results can
// be compared directly.
void BM_StatusLibxml2(benchmark::State& state) {
    static const std::string xml = Status();
    ReadLibxml2(state, xml);
}

}  // namespace

BENCHMARK(BM_NetworkInterfacesBody);
BENCHMARK(BM_NetworkInterfacesLibxml2);
BENCHMARK(BM_StatusBody);
BENCHMARK(BM_StatusLibxml2);
