// Our RTSP client beside libavformat's, on the same H.264 mount of the loopback RTSP server:
// time from the first request to the first complete picture unit, and CPU time per second of stream.
#include <benchmark/benchmark.h>
#include <time.h>
#include <string>
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}
#include "PipedPeerProcess.h"
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSink.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTSPClient.h"

namespace {

std::string ServerUrl() {
    // Server and port are static, so the first call starts the server and later benchmarks reuse
    // it.
    static PipedPeerProcess server;
    static int port = server.StartRtspServer({}, 600);
    return "rtsp://127.0.0.1:" + std::to_string(port) + "/h264";
}

// Counts the CPU time of all threads of this process, and none of any other process.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Receives picture units (NAL types 1 and 5) of the stream over UDP until `wanted` have come.
class OurReceiver {
public:
    // A receiver is good for one Run: neither the picture count nor the watch variable is reset.
    explicit OurReceiver(unsigned wanted) : m_wanted(wanted) {}

    bool Run(const std::string& url) {
        BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
        BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
        m_env = env;
        m_client = RTSPClient::createNew(*env, url.c_str(), 0, "ZOV Quorrel");
        // Must be set before the first command goes out, because the response handlers get no
        // pointer to the receiver and find it here. For the same reason only one receiver may run
        // at a time.
        s_current = this;
        m_client->sendOptionsCommand(OnOptions);
        // Gives up after 20000000 microseconds, or 20 seconds, by setting the same variable that
        // ends the loop on success or failure. Without it a silent server would keep the loop
        // running forever.
        TaskToken limit = scheduler->scheduleDelayedTask(20000000, [](void*) { s_current->m_watch = 1; }, nullptr);
        scheduler->doEventLoop(&m_watch);
        scheduler->unscheduleDelayedTask(limit);
        // No handler is passed and the event loop does not run again, so the reply to the teardown
        // is not waited for.
        if (m_session != nullptr) m_client->sendTeardownCommand(*m_session, nullptr);
        // The sink goes first because it reads from a source that belongs to the session. The
        // environment was created on the scheduler, so the scheduler is deleted last.
        Medium::close(m_sink);
        Medium::close(m_session);
        Medium::close(m_client);
        env->reclaim();
        delete scheduler;
        // The count decides the result, so a timeout or a refused command comes out as false.
        return m_pictures >= m_wanted;
    }

private:
    class Sink : public MediaSink {
    public:
        Sink(UsageEnvironment& env, OurReceiver& owner) : MediaSink(env), m_owner(owner), m_buffer(1 << 20) {}
        bool Start(FramedSource& source) { return startPlaying(source, nullptr, nullptr); }
        bool continuePlaying() override {
            // Asks for one unit only. After handles it and calls continuePlaying again, which
            // keeps the stream going.
            m_source->getNextFrame(m_buffer.data(), unsigned(m_buffer.size()), After, this, nullptr, nullptr);
            return true;
        }

    private:
        static void After(void* data, unsigned size, unsigned, timeval, unsigned) {
            auto* sink = static_cast<Sink*>(data);
            // The low five bits of the first byte are the NAL type: 0x65 gives 5 and 0x41 gives 1.
            // An empty unit gets type 0 and is not counted.
            uint8_t type = size > 0 ? sink->m_buffer[0] & 0x1F : 0;
            if (type == 1 || type == 5) {
                if (++sink->m_owner.m_pictures >= sink->m_owner.m_wanted) {
                    sink->m_owner.m_watch = 1;
                    // Returns without asking for another unit, so nothing more is delivered to the
                    // sink while the loop winds down.
                    return;
                }
            }
            sink->continuePlaying();
        }
        OurReceiver& m_owner;
        std::vector<uint8_t> m_buffer;
    };

