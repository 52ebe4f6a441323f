#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

// The frame rates of the whole program at the main points of the video path: samples received by
// sources, pictures decoded, samples the decoder dropped or could not decode, frames rendered.
// Each rate counts its events in six two-second slots of a twelve-second cycle and averages the
// three complete slots before the current one, in frames per second x 100.
class ZRN_VideoStatistics {
public:
    static void CountSourceFrame();
    static void CountDecodedFrame();
    static void CountDecoderDrop();
    static void CountDecoderMiss();
    static void CountRenderedFrame();

    static ZRN_Status GetSourceFps(uint32_t& value);
    static ZRN_Status GetDecodedFps(uint32_t& value);
    static ZRN_Status GetDecoderDropFps(uint32_t& value);
    static ZRN_Status GetRenderedFps(uint32_t& value);
    // Nothing feeds these two here: both read 0.
    static ZRN_Status GetReservedRate(uint32_t& value);
    static ZRN_Status GetReservedRatio(uint32_t& value);
    static ZRN_Status GetStatisticsName(std::wstring& name);

    // Every rate back to its state at program start (for tests).
    static void ResetAll();
};
