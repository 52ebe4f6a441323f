// Session descriptions: the session and each of its subsessions with their parameters.
#include <cstdint>
#include <string>
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/MediaSubsessionIterator.h"
#include "support/FuzzTarget.h"

// Parses the input as one session description and, if a session results, reads its values and
// those of each subsession into a sum, so that every string is walked to its end.
ZRN_FUZZ_TARGET(SdpFuzz) {
    if (size > 65536) return 0;
    // The input carries no terminating zero, so the copy supplies one; no length goes to the
    // parser, so a zero byte inside the input ends the text there.
    const std::string text(reinterpret_cast<const char*>(data), size);
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
    MediaSession* session = MediaSession::createNew(*env, text.c_str());
    if (session) {
        size_t sum = 0;
        // A std::string must not be built from a null pointer, so an absent name adds 0.
        sum += session->sessionName() ? std::string(session->sessionName()).size() : 0;
        sum += session->controlPath() ? std::string(session->controlPath()).size() : 0;
        sum += session->sourceFilterAddr();
        MediaSubsessionIterator it(*session);
        while (MediaSubsession* subsession = it.next()) {
            sum += std::string(subsession->codecName() ? subsession->codecName() : "").size();
            sum += std::string(subsession->fmtp_spropparametersets() ? subsession->fmtp_spropparametersets() : "").size();
            sum += std::string(subsession->fmtp_config() ? subsession->fmtp_config() : "").size();
            sum += subsession->bandwidth() + subsession->clientPortNum() + subsession->connectionEndpointAddress();
        }
        if (sum == SIZE_MAX) __builtin_trap();  // the values are read, whatever they are
        Medium::close(session);
    }
    // Teardown runs in reverse order of creation: session, environment, then the scheduler it was
    // created on.
    env->reclaim();
    delete scheduler;
    return 0;
}