    // First link of a chain in which each response handler sends the next command: OPTIONS,
    // DESCRIBE, SETUP, PLAY. A non-zero code at any link sets m_watch and so ends the event loop
    // in Run.
    static void OnOptions(RTSPClient* client, int code, const char*) {
        if (code != 0) return void(s_current->m_watch = 1);
        client->sendDescribeCommand(OnDescribe);
    }
    static void OnDescribe(RTSPClient* client, int code, const char* sdp) {
        OurReceiver* self = s_current;
        if (code != 0) return void(self->m_watch = 1);
        self->m_session = MediaSession::createNew(*self->m_env, sdp);
        // Only the first subsession of the description is used. The null test has to come first,
        // since a description that cannot be parsed leaves no session to ask.
        if (self->m_session == nullptr || !self->m_session->subsession(0)->initiate()) return void(self->m_watch = 1);
        self->m_sink = new Sink(*self->m_env, *self);
        client->sendSetupCommand(*self->m_session->subsession(0), OnSetup);
    }
    static void OnSetup(RTSPClient* client, int code, const char*) {
        OurReceiver* self = s_current;
        if (code != 0) return void(self->m_watch = 1);
        // The sink starts reading before PLAY is sent, so the first units of the stream already
        // find a reader.
        self->m_sink->Start(*self->m_session->subsession(0)->readSource());
        client->sendPlayCommand(*self->m_session, [](RTSPClient*, int result, const char*) {
            if (result != 0) s_current->m_watch = 1;
        });
    }

    static OurReceiver* s_current;
    unsigned m_wanted;
    unsigned m_pictures = 0;
    UsageEnvironment* m_env = nullptr;
    RTSPClient* m_client = nullptr;
    MediaSession* m_session = nullptr;
    Sink* m_sink = nullptr;
    EventLoopWatchVariable m_watch{0};
};

OurReceiver* OurReceiver::s_current = nullptr;

bool LibavformatReceive(const std::string& url, unsigned wanted) {
    AVFormatContext* context = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "udp", 0);
    av_dict_set(&options, "user_agent", "ZOV Quorrel", 0);
    // Turns off libavformat's packet reordering queue, so that it does not hold packets back to
    // wait for late ones.
    av_dict_set(&options, "reorder_queue_size", "0", 0);
    int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    // avformat_open_input frees the context itself when it fails, so there is nothing to close
    // here.
    if (opened < 0) return false;
    AVPacket* packet = av_packet_alloc();
    unsigned pictures = 0;
    while (pictures < wanted && av_read_frame(context, packet) >= 0) {
        // A packet holds the NAL units of one timestamp behind start codes; it completes a picture.
        for (int i = 0; i + 3 < packet->size; ++i) {
            // Looks for the three-byte start code, which is also the tail of the four-byte form.
            // The loop bound keeps the type byte behind it inside the packet.
            if (packet->data[i] == 0 && packet->data[i + 1] == 0 && packet->data[i + 2] == 1) {
                uint8_t type = packet->data[i + 3] & 0x1F;
                if (type == 1 || type == 5) {
                    ++pictures;
                    // One hit is enough, so a picture split into several slices counts once per
                    // packet.
                    break;
                }
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return pictures >= wanted;
}

void FirstUnitOurs(benchmark::State& state) {
    // Fetched ahead of the loop, so that starting the server is not part of the first iteration's
    // time.
    std::string url = ServerUrl();
    for (auto _ : state) {
        OurReceiver receiver(1);
        if (!receiver.Run(url)) state.SkipWithError("no picture unit");
    }
}

void FirstUnitLibavformat(benchmark::State& state) {
    std::string url = ServerUrl();
    avformat_network_init();
    for (auto _ : state) {
        if (!LibavformatReceive(url, 1)) state.SkipWithError("no picture unit");
    }
}

// 240 pictures: four seconds of the 60 frames per second stream.
template <bool ours>
void CpuPerStreamSecond(benchmark::State& state) {
    std::string url = ServerUrl();
    avformat_network_init();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double cpu0 = CpuSeconds(), wall0 = WallSeconds();
        bool ok = ours ? OurReceiver(240).Run(url) : LibavformatReceive(url, 240);
        if (!ok) state.SkipWithError("stream ended early");
        cpu += CpuSeconds() - cpu0;
        wall += WallSeconds() - wall0;
    }
    // Wall time stands in for stream time, as the pictures arrive at the pace of the stream: 0.02
    // s of CPU over 4 s gives 5 ms per second.
    state.counters["cpu_ms_per_stream_s"] = wall > 0 ? cpu * 1000.0 / wall : 0;
}

}  // namespace

// Real time is what counts here, since a client spends most of its run waiting for the network,
// which CPU time would not show.
BENCHMARK(FirstUnitOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(FirstUnitLibavformat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(CpuPerStreamSecond<true>)->Name("CpuPerStreamSecondOurs")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(CpuPerStreamSecond<false>)->Name("CpuPerStreamSecondLibavformat")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
