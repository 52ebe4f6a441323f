// The client against a server whose bytes are the input: OPTIONS, DESCRIBE, SETUP over TCP, PLAY,
// GET_PARAMETER and TEARDOWN, each sent when the answer to the one before succeeded, all with
// credentials, so that the answers, their headers, a challenge, the session description and
// interleaved RTP and RTCP on the connection are all read from what the server sent.
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>
#include <vector>
#include "platform/rtsp/Authenticator.h"
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSink.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTSPClient.h"
#include "support/FuzzTarget.h"

namespace {

// Reads every unit into a small buffer.
class UnitSink : public MediaSink {
public:
    explicit UnitSink(UsageEnvironment& env) : MediaSink(env), m_buffer(4096) {}
    bool Start(FramedSource& source) { return startPlaying(source, nullptr, nullptr); }

protected:
    bool continuePlaying() override {
        if (!m_source) return false;
        m_source->getNextFrame(m_buffer.data(), unsigned(m_buffer.size()), After, this, onSourceClosure, this);
        return true;
    }

private:
    static void After(void* self, unsigned, unsigned, timeval, unsigned) { static_cast<UnitSink*>(self)->continuePlaying(); }
    std::vector<uint8_t> m_buffer;
};

struct Session {
    BasicUsageEnvironment* env = nullptr;
    Authenticator authenticator{"user", "secret"};
    MediaSession* session = nullptr;
    UnitSink* sink = nullptr;
    bool done = false;
};
Session* g_session = nullptr;

void End(int) { g_session->done = true; }

void OnTeardown(RTSPClient*, int code, const char*) { End(code); }

void OnParameter(RTSPClient* client, int code, const char*) {
    if (code != 0) return End(code);
    client->sendTeardownCommand(*g_session->session, OnTeardown, &g_session->authenticator);
}

void OnPlay(RTSPClient* client, int code, const char*) {
    if (code != 0) return End(code);
    client->sendGetParameterCommand(*g_session->session, OnParameter, "", &g_session->authenticator);
}

void OnSetup(RTSPClient* client, int code, const char*) {
    if (code != 0) return End(code);
    MediaSubsession* subsession = g_session->session->subsession(0);
    if (subsession->readSource()) g_session->sink->Start(*subsession->readSource());
    client->sendPlayCommand(*g_session->session, OnPlay, 0.0, -1.0, 1.0f, &g_session->authenticator);
}

void OnDescribe(RTSPClient* client, int code, const char* text) {
    if (code != 0 || !text) return End(code);
    g_session->session = MediaSession::createNew(*g_session->env, text);
    if (!g_session->session) return End(-1);
    MediaSubsession* subsession = g_session->session->subsession(0);
    if (!subsession || !subsession->initiate()) return End(-1);
    g_session->sink = new UnitSink(*g_session->env);
    subsession->sink = g_session->sink;
    if (client->sendSetupCommand(*subsession, OnSetup, false, true, false, &g_session->authenticator) == 0) End(-1);
}

void OnOptions(RTSPClient* client, int code, const char*) {
    if (code != 0) return End(code);
    client->sendDescribeCommand(OnDescribe, &g_session->authenticator);
}

}  // namespace

ZRN_FUZZ_TARGET(RtspSessionFuzz) {
    if (size > 60000) return 0;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return 0;
    const int server = sockets[1];
    // Room for the whole answer and for every request the client sends meanwhile.
    const int room = 262144;
    setsockopt(server, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = send(server, data + written, size - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    shutdown(server, SHUT_WR);

    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    Session session;
    session.env = BasicUsageEnvironment::createNew(*scheduler);
    g_session = &session;
    RTSPClient* client = RTSPClient::createNew(*session.env, "rtsp://127.0.0.1:8554/stream", 0, "fuzz", 0, sockets[0]);
    if (client) {
        client->sendOptionsCommand(OnOptions, &session.authenticator);
        for (int step = 0; step < 64 && !session.done; ++step) scheduler->singleStep(1000);
        if (session.sink) session.sink->stopPlaying();
        Medium::close(session.sink);
        Medium::close(session.session);
        Medium::close(client);  // closes its end of the pair
    } else {
        close(sockets[0]);
    }
    close(server);
    g_session = nullptr;
    session.env->reclaim();
    delete scheduler;
    return 0;
}
