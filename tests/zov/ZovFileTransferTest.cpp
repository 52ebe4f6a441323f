// File transfers, mode set, reset, console command and file install against the far camera of
// tests/peers/zov_file_camera.py, which knows the frame and file-request layout only.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include "ZovTestSupport.h"
#include "camera/DevicePropertiesPlain.h"
#include "camera/IDeviceOperationsLog.h"
#include "comm/TransportCallback.h"
#include "comm/TransportEthernetTcp.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/Version.h"
#include "support/FarFileCamera.h"
#include "support/LogCapture.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"
#include "zov/MessageSequenceZovConsoleCommand.h"
#include "zov/MessageSequenceZovFileInstall.h"

using namespace zovtest;

namespace {

// Ids for Bench::Run. The arguments of a buffer write show in the open request: {1, 74, 0} with
// 3000 bytes is journaled as "F 1 74,0,3000", and the erase {8, 66, 0} as "F 8 66,0,0".
constexpr uint32_t kBufferWrite = 168, kBufferRead = 169, kReset = 210, kModeSet = 0x2001, kFileInstall = 0x2007,
                   kConsoleCommand = 0x2008;
const char* const kImageVersion = "2.7.0.r 2014/09/24 00:00:00";

std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    // Since 7 is odd, 256 bytes in a row hold each byte value once, zero included. Seed 3 starts
    // 3, 10, 17.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

// An empty string gives a buffer that was never written, which is still a different argument from
// no buffer at all. The rewind lets the receiver read from the first byte.
ZRN_BufferRam* BufferOf(const std::string& bytes) {
    auto* b = new ZRN_BufferRam;
    uint32_t n = static_cast<uint32_t>(bytes.size());
    if (n) b->Write(bytes.data(), n);
    b->RewindRead();
    return b;
}

// Reads from the current read position to the end and moves that position, so a buffer that was
// just written is rewound first.
std::string ReadAll(ZRN_Buffer& buffer) {
    uint32_t n = 0;
    buffer.GetReadableSize(n);
    std::string s(n, '\0');
    if (n) buffer.Read(s.data(), n);
    return s;
}

// A flash image of one file, written by our own image writer.
std::string Image(uint32_t type, const std::string& data) {
    ZRN_FlashImageFile image;
    // The header carries kImageVersion, the same text the install test gives the far camera to
    // report after the commit, so both sides can be compared.
    image.GetHeader().m_fileVersion.Parse(std::wstring(kImageVersion, kImageVersion + strlen(kImageVersion)),
                                          ZRN_Version::ZRN_FORM_FULL);
    image.AddFile(BufferOf(data), type, "Payload");
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_EQ(ZRN_STATUS_OK, image.Write(out, encoding));
    out.RewindRead();
    return ReadAll(out);
}

// Moves the clock by a fixed time with every frame the camera's link writes.
class ClockPerFrame : public ZRN_TransportCallback {
public:
    explicit ClockPerFrame(uint32_t ms) : m_ms(ms) {}
    void OnBytesSent(ZRN_Transport*, uint32_t) override {}
    void OnBytesReceived(ZRN_Transport*, uint32_t) override {}
    // Only a sent message moves the clock, not bytes or responses, so elapsed time follows from
    // the number of frames: three frames at 25000 ms make 75 s.
    void OnMessageSent(ZRN_Transport*, uint32_t) override { ZRN_Clock::AdvanceTick(m_ms); }
    void OnResponseReceived(ZRN_Transport*, uint32_t) override {}
    void OnSendError(ZRN_Transport*, ZRN_Status) override {}
    void OnReceiveError(ZRN_Transport*, ZRN_Status) override {}

private:
    uint32_t m_ms;
};

// The device operations log of a camera: keeps the bytes it was given.
class KeptLog : public ZRN_IDeviceOperationsLog {
public:
    explicit KeptLog(std::string& kept) : m_kept(kept) {}
    ZRN_Status Load(ZRN_Buffer& file) override {
        m_kept = ReadAll(file);
        return ZRN_STATUS_OK;
    }
    ZRN_Status Clear() override { return ZRN_STATUS_OK; }
    uint32_t GetEntryCount() override { return 0; }
    // The log reports no entries, so there is no valid index to ask for.
    ZRN_Status GetEntry(int32_t, ZRN_LogEntry**) override { return ZRN_STATUS_INVALID_PARAMETER; }
    int32_t GetLogType() override { return 0; }
    // Refers to the test's own string, which lets the test compare the bytes without asking the
    // camera for its log object.
    std::string& m_kept;
};

// A camera object linked to the far camera over UDP or TCP; runs one sequence as its root.
class Bench : public ZRN_MessageParent {
public:
    explicit Bench(const FarFileCamera& far, bool tcp = false, uint32_t responseMs = 1000,
                   ZRN_TransportCallback* callback = nullptr) {
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        m_camera.reset(new ZovCamera);
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(tcp ? far.m_tcpPort : far.m_udpPort));
        ZRN_Transport* transport = tcp ? static_cast<ZRN_Transport*>(new ZRN_TransportEthernetTcp)
                                       : static_cast<ZRN_Transport*>(new ZRN_TransportEthernet);
        // Added before the transport starts, so that the first frame is seen too. The callback has
        // to outlive this bench.
        if (callback) transport->AddCallback(callback);
        m_camera->GetCommParams()->SetResponseTimeout(responseMs);
        m_camera->SetAddressAndTransport(transport, address);
        transport->Start();
        // Kept only so that HasItsOwnLink can tell whether the camera still has this very object
        // after a sequence.
        m_transport = transport;
    }
    ~Bench() override {
        // Real time again first: the waits of the shutdown must not end early on a fast clock.
        ZRN_Clock::Reset();
        // The worker is drained on both sides of the reset, so that queued work neither meets a
        // destroyed camera nor runs on into the next test.
        m_camera->Close();
        DrainWorker();
        m_camera.reset();
        DrainWorker();
    }
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        // Everything wanted from the child is read before it is released, and m_done is set last,
        // so Run returns a status that is already stored.
        m_status = child->GetStatus();
        uint32_t count = 0;
        child->GetResultCount(count);
        m_resultCount = count;
        RemoveChild(child);
        child->Release();
        m_done.Set();
        return ZRN_STATUS_OK;
    }
    // Runs the sequence of the id with unsigned arguments and an optional object argument.
    // With abortAfterMs, the user aborts that long after the far camera answered abortAfterLines
    // requests (the sequence is then waiting between two polls).
    ZRN_Status Run(uint32_t id, std::vector<uint32_t> args, ZRN_Buffer* object = nullptr, bool withObject = false,
                   uint32_t abortAfterMs = 0, const FarFileCamera* far = nullptr, size_t abortAfterLines = 0) {
        ZRN_Message* m = nullptr;
        ZRN_Status st = CreateMessage(m_camera.get(), id, m);
        if (st != ZRN_STATUS_OK) return st;
        for (uint32_t a : args) m->AddArgUint(a);
        // A separate flag, because a null object is an argument too: an erase passes withObject
        // with no buffer, while a read adds no object argument.
        if (withObject) m->AddArgObject(object);
        // Added before the start, so that a sequence that ends at once already has a parent to
        // report to.
        AddChild(m);
        m->Start(0);
        std::thread aborter;
        if (abortAfterMs) {
            aborter = std::thread([this, abortAfterMs, far, abortAfterLines] {
                // Waits at most 2000 times 10 ms, about 20 s, for the answered lines and then
                // aborts anyway. Without a far camera it goes straight to the delay.
                for (int i = 0; far && i < 2000 && far->Answered().size() < abortAfterLines; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::this_thread::sleep_for(std::chrono::milliseconds(abortAfterMs));
                CancelChildren();
            });
        }
        // Waits count clock time, which tests run faster: the limit here is real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool ended = false;
        // Short waits of 20 clock ms let the loop return to the real deadline, whatever the scale
        // of the clock.
        while (!(ended = m_done.Wait(20) == ZRN_STATUS_OK) && std::chrono::steady_clock::now() < deadline) {
        }
        // The thread uses this bench and the far camera, so it must end before Run returns.
        if (aborter.joinable()) aborter.join();
        DrainWorker();
        // A sequence that did not end in time gives ZRN_STATUS_INTERNAL_ERROR, a status that no
        // case table below names as expected.
        return ended ? m_status.load() : ZRN_STATUS_INTERNAL_ERROR;
    }
    ZovCamera& Camera() { return *m_camera; }
    bool HasItsOwnLink(int port) {
        ZRN_CameraCommParams* params = m_camera->GetCommParams();
        // Compares the transport object itself as well as the port. A transfer that starts on TCP
        // runs over UDP and has to put the first link back, so a new transport to the same port
        // would not pass.
        return params->GetTransport() == m_transport && params->GetAddress().GetPort() == port;
    }

    std::atomic<ZRN_Status> m_status{ZRN_STATUS_INTERNAL_ERROR};
    uint32_t m_resultCount = 0;

private:
    std::unique_ptr<ZovCamera> m_camera;
    ZRN_Transport* m_transport = nullptr;
    ZRN_Condition m_done;
};

