// A SOAP envelope of about 256 KiB of records (cameras with profiles, encoders and PTZ settings)
// read into records and written back through the record engine, against libxml2 parsing the same
// bytes into a tree (xmlReadMemory) and dumping it (xmlDocDumpMemory) in the same run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string>
#include "core/BufferRam.h"
#include "http/SoapBody.h"
#include "http/SoapDocument.h"
#include "onvif/RecordPtr.h"
#include "onvif/RecordToken.h"
#include "onvif/TestRecords.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Fill gives each camera three profiles, so the envelope holds 53 * 3 = 159 profiles, each with
// its own encoder and PTZ record.
constexpr int kCameras = 53;  // about 256 KiB of envelope

// The number 0 ties three places together: this row, the check in CamerasBody::Read and the
// SetIdentifier call in CamerasBody::Write. Change them together.
const TokenTableEntry kBodyTable[] = {
    {L"Cameras", 0, &ZRN_NAMESPACE_ONVIF_SCHEMA},
    {nullptr, -1, nullptr},
};

// A body that holds the cameras.
class CamerasBody : public ZRN_SoapBody {
public:
    // Takes the first element of the body, accepts it only if the table maps it to 0, and only
    // then creates the record. The token has already consumed the start of the element, so it is
    // passed on for the record to continue from there.
    ZRN_Status Read(ZRN_XmlReader& reader) override {
        ZRN_RecordToken token(kBodyTable);
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return status;
        if (token.GetIdentifier() != 0) return ZRN_STATUS_SOAP_INVALID_METHOD;
        status = CreateObject(m_cameras);
        if (status != ZRN_STATUS_OK) return status;
        return m_cameras->Read(reader, token);
    }
    // Needs m_cameras to be set, either by a successful Read or by the caller as Envelope does,
    // because the pointer is followed without a test.
    ZRN_Status Write(ZRN_XmlWriter& writer) override {
        ZRN_RecordToken token(kBodyTable);
        token.SetWriter(&writer);
        return m_cameras->Write(writer, token.SetIdentifier(0));
    }
    ZRN_RecordPtr<ZRN_TestCameras> m_cameras;
};

// Fills the records from the loop counters alone, so every run measures the same content.
void Fill(ZRN_TestCameras& cameras) {
    for (int c = 0; c < kCameras; ++c) {
        ZRN_TestCamera* camera = cameras.m_Camera.Add();
        camera->m_token = L"camera_" + std::to_wstring(c);
        // The ampersand and angle brackets cannot stand as they are in XML text, so each name
        // makes the writer escape and the reader turn the escapes back.
        camera->m_Name = L"North gate & ramp <" + std::to_wstring(c) + L">";
        camera->m_Location = L"Pole " + std::to_wstring(c % 17);
        // Cameras 0, 3, 6 and so on are disabled, which puts both boolean values into the
        // envelope.
        camera->m_Enabled = c % 3 != 0;
        for (int p = 0; p < 3; ++p) {
            ZRN_TestProfile* profile = camera->m_Profile.Add();
            profile->m_token = L"profile_" + std::to_wstring(p);
            profile->m_Name = L"Stream " + std::to_wstring(p);
            profile->m_UseCount = p;
            profile->m_fixed = p == 0;
            profile->m_Scopes = {L"onvif://www.onvif.org/type/video_encoder", L"onvif://www.onvif.org/location/gate"};
            CreateObject(profile->m_Encoder);
            ZRN_TestEncoder& encoder = *profile->m_Encoder;
            encoder.m_Encoding = 2;
            // The shift halves the size for each further profile: widths 1920, 960, 480 and,
            // below, heights 1080, 540, 270 and bit rates 4096, 2048, 1024.
            encoder.m_Width = 1920 >> p;
            encoder.m_Height = 1080 >> p;
            encoder.m_Quality = 4.5f;
            encoder.m_FrameRate = 30;
            encoder.m_BitRate = 4096 >> p;
            encoder.m_GovLength = 60;
            encoder.m_Profile = 1;
            // With 53 cameras the remainder is c itself, so the last part runs from 0 to 52; it
            // would repeat only from camera 200 on.
            encoder.m_Address = L"239.1.1." + std::to_wstring(c % 200);
            encoder.m_Port = 5000 + p;
            encoder.m_Timeout.Set(0, 1, 0, 0, 1);
            CreateObject(profile->m_Ptz);
            ZRN_TestPtz& ptz = *profile->m_Ptz;
            ptz.m_NodeToken = L"node_0";
            CreateObject(ptz.m_Speed);
            ptz.m_Speed->m_x = 0.5f;
            ptz.m_Speed->m_y = -0.25f;
            CreateObject(ptz.m_Position);
            ptz.m_Position->m_space = L"http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace";
            ptz.m_UtcTime.SetDate(2024, 5, 17);
            ptz.m_UtcTime.SetTime(12, 30, 45, 0);
            ptz.m_Presets = {L"home", L"gate", L"road"};
        }
    }
}

