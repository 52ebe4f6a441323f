#include "platform/rtsp/UsageEnvironment.h"
#include <cstring>

void UsageEnvironment::setResultErrMsg(const char* msg, int err) {
    setResultMsg(msg);
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    appendToResultMsg(text);
}