// A line that is absent gives lines.size(). The tests use this in both directions: equal to
// journal.size() means the request was not made, and less than it means it was.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// ---------------------------------------------------------------- buffer write and read

struct TransferCase {
    // Also selects the extra setup and checks in the test body by comparing strings, so renaming a
    // case without changing the body silently drops them.
    const char* name;
    // Command-line options for the far camera's script; the test body adds more for some cases.
    std::vector<std::string> far;
    uint32_t id;
    std::vector<uint32_t> args;
    int64_t bytes;       // the written buffer's size; -1 for no buffer (erase, read)
    uint32_t mtu;        // 0: the default
    bool tcp;            // the camera's link runs over TCP (the far camera takes UDP on 53935)
    uint32_t scale;      // clock scale (1 real time)
    uint32_t responseMs;
    ZRN_Status status;
    // G lists items asked for, S items set, and F is a file request: 1 opens for writing, 2 for
    // reading, 3 writes, 4 reads, 5 commits, 6 closes and 8 erases. "F 3 7,4096,1024 +1024" writes
    // 1024 bytes at 4096 under handle 7, and the part after the plus is the data carried.
    std::vector<std::string> journal;  // the whole journal, when given
};

// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes of
// the struct. It must stay in the same namespace as the struct.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class ZovFileTransferFixedPortPeer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(ZovFileTransferFixedPortPeer, RunsAgainstTheFarCamera) {
    const TransferCase& c = GetParam();
    LogCapture capture;  // outlives the camera's threads, which log
    FarFileCamera far;
    std::vector<std::string> options = c.far;
    // The UDP port is fixed here, so two of these cases cannot run at the same time on one
    // machine.
    if (c.tcp) options.insert(options.end(), {"--tcp", "--udp-port", "53935"});
    // 49 characters and 2000 more make 2049 bytes, one more than two reads of 1024, so the text
    // has to be joined from several pieces.
    const std::string xml = "<?ZOV internal XML format version 1.0?>\n<config/>" + std::string(2000, 'x');
    // Stored wrapped in a flash image, so the file read is longer than this text and the camera
    // must end up with the text alone.
    const std::string inner = "<?ZOV internal XML format version 1.0?>\n<inner/>";
    if (std::string(c.name) == "ConfigurationXmlReachesTheCameraUnchanged")
        options.insert(options.end(), {"--flash", "72=" + far.WriteFile("xml", xml)});
    if (std::string(c.name) == "ConfigurationImageIsCutToItsFile")
        options.insert(options.end(), {"--flash", "72=" + far.WriteFile("image", Image(72, inner))});
    // 2500 bytes are read as 1024, 1024 and 452, which gives the addresses 4096, 5120 and 6144 in
    // the expected journal.
    const std::string log = Pattern(2500, 5);
    // The rfind at position 0 asks whether the name starts with "ReadAnswered": those cases need a
    // file that opens before its read can go wrong.
    if (std::string(c.name) == "PersistentLogOpensWith2_73_2" || std::string(c.name).rfind("ReadAnswered", 0) == 0)
        options.insert(options.end(), {"--flash", "73=" + far.WriteFile("log", log)});
    ASSERT_TRUE(far.Start(options));
    Bench bench(far, c.tcp, c.responseMs);
    // The cast is not checked, so the device properties of ZovCamera have to be of this class.
    if (c.mtu) static_cast<ZRN_DevicePropertiesPlain*>(bench.Camera().GetDeviceProperties())->SetEthernetMtu(c.mtu);
    std::string keptLog;
    bench.Camera().SetOperationsLog(new KeptLog(keptLog));
    // Set after the bench has made its link; the bench's destructor brings the clock back to real
    // time.
    if (c.scale > 1) ZRN_Clock::SetScale(c.scale);

    const std::string data = Pattern(c.bytes > 0 ? size_t(c.bytes) : 0, 3);
    // A size of 0 still passes a buffer, an empty one. With -1 a write gets a null object, which
    // is the erase, and a read gets no object argument.
    const ZRN_Status st = c.bytes >= 0 ? bench.Run(c.id, c.args, BufferOf(data), true)
                                       : bench.Run(c.id, c.args, nullptr, c.id == kBufferWrite);
    EXPECT_EQ(c.status, st);
    const auto journal = far.Journal();
    if (!c.journal.empty()) {
        EXPECT_EQ(c.journal, journal);
    }
    EXPECT_TRUE(bench.HasItsOwnLink(c.tcp ? far.m_tcpPort : far.m_udpPort));  // also after a failure

    const std::string name = c.name;
    std::string stored;
    if (name == "ThreeThousandBytesGoInThreeChunks" || name == "TcpLinkTransfersOverUdp") {
        // The far camera's stored file must match byte for byte, which also shows that the chunks
        // landed at the right addresses.
        ASSERT_TRUE(far.Stored("74.bin", stored));
        EXPECT_EQ(data, stored);
    }
    if (name == "TcpLinkTransfersOverUdp") {
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ("G 1", journal[0]);  // the UDP test, on port 53935
        for (const auto& line : journal) EXPECT_EQ(std::string::npos, line.find(" tcp")) << line;
    }
    if (name == "MtuOf600GivesChunksOf516") {
        std::vector<std::string> writes;
        // Keeps only the data count of each write request: five times 516 is 2580, which leaves
        // 420 of the 3000 bytes.
        for (const auto& l : journal)
            if (l.rfind("F 3 ", 0) == 0) writes.push_back(l.substr(l.find('+')));
        EXPECT_EQ((std::vector<std::string>{"+516", "+516", "+516", "+516", "+516", "+420"}), writes);
    }
    if (name == "CommitResult1003WarnsAndCloses") {
        EXPECT_EQ(1u, capture.Count(L"WARNING: Flash commit succeeded, however, the commit redundancy was below threshold"));
        EXPECT_EQ(2u, capture.Count(std::wstring(67, L'-')));
    }
    // 360 s at one commit per 2000 ms is 180 intervals, so 181 requests at most. The lower bound
    // is loose because at scale 1000 each real millisecond spent on an exchange costs a second of
    // clock time. The last line being a commit shows that no close follows.
    if (name == "CommitStuckAt40GivesUpAfter360s") {
        const auto commits = std::count(journal.begin(), journal.end(), "F 5 7");
        EXPECT_GT(commits, 20);
        EXPECT_LE(commits, 181);  // one every 2000 ms at most
        EXPECT_EQ("F 5 7", journal.back());
    }
    if (name == "ConfigurationXmlReachesTheCameraUnchanged" || name == "ConfigurationImageIsCutToItsFile") {
        ASSERT_NE(nullptr, bench.Camera().GetReadConfigurationBuffer());
        EXPECT_EQ(name == "ConfigurationXmlReachesTheCameraUnchanged" ? xml : inner,
                  ReadAll(*bench.Camera().GetReadConfigurationBuffer()));
    }
    if (name == "PersistentLogOpensWith2_73_2") {
        EXPECT_EQ(log, keptLog);
    }
}

