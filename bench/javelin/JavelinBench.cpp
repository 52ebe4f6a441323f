// The Javelin codec on its own: requests built, their replies found in received bytes and
// parsed, as the transport thread does for every exchange. And one request and its reply through
// the serial transport to a responder on the other end of a pseudo terminal: a pseudo terminal
// has no baud timing, so the measured round trip is the software's own time, which adds to the
// wire time of the frames at 9600 baud.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <vector>
#include "BenchCodecPairs.h"
#include "BenchLink.h"
#include "BenchSerialLink.h"
#include "comm/MessageFactory.h"
#include "javelin/MessageJavelin.h"

namespace {

// One request built, its reply scanned for and parsed: a go-to preset with its poll reply, or a
// status request with its status reply (two frames per pair).
void BM_JavelinRequestReplyPairs(benchmark::State& state) {
    ZRN_BenchLink link(ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN, -1, L"127.0.0.1:55001;1");
    ZRN_MessageJavelin request, reply;
    request.SetCamera(&link);
    reply.SetCamera(&link);
    const bool status = state.range(0) != 0;
    request.SetMessageId(status ? 0x6802 : 129);
    request.AddArgUint(status ? 0x03 : 0);
    request.AddArgUint(0);
    reply.SetMessageId(request.GetMessageId());
    const std::vector<uint8_t> poll = {0xFF, 0x05, 0x80, 0x00, 0x01, 0x00, 0x7A};
    const std::vector<uint8_t> statusReply = {0xFF, 0x08, 0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x2D};
    ZRN_BenchCodecPairs(state, request, reply, status ? statusReply : poll);
    state.SetLabel(status ? "status request and status reply" : "go-to preset and poll reply");
}
BENCHMARK(BM_JavelinRequestReplyPairs)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Answers every 8-byte request with a poll reply.
void AnswerWithPollReplies(std::vector<uint8_t>& held, std::vector<uint8_t>& reply) {
    size_t at = 0;
    while (held.size() - at >= 8) {
        if (held[at] != 0xFF) {
            ++at;
            continue;
        }
        const uint8_t a = held[at + 4], b = held[at + 5];
        reply.insert(reply.end(), {0xFF, 0x05, 0x80, a, b, 0x00, static_cast<uint8_t>(0x100 - ((0x05 + 0x80 + a + b) & 0xFF))});
        at += 8;
    }
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(at));
}

// One go-to preset and its poll reply through the serial transport thread and the Worker.
void BM_JavelinSerialRoundTrip(benchmark::State& state) {
    ZRN_MessageJavelin::RegisterFactoryRows();
    ZRN_BenchSerialLink serial(ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN, -1, AnswerWithPollReplies);
    if (!serial.Open(1)) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* created = nullptr;
        CreateMessage1(&serial.Context(), 129, 0, created);
        if (!serial.Exchange(created)) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    // 8 request and 7 reply bytes.
    ZRN_BenchSerialLink::ReportShare(state, 15.0, start);
}
BENCHMARK(BM_JavelinSerialRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
