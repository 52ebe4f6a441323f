/*
 * Supplies the name table for one video encoder, whose own element, encoder, is 0.
 */
#include "xml/TokenVideoStreaming.h"

namespace {
// The ids are not in row order: overlaymode is 11 but stands between frameratenofm (6) and
// transmitmode (7), so rows must not be renumbered by position.
const TokenTableEntry kVideoStreamingTokens[] = {
    {L"encoder", 0, nullptr},
    {L"videocodec", 1, nullptr},
    {L"videocodecprofile", 2, nullptr},
    {L"enabled", 3, nullptr},
    {L"resolution", 4, nullptr},
    {L"framerate", 5, nullptr},
    {L"frameratenofm", 6, nullptr},
    {L"overlaymode", 11, nullptr},
    {L"transmitmode", 7, nullptr},
    {L"bitrate", 8, nullptr},
    {L"bitratemode", 9, nullptr},
    {L"idrinterval", 10, nullptr},
    {L"quality", 12, nullptr},
    {L"destination", 13, nullptr},
    {L"container", 14, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoStreaming::GetTokenTable() const {
    return kVideoStreamingTokens;
}
