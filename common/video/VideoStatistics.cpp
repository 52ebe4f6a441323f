/*
 * Counts events of the video path into ring buckets and hands out ready averages. A counting call
 * passes its feed to Count, which adds to the bucket of the current two-second slot; the first
 * event of a feed in a new slot also renews the average. The getters only load that average, so
 * counting and reading take no lock and may run on different threads.
 */
#include "video/VideoStatistics.h"
#include <atomic>
#include "core/Clock.h"

namespace {

// One rate: the buckets and the average are shared by the event kinds that feed it; each kind
// keeps its own current slot. Relaxed atomics: a lost update only disturbs the rate shown.
struct Rate {
    std::atomic<uint32_t> buckets[6];
    std::atomic<uint32_t> average{0};
};

struct Feed {
    Rate& rate;
    // -1 matches no slot, so a feed's first event takes the slot-change path in Count.
    std::atomic<int32_t> currentSlot{-1};
};

Rate g_source, g_decoded, g_decoderDrops, g_rendered;
// Drops and misses add to one rate but notice a new slot separately.
Feed g_sourceFeed{g_source}, g_decodedFeed{g_decoded}, g_dropFeed{g_decoderDrops}, g_missFeed{g_decoderDrops},
    g_renderedFeed{g_rendered};

void Count(Feed& feed) {
    const int32_t slot = static_cast<int32_t>((ZRN_Clock::GetTickCount() / 2000u) % 6u);
    Rate& rate = feed.rate;
    if (feed.currentSlot.exchange(slot, std::memory_order_relaxed) != slot) {
        // Clears the slot ahead, not the current one: when a second feed of the same rate enters
        // this slot later, the counts already made in it survive.
        rate.buckets[(slot + 1) % 6].store(0, std::memory_order_relaxed);
        const uint32_t sum = rate.buckets[(slot + 5) % 6].load(std::memory_order_relaxed) +
                             rate.buckets[(slot + 4) % 6].load(std::memory_order_relaxed) +
                             rate.buckets[(slot + 3) % 6].load(std::memory_order_relaxed);
        // An event adds 100 and a slot lasts 2 s: at 25 frames per second the three buckets hold
        // 5000 each, and 15000 / 3 / 2 gives 2500.
        rate.average.store(sum / 3 / 2, std::memory_order_relaxed);
    }
    rate.buckets[slot].fetch_add(100, std::memory_order_relaxed);
}

ZRN_Status Read(const Rate& rate, uint32_t& value) {
    value = rate.average.load(std::memory_order_relaxed);
    return ZRN_STATUS_OK;
}

}  // namespace

void ZRN_VideoStatistics::CountSourceFrame() { Count(g_sourceFeed); }
void ZRN_VideoStatistics::CountDecodedFrame() { Count(g_decodedFeed); }
void ZRN_VideoStatistics::CountDecoderDrop() { Count(g_dropFeed); }
void ZRN_VideoStatistics::CountDecoderMiss() { Count(g_missFeed); }
void ZRN_VideoStatistics::CountRenderedFrame() { Count(g_renderedFeed); }

ZRN_Status ZRN_VideoStatistics::GetSourceFps(uint32_t& value) { return Read(g_source, value); }
ZRN_Status ZRN_VideoStatistics::GetDecodedFps(uint32_t& value) { return Read(g_decoded, value); }
ZRN_Status ZRN_VideoStatistics::GetDecoderDropFps(uint32_t& value) { return Read(g_decoderDrops, value); }
ZRN_Status ZRN_VideoStatistics::GetRenderedFps(uint32_t& value) { return Read(g_rendered, value); }

ZRN_Status ZRN_VideoStatistics::GetReservedRate(uint32_t& value) {
    value = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoStatistics::GetReservedRatio(uint32_t& value) {
    // The quotient of two rates that nothing feeds; a divisor not above 1 counts as 1.
    value = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoStatistics::GetStatisticsName(std::wstring& name) {
    name = L"Statistics";
    return ZRN_STATUS_OK;
}

void ZRN_VideoStatistics::ResetAll() {
    for (Rate* rate : {&g_source, &g_decoded, &g_decoderDrops, &g_rendered}) {
        for (auto& bucket : rate->buckets) bucket.store(0, std::memory_order_relaxed);
        rate->average.store(0, std::memory_order_relaxed);
    }
    for (Feed* feed : {&g_sourceFeed, &g_decodedFeed, &g_dropFeed, &g_missFeed, &g_renderedFeed})
        feed->currentSlot.store(-1, std::memory_order_relaxed);
}
