#pragma once
#include <sys/time.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "platform/rtsp/MediaSink.h"
#include "platform/rtsp/TaskScheduler.h"

class Authenticator;
class BasicTaskScheduler;
class BasicUsageEnvironment;
class MediaSession;
class RTSPClient;

// Drives the client as the video source does: OPTIONS, DESCRIBE, session, SETUP of the first
// subsession, PLAY, then units into a buffer (H.264 units behind a start code, parameter sets kept
// in front of the next unit), until enough units came, a request failed or the time ran out.
class StreamReceiver {
public:
    struct Options {
        std::string url;
        bool tcp = false;
        std::string user;
        std::string password;
        bool passwordIsMD5 = false;
        unsigned units = 100;
        unsigned bufferSize = 1 << 20;
        uint32_t timeLimitMs = 30000;
        bool teardown = true;
    };
    struct Unit {
        std::vector<uint8_t> data;
        unsigned truncated = 0;
        struct timeval presentationTime {};
    };

    StreamReceiver();
    ~StreamReceiver();
    StreamReceiver(const StreamReceiver&) = delete;
    StreamReceiver& operator=(const StreamReceiver&) = delete;

    // True when the wanted units arrived.
    bool Run(const Options& options);

    int optionsResult = 1;
    int describeResult = 1;
    int setupResult = 1;
    int playResult = 1;
    int teardownResult = 1;
    bool byeReceived = false;
    std::string codec;
    std::string failure;          // what stopped the run early
    std::vector<std::string> resultStrings;  // every result string the handlers got
    std::vector<uint8_t> extradata;  // codec configuration from the description
    std::vector<Unit> units;
    unsigned packetsReceived = 0;
    unsigned packetsExpected = 0;

    // The sink: asks the subsession's source for the next unit into its buffer.
    class Sink : public MediaSink {
    public:
        Sink(UsageEnvironment& env, StreamReceiver& owner, unsigned bufferSize, unsigned reserve)
            : MediaSink(env), m_owner(owner), m_buffer(bufferSize), m_reserve(reserve) {}
        bool continuePlaying() override;
        bool Start(FramedSource& source) { return startPlaying(source, nullptr, nullptr); }

    private:
        static void AfterGettingFrame(void* clientData, unsigned frameSize, unsigned truncated,
                                      struct timeval presentationTime, unsigned durationInMicroseconds);
        StreamReceiver& m_owner;
        std::vector<uint8_t> m_buffer;
        unsigned m_reserve;
        unsigned m_used = 0;
    };

private:
    static void OnOptions(RTSPClient* client, int code, const char* text);
    static void OnDescribe(RTSPClient* client, int code, const char* text);
    static void OnSetup(RTSPClient* client, int code, const char* text);
    static void OnPlay(RTSPClient* client, int code, const char* text);
    static void OnTeardown(RTSPClient* client, int code, const char* text);
    static void OnBye(void* clientData);
    static void OnDeadline(void* clientData);
    static void OnTeardownLimit(void* clientData);
    static StreamReceiver* Of(RTSPClient* client);
    void Stop(const std::string& why);
    void NoteResult(const char* text);

    Options m_options;
    BasicTaskScheduler* m_scheduler = nullptr;
    BasicUsageEnvironment* m_env = nullptr;
    RTSPClient* m_client = nullptr;
    std::unique_ptr<Authenticator> m_authenticator;
    MediaSession* m_session = nullptr;
    Sink* m_sink = nullptr;
    EventLoopWatchVariable m_watch{0};
    bool m_teardownAnswered = false;
    bool m_tearingDown = false;
    bool m_teardownLimit = false;
};
