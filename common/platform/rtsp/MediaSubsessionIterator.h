#pragma once
#include <cstddef>

class MediaSession;
class MediaSubsession;

// Walks the subsessions of a session in the order of the description.
class MediaSubsessionIterator {
public:
    explicit MediaSubsessionIterator(const MediaSession& session) : m_session(session) {}
    MediaSubsession* next();
    void reset() { m_index = 0; }

private:
    const MediaSession& m_session;
    size_t m_index = 0;
};
