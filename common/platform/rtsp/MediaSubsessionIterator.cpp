/*
 * Steps through a session's subsessions and keeps returning null at the end.
 */
#include "platform/rtsp/MediaSubsessionIterator.h"
#include "platform/rtsp/MediaSession.h"

MediaSubsession* MediaSubsessionIterator::next() {
    MediaSubsession* result = m_session.subsession(m_index);
    if (result != nullptr) ++m_index;
    return result;
}
