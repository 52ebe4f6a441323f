/*
 * Supplies the name table for the video properties. The ids, not the rows, identify an element:
 * encoder is 4 although it directly follows video, which is 0.
 */
#include "xml/TokenVideo.h"

namespace {
const TokenTableEntry kVideoTokens[] = {
    {L"video", 0, nullptr},
    {L"encoder", 4, nullptr},
    {L"profile", 1, nullptr},
    {L"streaming", 5, nullptr},
    {L"display", 2, nullptr},
    {L"overlay", 3, nullptr},
    {L"analogoutenabled", 6, nullptr},
    {L"analogoutputnofm", 7, nullptr},
    {L"analogoverlay", 8, nullptr},
    {L"snapshotuploaden", 9, nullptr},
    {L"snapshotuploadurl", 10, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideo::GetTokenTable() const {
    return kVideoTokens;
}
