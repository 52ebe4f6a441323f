/*
 * Drives an RTSP client through a whole session and collects the received units in memory. Run
 * sends OPTIONS and enters the event loop; from there each answer's callback sends the next
 * command: DESCRIBE, SETUP, then PLAY. The sink asks its source for one frame at a time and
 * appends finished units to the receiver. Stop ends the loop by setting m_watch, on a failed step,
 * a BYE, the deadline or enough units. Run then reads the reception statistics and, if asked,
 * sends TEARDOWN and waits for its answer.
 */
#include "StreamReceiver.h"
#include <strings.h>
#include <map>
#include <mutex>
extern "C" {
#include <libavutil/base64.h>
}
#include "platform/rtsp/Authenticator.h"
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/MPEG4ESVideoRTPSource.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTCPInstance.h"
#include "platform/rtsp/RTPSource.h"
#include "platform/rtsp/RTSPClient.h"

namespace {

// RTSP response callbacks receive only the client pointer, so this map leads back to the receiver.
// The lock covers each access, because receivers on different threads share the map.
std::mutex g_mapLock;
std::map<RTSPClient*, StreamReceiver*> g_receivers;

// Text that can't be decoded gives an empty vector, which callers must check for.
std::vector<uint8_t> DecodeBase64(const std::string& text) {
    std::vector<uint8_t> out(text.size() + 4);
    int size = av_base64_decode(out.data(), text.c_str(), static_cast<int>(out.size()));
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

}  // namespace

StreamReceiver::StreamReceiver() = default;

// Users go before what they use: the sink before the session, the client out of the map before it
// is closed, and the scheduler last because the environment was created on it.
StreamReceiver::~StreamReceiver() {
    Medium::close(m_sink);
    Medium::close(m_session);
    if (m_client != nullptr) {
        std::lock_guard<std::mutex> guard(g_mapLock);
        g_receivers.erase(m_client);
    }
    Medium::close(m_client);
    if (m_env != nullptr) m_env->reclaim();
    delete m_scheduler;
}

// Throws if the client isn't registered; Run adds the entry before the first command, and the
// destructor removes it.
StreamReceiver* StreamReceiver::Of(RTSPClient* client) {
    std::lock_guard<std::mutex> guard(g_mapLock);
    return g_receivers.at(client);
}

void StreamReceiver::NoteResult(const char* text) {
    if (text != nullptr) resultStrings.emplace_back(text);
}

// The first reason is kept, so a later stop can't hide the original failure. An empty reason ends
// the loop without recording one.
void StreamReceiver::Stop(const std::string& why) {
    if (failure.empty()) failure = why;
    m_watch = 1;
}

// Returns whether the requested number of units arrived; the reason for an early end is in
// failure.
bool StreamReceiver::Run(const Options& options) {
    m_options = options;
    m_scheduler = BasicTaskScheduler::createNew(10000);
    m_env = BasicUsageEnvironment::createNew(*m_scheduler);
    if (!options.password.empty() || !options.user.empty())
        m_authenticator = std::make_unique<Authenticator>(options.user.c_str(), options.password.c_str(),
                                                          options.passwordIsMD5);
    m_client = RTSPClient::createNew(*m_env, options.url.c_str(), 0, "ZOV Quorrel");
    if (m_client == nullptr) return false;
    {
        std::lock_guard<std::mutex> guard(g_mapLock);
        g_receivers[m_client] = this;
    }
    m_client->sendOptionsCommand(OnOptions, m_authenticator.get());
    // The scheduler counts in microseconds. Widening before the multiplication keeps long limits
    // from overflowing an int.
    TaskToken deadline = m_scheduler->scheduleDelayedTask(int64_t(options.timeLimitMs) * 1000, OnDeadline, this);
    m_scheduler->doEventLoop(&m_watch);
    // Without this the deadline could still fire in the teardown loop below and record a time
    // limit failure.
    m_scheduler->unscheduleDelayedTask(deadline);

    if (m_session != nullptr && m_session->subsession(0) != nullptr) {
        if (RTPSource* source = m_session->subsession(0)->rtpSource()) {
            RTPReceptionStatsDB::Iterator it(source->receptionStatsDB());
            if (RTPReceptionStats* stats = it.next(true)) {
                packetsReceived = stats->totNumPacketsReceived();
                // Both ends count: from 100 to 109 makes 10 packets expected.
                packetsExpected = stats->highestExtSeqNumReceived() - stats->baseExtSeqNumReceived() + 1;
            }
        }
    }
    bool done = units.size() >= options.units;
    if (m_sink != nullptr) m_sink->stopPlaying();
    if (options.teardown && m_session != nullptr && playResult == 0) {
        // Only the answer or the time limit ends this wait: a server may send its RTCP BYE
        // first.
        m_tearingDown = true;
        m_teardownLimit = false;
        m_client->sendTeardownCommand(*m_session, OnTeardown, m_authenticator.get());
        TaskToken limit = m_scheduler->scheduleDelayedTask(5000000, OnTeardownLimit, this);
        // m_watch is still set from the streaming loop, so it must be cleared or doEventLoop would
        // return at once. The two flags, not m_watch, decide when the wait is over.
        while (!m_teardownAnswered && !m_teardownLimit) {
            m_watch = 0;
            m_scheduler->doEventLoop(&m_watch);
        }
        m_scheduler->unscheduleDelayedTask(limit);
        m_tearingDown = false;
    }
    return done;
}

void StreamReceiver::OnDeadline(void* clientData) {
    static_cast<StreamReceiver*>(clientData)->Stop("time limit reached");
}

void StreamReceiver::OnTeardownLimit(void* clientData) {
    auto* self = static_cast<StreamReceiver*>(clientData);
    self->m_teardownLimit = true;
    self->m_watch = 1;
}

void StreamReceiver::OnOptions(RTSPClient* client, int code, const char* text) {
    StreamReceiver* self = Of(client);
    self->optionsResult = code;
    self->NoteResult(text);
    if (code != 0) return self->Stop("OPTIONS failed");
    client->sendDescribeCommand(OnDescribe, self->m_authenticator.get());
}

// On success text is the session description. The session, codec data and sink are all prepared
// here, before SETUP is sent.
void StreamReceiver::OnDescribe(RTSPClient* client, int code, const char* text) {
    StreamReceiver* self = Of(client);
    self->describeResult = code;
    self->NoteResult(text);
    if (code != 0) return self->Stop("DESCRIBE failed");
    self->m_session = MediaSession::createNew(*self->m_env, text);
    if (self->m_session == nullptr || self->m_session->subsession(0) == nullptr)
        return self->Stop("no session in the description");
    MediaSubsession* subsession = self->m_session->subsession(0);
    self->codec = subsession->codecName();
    if (self->codec == "H264") {
        std::string sets = subsession->fmtp_spropparametersets();
        size_t comma = sets.find(',');
        std::vector<std::string> parts;
        // "AAA,BBB" becomes two parts, split at the first comma; with no comma, or one at the very
        // start, the whole string is decoded as one. Each part that decodes gets a 0 0 1 start
        // code in extradata.
        if (comma != std::string::npos && comma != 0) parts = {sets.substr(0, comma), sets.substr(comma + 1)};
        else parts = {sets};
        for (const std::string& part : parts) {
            std::vector<uint8_t> bytes = DecodeBase64(part);
            if (bytes.empty()) continue;
            self->extradata.insert(self->extradata.end(), {0, 0, 1});
            self->extradata.insert(self->extradata.end(), bytes.begin(), bytes.end());
        }
    } else if (self->codec == "MP4V-ES") {
        self->extradata = parseGeneralConfigStr(subsession->fmtp_config());
    }
    if (!subsession->initiate()) return self->Stop(std::string("initiate failed: ") + self->m_env->getResultMsg());
    // H264 units arrive without start codes, so the sink reserves 3 bytes ahead of each one. Other
    // codecs reserve nothing and are stored as they come.
    self->m_sink = new Sink(*self->m_env, *self, self->m_options.bufferSize, self->codec == "H264" ? 3 : 0);
    subsession->sink = self->m_sink;
    if (subsession->rtcpInstance() != nullptr) subsession->rtcpInstance()->setByeHandler(OnBye, self);
    // A zero return means that no request went out and no callback will follow, so the loop has to
    // be ended here.
    if (client->sendSetupCommand(*subsession, OnSetup, false, self->m_options.tcp, false,
                                 self->m_authenticator.get()) == 0)
        self->Stop("SETUP not sent");
}

void StreamReceiver::OnSetup(RTSPClient* client, int code, const char* text) {
    StreamReceiver* self = Of(client);
    self->setupResult = code;
    self->NoteResult(text);
    if (code != 0) return self->Stop("SETUP failed");
    // The sink starts before PLAY is sent, so a reader is already waiting when the first packets
    // arrive.
    if (!self->m_sink->Start(*self->m_session->subsession(0)->readSource())) return self->Stop("sink did not start");
    client->sendPlayCommand(*self->m_session, OnPlay, 0.0, -1.0, 1.0f, self->m_authenticator.get());
}

// Success sends nothing further: the loop keeps running while the sink collects units, until
// something calls Stop.
void StreamReceiver::OnPlay(RTSPClient* client, int code, const char* text) {
    StreamReceiver* self = Of(client);
    self->playResult = code;
    self->NoteResult(text);
    if (code != 0) return self->Stop("PLAY failed");
}

void StreamReceiver::OnTeardown(RTSPClient* client, int code, const char* text) {
    StreamReceiver* self = Of(client);
    self->teardownResult = code;
    self->NoteResult(text);
    self->m_teardownAnswered = true;
    self->m_watch = 1;
}

// A BYE during teardown is noted but doesn't end the wait, which is for the TEARDOWN answer.
void StreamReceiver::OnBye(void* clientData) {
    auto* self = static_cast<StreamReceiver*>(clientData);
    self->byeReceived = true;
    if (!self->m_tearingDown) self->Stop("BYE");
}

// Asks for a single frame, placed after the units already held and the reserved start code.
// Returns false when no room is left for even one byte.
bool StreamReceiver::Sink::continuePlaying() {
    if (m_source == nullptr) return false;
    if (m_buffer.size() <= m_reserve + m_used) return false;
    m_source->getNextFrame(m_buffer.data() + m_used + m_reserve,
                           static_cast<unsigned>(m_buffer.size() - m_reserve - m_used), AfterGettingFrame, this,
                           MediaSink::onSourceClosure, this);
    return true;
}

void StreamReceiver::Sink::AfterGettingFrame(void* clientData, unsigned frameSize, unsigned truncated,
                                             struct timeval presentationTime, unsigned) {
    auto* sink = static_cast<Sink*>(clientData);
    StreamReceiver& owner = sink->m_owner;
    if (sink->m_reserve == 3) {
        uint8_t* start = sink->m_buffer.data() + sink->m_used;
        start[0] = 0;
        start[1] = 0;
        start[2] = 1;
        // The low five bits of the first byte are the NAL unit type: 0x67 gives 7, a parameter
        // set, and 0x65 gives 5, a picture.
        uint8_t type = start[3] & 0x1F;
        // Units that carry no picture (parameter sets, SEI, delimiters) go with the next picture.
        bool noPicture = type >= 6 && type <= 12;
        // Holding a unit back needs room for the next start code and at least one byte. With a
        // 100-byte buffer and a 20-byte first unit, 26 is below 100, so m_used becomes 23 and the
        // next unit lands at 26. A truncated unit, or one that leaves too little room, is
        // delivered now.
        if (noPicture && truncated == 0 &&
            sink->m_used + 3 + frameSize + 3 < sink->m_buffer.size()) {
            sink->m_used += 3 + frameSize;
            sink->continuePlaying();
            return;
        }
    }
    Unit unit;
    // Takes everything from the start of the buffer: units held back earlier, then this one with
    // its start code.
    unit.data.assign(sink->m_buffer.data(), sink->m_buffer.data() + sink->m_used + sink->m_reserve + frameSize);
    unit.truncated = truncated;
    unit.presentationTime = presentationTime;
    owner.units.push_back(std::move(unit));
    sink->m_used = 0;
    if (owner.units.size() >= owner.m_options.units) {
        // No further frame is requested, and the empty reason marks this as a normal end.
        owner.Stop("");
        return;
    }
    sink->continuePlaying();
}
