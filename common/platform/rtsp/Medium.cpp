/*
 * Deletes a medium through its virtual destructor, which outside callers cannot reach.
 */
#include "platform/rtsp/Medium.h"

void Medium::close(Medium* medium) {
    delete medium;
}