// The same three items as in the mode sets further down, here with 300000 for item 10. It is
// expected between the chunks of a long transfer and as the last request after a forced change to
// mode 1.
const std::string kKeepAlive = "S 2=3,10=300000,9=1";

// 3000 bytes split into 1024, 1024 and 952, at 4096, 5120 and 6144. A refused open is closed only
// if the refusal carried a handle: handle 4 gives "F 6 4", handle 0 gives nothing more. An erase
// granted 5 bytes, or a read answered with 0 or 1025 bytes for 1024 asked, ends the sequence
// without a close.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZovFileTransferFixedPortPeer,
    ::testing::Values(
        TransferCase{"ThreeThousandBytesGoInThreeChunks", {}, kBufferWrite, {1, 74, 0}, 3000, 0, false, 1, 1000,
                     ZRN_STATUS_OK,
                     {"F 1 74,0,3000", "F 3 7,4096,1024 +1024", "F 3 7,5120,1024 +1024", "F 3 7,6144,952 +952",
                      "F 5 7", "F 6 7"}},
        TransferCase{"MtuOf600GivesChunksOf516", {}, kBufferWrite, {1, 74, 0}, 3000, 600, false, 1, 1000, ZRN_STATUS_OK, {}},
        TransferCase{"EmptyFileIsOpenedCommittedAndClosed", {}, kBufferWrite, {1, 74, 0}, 0, 0, false, 1, 1000,
                     ZRN_STATUS_OK, {"F 1 74,0,0", "F 5 7", "F 6 7"}},
        TransferCase{"EraseOpensWithSizeZero", {}, kBufferWrite, {8, 66, 0}, -1, 0, false, 1, 1000, ZRN_STATUS_OK,
                     {"F 8 66,0,0", "F 5 7", "F 6 7"}},
        TransferCase{"EraseGrantedFiveBytesFails", {"--grant", "5"}, kBufferWrite, {8, 66, 0}, -1, 0, false, 1, 1000,
                     ZRN_STATUS_OPERATION_FAILED, {"F 8 66,0,0"}},
        TransferCase{"OpenRefusedWithHandleIsClosed", {"--open-status", "605", "--open-handle", "4"}, kBufferWrite,
                     {1, 74, 0}, 3000, 0, false, 1, 1000, static_cast<ZRN_Status>(605), {"F 1 74,0,3000", "F 6 4"}},
        TransferCase{"OpenRefusedWithoutHandleEndsAtOnce", {"--open-status", "605", "--open-handle", "0"}, kBufferWrite,
                     {1, 74, 0}, 3000, 0, false, 1, 1000, static_cast<ZRN_Status>(605), {"F 1 74,0,3000"}},
        TransferCase{"CommitResult1003WarnsAndCloses", {"--commit", "1003"}, kBufferWrite, {1, 74, 0}, 100, 0, false, 1,
                     1000, ZRN_STATUS_FILE_COMMIT_FAILURE_REDUNDANCY_LOW,
                     {"F 1 74,0,100", "F 3 7,4096,100 +100", "F 5 7", "F 6 7"}},
        TransferCase{"CommitStuckAt40GivesUpAfter360s", {"--commit", "40"}, kBufferWrite, {1, 74, 0}, 100, 0, false, 1000,
                     300000, ZRN_STATUS_TIME_OUT, {}},
        TransferCase{"TcpLinkTransfersOverUdp", {}, kBufferWrite, {1, 74, 0}, 3000, 0, true, 1, 1000, ZRN_STATUS_OK,
                     {"G 1", "F 1 74,0,3000", "F 3 7,4096,1024 +1024", "F 3 7,5120,1024 +1024", "F 3 7,6144,952 +952",
                      "F 5 7", "F 6 7"}},
        TransferCase{"TcpLinkComesBackAfterAFailure", {"--open-status", "605", "--open-handle", "0"}, kBufferWrite,
                     {1, 74, 0}, 3000, 0, true, 1, 1000, static_cast<ZRN_Status>(605), {"G 1", "F 1 74,0,3000"}},
        TransferCase{"ReadAnsweredWithNoBytesFails", {"--read-bytes", "0"}, kBufferRead, {73, 1}, -1, 0, false, 1, 1000,
                     ZRN_STATUS_COM_MESSAGE_BAD, {"F 2 73,1", "F 4 7,4096,1024"}},
        TransferCase{"ReadAnsweredWithMoreThanAskedFails", {"--read-bytes", "1025"}, kBufferRead, {73, 1}, -1, 0, false,
                     1, 1000, ZRN_STATUS_COM_MESSAGE_BAD, {"F 2 73,1", "F 4 7,4096,1024"}},
        TransferCase{"ConfigurationXmlReachesTheCameraUnchanged", {}, kBufferRead, {72}, -1, 0, false, 1, 1000,
                     ZRN_STATUS_OK, {}},
        TransferCase{"ConfigurationImageIsCutToItsFile", {}, kBufferRead, {72}, -1, 0, false, 1, 1000, ZRN_STATUS_OK, {}},
        TransferCase{"PersistentLogOpensWith2_73_2", {}, kBufferRead, {73, 2}, -1, 0, false, 1, 1000, ZRN_STATUS_OK,
                     {"F 2 73,2", "F 4 7,4096,1024", "F 4 7,5120,1024", "F 4 7,6144,452", "F 6 7"}}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

// Every frame moves the clock by 25 s: the keep-alive set goes out once more than 60 s have
// passed since the timer started (before the open) or since the last keep-alive was answered.
TEST(ZovFileTransferPeer, KeepAliveGoesOutEveryMinuteBetweenChunks) {
    FarFileCamera far;
    ASSERT_TRUE(far.Start({}));
    ClockPerFrame clock(25000);
    // With the clock frozen only the frames move it, so the places of the keep-alives do not
    // depend on the speed of the machine. The callback is declared before the bench so that it
    // outlives the transport.
    ZRN_Clock::Freeze();
    // The response timeout of 120 s lies well above the 25 s jump, which comes while the answer is
    // still awaited and would otherwise count as a time-out.
    Bench bench(far, false, 120000, &clock);
    EXPECT_EQ(ZRN_STATUS_OK, bench.Run(kBufferWrite, {1, 74, 0}, BufferOf(Pattern(6 * 1024, 1)), true));
    // The open and two chunks bring the clock to 75 s, past 60, so the first keep-alive goes out.
    // Its own frame moves the clock to 100 s, and from there three chunks are needed to pass 60 s
    // again. After the second one only a chunk and the commit follow before the close, 50 s in
    // all, so there is no third.
    const std::vector<std::string> expected = {
        "F 1 74,0,6144",         "F 3 7,4096,1024 +1024", "F 3 7,5120,1024 +1024", kKeepAlive,
        "F 3 7,6144,1024 +1024", "F 3 7,7168,1024 +1024", "F 3 7,8192,1024 +1024", kKeepAlive,
        "F 3 7,9216,1024 +1024", "F 5 7",                 "F 6 7"};
    EXPECT_EQ(expected, far.Journal());
}

// ---------------------------------------------------------------- mode set and reset

struct ModeCase {
    const char* name;
    std::vector<std::string> far;
    uint32_t id;
    std::vector<uint32_t> args;
    uint32_t scale;
    uint32_t responseMs;
    // 0 runs the sequence to its own end.
    uint32_t abortAfterMs;
    ZRN_Status status;
    // Its length also sets the moment of an abort, which waits for one answered request more than
    // these lines.
    std::vector<std::string> first;  // the journal's first lines
    // Taken from the answered requests, not from the whole journal, which also holds lines such as
    // "G 4 silent".
    std::string last;                // its last answered line ("" not checked)
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ZovModeSetPeer : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ZovModeSetPeer, RunsAgainstTheFarCamera) {
    const ModeCase& c = GetParam();
    FarFileCamera far;
    std::vector<std::string> options = c.far;
    // The far camera gets the same scale as the local clock, so that its reboot time shrinks along
    // with the waits of the sequence.
    options.insert(options.end(), {"--time-scale", std::to_string(c.scale)});
    ASSERT_TRUE(far.Start(options));
    Bench bench(far, false, c.responseMs);
    if (c.scale > 1) ZRN_Clock::SetScale(c.scale);
    const auto start = std::chrono::steady_clock::now();
    // One answer beyond the first lines means that polling has begun, so the abort lands between
    // two polls and not during the sets.
    EXPECT_EQ(c.status, bench.Run(c.id, c.args, nullptr, false, c.abortAfterMs, &far, c.first.size() + 1));
    if (c.abortAfterMs) {
        // Real time, well below the 120 s limit of Run: the abort must cut the polling short.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    const auto journal = far.Journal();
    // Stops here on a short journal, because the next line takes an iterator c.first.size() past
    // the beginning.
    ASSERT_GE(journal.size(), c.first.size());
    EXPECT_EQ(c.first, std::vector<std::string>(journal.begin(), journal.begin() + c.first.size()));
    const auto answered = far.Answered();
    if (!c.last.empty()) {
        ASSERT_FALSE(answered.empty());
        EXPECT_EQ(c.last, answered.back());
    }
    if (std::string(c.name) == "TwelveUnchangedBootIdsFail") {
        // The first two lines are left out: the get that reads the boot id before the reset, and
        // the reset itself. The 12 are the polls that follow.
        EXPECT_EQ(12, std::count(journal.begin() + 2, journal.end(), "G 4"));
    }
}

// A mode change first reads the state, then sends two sets that differ in item 10, 3000 and then
// 1. A camera already in mode 3 gets no set unless the second argument forces it, as {1, 1} does
// for mode 1. Coming back in another mode than the one asked for is an error. A reset reads item
// 4, sets item 116 and reads item 4 until it changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZovModeSetPeer,
    ::testing::Values(
        ModeCase{"AlreadyInMode3SendsOneGet", {"--mode", "3"}, kModeSet, {3, 0}, 1, 1000, 0, ZRN_STATUS_OK, {"G 3,2,4"},
                 "G 3,2,4"},
        ModeCase{"ForcedMode1RebootsAndSetsTheFallback", {"--mode", "1"}, kModeSet, {1, 1}, 1, 200, 0, ZRN_STATUS_OK,
                 {"G 3,2,4", "S 2=1,10=3000,9=1", "S 2=1,10=1,9=1"}, kKeepAlive},
        ModeCase{"ComingBackInMode3Gives109", {"--mode", "3", "--comeback-mode", "3"}, kModeSet, {1, 0}, 1, 200, 0,
                 ZRN_STATUS_CAMERA_INCORRECT_MODE, {"G 3,2,4", "S 2=1,10=3000,9=1", "S 2=1,10=1,9=1"}, "G 3,2,4"},
        ModeCase{"AbortDuringThePollsGives107", {"--mode", "1", "--stuck", "--reboot-ms", "0"}, kModeSet, {3, 0}, 1, 200, 100,
                 ZRN_STATUS_ABORT, {"G 3,2,4", "S 2=3,10=3000,9=1", "S 2=3,10=1,9=1"}, "G 2,4"},
        ModeCase{"ResetSeesANewBootId", {}, kReset, {}, 100, 20000, 0, ZRN_STATUS_OK, {"G 4", "S 116=0"}, "G 4"},
        ModeCase{"TwelveUnchangedBootIdsFail", {"--stuck"}, kReset, {}, 100, 20000, 0, ZRN_STATUS_OPERATION_FAILED,
                 {"G 4", "S 116=0"}, "G 4"},
        ModeCase{"SilentAfterResetGives203", {"--silent-after-reset"}, kReset, {}, 1000, 100000, 0, ZRN_STATUS_TIME_OUT,
                 {"G 4", "S 116=0", "G 4 silent"}, "S 116=0"},
        ModeCase{"AbortDuringResetGives107", {"--stuck", "--reboot-ms", "0"}, kReset, {}, 1, 1000, 200, ZRN_STATUS_ABORT, {"G 4", "S 116=0"},
                 "G 4"}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- console command

TEST(ZovConsoleCommandPeer, CommandIsWrittenAndItsResultsLoggedInPieces) {
    std::string results(4000, 'r');
    // The newline at 1200 must stay inside the first piece, while the one at 2000 is where the
    // second piece begins.
    results[1200] = '\n';
    results[2000] = '\n';
    // READ only fetches the results, whereas any other text is written to file 111 first:
    // "printenv" has 8 characters, hence "F 1 111,0,8".
    for (const std::string command : {"READ", "printenv"}) {
        LogCapture log;  // outlives the camera's threads, which log
        FarFileCamera far;
        ASSERT_TRUE(far.Start({"--flash", "111=" + far.WriteFile("results", results)}));
        Bench bench(far);
        EXPECT_EQ(ZRN_STATUS_OK, bench.Run(kConsoleCommand, {}, BufferOf(command), true));
        const auto journal = far.Journal();
        ASSERT_FALSE(journal.empty());
        if (command == "READ") {
            EXPECT_EQ("F 2 111", journal.front());  // no write
        } else {
            EXPECT_EQ("F 1 111,0,8", journal.front());
            std::string stored;
            ASSERT_TRUE(far.Stored("111.bin", stored));
            EXPECT_EQ(command, stored);
            // After the write the results are read back from the same file number.
            EXPECT_NE(journal.end(), std::find(journal.begin(), journal.end(), "F 2 111"));
        }
        // Only lines of more than 100 characters are taken, which leaves out short messages logged
        // along the way. Each piece is framed by two newlines, so both are 2002 characters long
        // here.
        std::vector<std::wstring> pieces;
        for (const auto& line : log.Texts(ZRN_LOG_INFO))
            if (line.size() > 100) pieces.push_back(line);
        ASSERT_EQ(2u, pieces.size());
        const std::wstring wide(results.begin(), results.end());
        EXPECT_EQ(L"\n" + wide.substr(0, 2000) + L"\n", pieces[0]);
        EXPECT_EQ(L"\n" + wide.substr(2000) + L"\n", pieces[1]);
    }
}

// ---------------------------------------------------------------- file install

struct InstallCase {
    // Picks the checks in the test body too, so it has to match the strings compared there.
    const char* name;
    std::vector<std::string> far;
    // The flash file type, used for the image's entry, for the argument of the install and for the
    // name of the stored file.
    uint32_t type;
    const char* bootLoader;  // the camera's boot-loader version
    bool tcp;
    bool damaged;
    ZRN_Status status;
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class ZovFileInstallFixedPortPeer : public ::testing::TestWithParam<InstallCase> {};

TEST_P(ZovFileInstallFixedPortPeer, RunsAgainstTheFarCamera) {
    const InstallCase& c = GetParam();
    const std::string payload = Pattern(2500, 9);
    std::string image = Image(c.type, payload);
    // The exclusive or with a constant other than zero is sure to change the byte, whatever it
    // held.
    if (c.damaged) image[image.size() - 10] ^= 0x55;
    LogCapture log;  // outlives the camera's threads, which log
    FarFileCamera far;
    std::vector<std::string> options = c.far;
    // Once file 65 is committed, the far camera reports the image's version as item 103, one of
    // the items in the version get. The old-loader case relies on this to see the new boot loader
    // running.
    options.insert(options.end(), {"--mode", "3", "--reboot-ms", "50", "--after-commit",
                                   "65:103=s:" + std::string(kImageVersion)});
    if (c.tcp) options.insert(options.end(), {"--tcp", "--udp-port", "53935"});
    ASSERT_TRUE(far.Start(options));
    Bench bench(far, c.tcp, 300);
    ZRN_Version loader;
    const std::string text = c.bootLoader;
    // The sequence chooses its way by this version: the cases with 1.0.0 take the old-loader path
    // and those with 2.0.0 install directly.
    ASSERT_EQ(ZRN_STATUS_OK, loader.Parse(std::wstring(text.begin(), text.end()), ZRN_Version::ZRN_FORM_FULL));
    bench.Camera().SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER, loader);
    // Drops what was logged while the link was set up, so that the counts below cover the install
    // alone.
    log.Clear();
    EXPECT_EQ(c.status, bench.Run(kFileInstall, {c.type}, BufferOf(image), true));
    EXPECT_TRUE(bench.HasItsOwnLink(c.tcp ? far.m_tcpPort : far.m_udpPort));

    // Only answered requests, so that repeats sent while the camera reboots do not disturb the
    // order of the lines.
    const auto journal = far.Answered();
    const std::string name = c.name;
    const std::string size = std::to_string(image.size());
    // The size of the whole image with its header, which tells this open from one for the bare
    // payload of 2500 bytes.
    const std::string writeImage = "F 1 " + std::to_string(c.type) + ",0," + size;
    const size_t write = IndexOf(journal, writeImage);
    // The second set of a change to mode 1; the next line looks for its counterpart for mode 3.
    const size_t intoLoader = IndexOf(journal, "S 2=1,10=1,9=1");
    const size_t backToNormal = IndexOf(journal, "S 2=3,10=1,9=1");
    const size_t versionGet = IndexOf(journal, "G 1,102,103,104,22");
    std::string stored;
    // Type 65 is left out because its case writes the file twice and makes its own checks below.
    if (c.status == ZRN_STATUS_OK && c.type != 65) {
        ASSERT_TRUE(far.Stored(std::to_string(c.type) + ".bin", stored));
        EXPECT_EQ(image, stored);  // the camera received the image file itself
        if (c.type != 74) {  // a child application leaves the camera in mode 3 throughout
            EXPECT_LT(write, backToNormal);
            // A missing line has the index journal.size(), which would satisfy the comparison
            // above, so its presence is checked separately.
            EXPECT_LT(backToNormal, journal.size());
        }
    }
    if (name == "ConfigurationOverTcp") {
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ("G 1", journal[0]);
        // The camera must be in mode 1 before the image is opened for writing.
        EXPECT_LT(intoLoader, write);
        EXPECT_EQ(journal.size(), versionGet);  // no version read back
        EXPECT_EQ(journal.size(), IndexOf(journal, "F 8 72,0,0"));
        EXPECT_NE(std::string::npos, journal[write + 1].find("F 3 7,4096,1024"));  // flags 0: no mode set first
    }
    if (name == "KernelIsErasedFirst") {
        EXPECT_NE("G 1", journal[0]);  // a UDP link keeps its link
        // Together these lines fix the order: mode 1, erase, write, version read back.
        EXPECT_LT(IndexOf(journal, "F 8 66,0,0"), write);
        EXPECT_LT(intoLoader, IndexOf(journal, "F 8 66,0,0"));
        EXPECT_LT(write, versionGet);
        EXPECT_TRUE(far.Stored("66.erased", stored));
    }
    if (name == "ChildApplicationNeedsNoModeSetNorErase") {
        // Index 0 means the open is the very first request, with no mode query before it.
        EXPECT_EQ(0u, write);
        EXPECT_EQ(journal.size(), intoLoader);
        EXPECT_EQ(journal.size(), IndexOf(journal, "F 8 74,0,0"));
    }
    if (name == "OldLoaderTakesRawLoaderThenTheImage") {
        // The first write carries only the payload, 2500 bytes, while the later one has the size
        // of the full image. Both go to type 65, so the size is what tells them apart.
        const size_t raw = IndexOf(journal, "F 1 65,0," + std::to_string(payload.size()));
        ASSERT_LT(raw, journal.size());
        EXPECT_LT(raw, versionGet);
        EXPECT_LT(versionGet, write);  // the whole image once the new boot loader runs
        EXPECT_EQ(journal.size(), backToNormal);  // no final mode set
        ASSERT_TRUE(far.Stored("65.bin", stored));
        // Both writes end up in the same stored file, so it holds the second one, the whole image.
        EXPECT_EQ(image, stored);
        EXPECT_EQ(std::wstring(kImageVersion, kImageVersion + strlen(kImageVersion)),
                  [&] {
                      // ToString writes into its argument, so a small lambda turns it into a value
                      // for the comparison.
                      std::wstring t;
                      bench.Camera().GetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER).ToString(t);
                      return t;
                  }());
    }
    if (name == "OldLoaderRefusesAKernel") {
        // Uses the full journal and not just the answered part: the refusal must come before
        // anything at all is sent.
        EXPECT_TRUE(far.Journal().empty());
        EXPECT_EQ(1u, log.Count(L"ZovFile - The specified file type cannot be downloaded to the device."));
        EXPECT_EQ(1u, log.Count(L"          Please update the boot loader and/or configuration then try again."));
    }
    if (name == "DamagedImageNeverReachesTheCamera") {
        EXPECT_TRUE(far.Journal().empty());
    }
}

// The same kernel type 66 installs with loader 2.0.0 and is refused with 1.0.0, while type 65
// still works with the old one. The last case fails at an open refused with 605 over TCP, to show
// that the TCP link is back after a failure as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZovFileInstallFixedPortPeer,
    ::testing::Values(
        InstallCase{"ConfigurationOverTcp", {}, 72, "2.0.0.r 2012/01/01 00:00:00", true, false, ZRN_STATUS_OK},
        InstallCase{"KernelIsErasedFirst", {}, 66, "2.0.0.r 2012/01/01 00:00:00", false, false, ZRN_STATUS_OK},
        InstallCase{"ChildApplicationNeedsNoModeSetNorErase", {}, 74, "2.0.0.r 2012/01/01 00:00:00", false, false,
                    ZRN_STATUS_OK},
        InstallCase{"OldLoaderTakesRawLoaderThenTheImage", {}, 65, "1.0.0.r 2011/09/26 00:00:00", false, false,
                    ZRN_STATUS_OK},
        InstallCase{"OldLoaderRefusesAKernel", {}, 66, "1.0.0.r 2011/09/26 00:00:00", false, false,
                    ZRN_STATUS_OPERATION_FAILED},
        InstallCase{"DamagedImageNeverReachesTheCamera", {}, 66, "2.0.0.r 2012/01/01 00:00:00", false, true,
                    ZRN_STATUS_FILE_INVALID_FORMAT},
        InstallCase{"FailureOverTcpLeavesTheTcpLink", {"--open-status", "605", "--open-handle", "0"}, 66,
                    "2.0.0.r 2012/01/01 00:00:00", true, false, static_cast<ZRN_Status>(605)}),
    [](const ::testing::TestParamInfo<InstallCase>& info) { return std::string(info.param.name); });

}  // namespace