// Each step runs only if the one before it succeeded, so the first failure is what the caller
// gets, and End is not reached after a failed write.
ZRN_Status WriteEnvelope(ZRN_SoapDocument& document, ZRN_BufferRam& buffer) {
    ZRN_XmlWriter writer;
    ZRN_Status status = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER);
    if (status == ZRN_STATUS_OK) status = document.Write(writer);
    if (status == ZRN_STATUS_OK) status = writer.End();
    return status;
}

// The body is set before the read, since the envelope needs an object of the right class to hand
// the body's content to. The rewind lets the same shared buffer be read again on each iteration.
ZRN_Status ReadEnvelope(ZRN_BufferRam& bytes, ZRN_SoapDocument& document) {
    document.GetEnvelope().SetBody(new CamerasBody);
    bytes.RewindRead();
    ZRN_XmlReader reader;
    ZRN_Status status = reader.Begin(&bytes, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (status == ZRN_STATUS_OK) status = document.Read(reader);
    return status;
}

// Builds the envelope on the first call and returns the same buffer from then on. The bytes come
// from the record engine's own writer, and the libxml2 benchmark parses exactly these. The buffer
// is never deleted, so pointers into it stay usable for the whole run.
ZRN_BufferRam& Envelope() {
    static ZRN_BufferRam* bytes = [] {
        auto* buffer = new ZRN_BufferRam();
        ZRN_SoapDocument document;
        auto* body = new CamerasBody;
        CreateObject(body->m_cameras);
        Fill(*body->m_cameras);
        document.GetEnvelope().SetBody(body);
        WriteEnvelope(document, *buffer);
        return buffer;
    }();
    return *bytes;
}

// Rewinds first, so that the size covers the whole envelope no matter how far an earlier benchmark
// has read. Calling it also builds the envelope before any timed loop starts.
uint32_t EnvelopeSize() {
    uint32_t size = 0;
    Envelope().RewindRead();
    Envelope().GetReadableSize(size);
    return size;
}

void BM_ReadEnvelopeRecords(benchmark::State& state) {
    const uint32_t size = EnvelopeSize();
    for (auto _ : state) {
        // A new document for each pass keeps records of the last pass out of this one; creating
        // and destroying it is part of the measured time.
        ZRN_SoapDocument document;
        if (ReadEnvelope(Envelope(), document) != ZRN_STATUS_OK) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(document.GetEnvelope().GetBody());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// Reads the envelope once before the loop, so that only writing is timed, and writes the same
// records again on each pass.
void BM_WriteEnvelopeRecords(benchmark::State& state) {
    const uint32_t size = EnvelopeSize();
    ZRN_SoapDocument document;
    if (ReadEnvelope(Envelope(), document) != ZRN_STATUS_OK) state.SkipWithError("read failed");
    for (auto _ : state) {
        ZRN_BufferRam out;
        // The output buffer is made and resized inside the loop, so that this work counts as part
        // of writing.
        out.Resize(size + 4096);
        if (WriteEnvelope(document, out) != ZRN_STATUS_OK) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// The comparison: the engine reads the envelope into records and writes it back.
void BM_ReadAndWriteEnvelopeRecords(benchmark::State& state) {
    const uint32_t size = EnvelopeSize();
    for (auto _ : state) {
        ZRN_SoapDocument document;
        if (ReadEnvelope(Envelope(), document) != ZRN_STATUS_OK) state.SkipWithError("read failed");
        ZRN_BufferRam out;
        out.Resize(size + 4096);
        if (WriteEnvelope(document, out) != ZRN_STATUS_OK) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.GetData());
    }
    // The plain envelope size is reported next to the rate, and the libxml2 benchmark reports the
    // same counter, so the two rows can be seen to cover equal input.
    state.counters["bytes"] = size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// libxml2 parses the same bytes into its tree and dumps it.
void BM_ReadAndDumpLibxml2(benchmark::State& state) {
    const uint32_t size = EnvelopeSize();
    // The pointer is taken once for all passes, which holds because nothing writes to the shared
    // buffer after it is built.
    const char* data = reinterpret_cast<const char*>(Envelope().GetData());
    for (auto _ : state) {
        xmlDocPtr document = xmlReadMemory(data, static_cast<int>(size), nullptr, nullptr, 0);
        if (!document) {
            state.SkipWithError("libxml2 could not read the envelope");
            break;
        }
        xmlChar* text = nullptr;
        int length = 0;
        // libxml2 allocates the dumped text and leaves it to the caller, so each pass frees both
        // the text and the tree; otherwise memory would grow with the iteration count.
        xmlDocDumpMemory(document, &text, &length);
        benchmark::DoNotOptimize(text);
        xmlFree(text);
        xmlFreeDoc(document);
    }
    state.counters["bytes"] = size;
    // Counts the input bytes once per pass, though they are both parsed and dumped. The cast comes
    // first so that the product is formed in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

}  // namespace

BENCHMARK(BM_ReadEnvelopeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteEnvelopeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteEnvelopeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDumpLibxml2)->Unit(benchmark::kMillisecond);
