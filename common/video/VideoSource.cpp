/*
 * Passes the identity on to the component base, nothing more.
 */
#include "video/VideoSource.h"

ZRN_VideoSource::ZRN_VideoSource(uintptr_t identity) : ZRN_VideoComponent(identity) {}

ZRN_VideoSource::~ZRN_VideoSource() = default;
