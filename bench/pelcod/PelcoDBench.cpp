// The Pelco-D codec on its own: requests built, their replies found in received bytes and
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
#include "pelcod/MessagePelcoD.h"

namespace {

// One request built, its reply scanned for and parsed: a go-to preset with its general reply,
// or a pan query with its extended answer (two frames per pair).
void BM_PelcoDRequestReplyPairs(benchmark::State& state) {
    ZRN_BenchLink link(ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, -1, L"127.0.0.1:55001;1");
    ZRN_MessagePelcoD request, reply;
    request.SetCamera(&link);
    reply.SetCamera(&link);
    const bool query = state.range(0) != 0;
    request.SetMessageId(query ? 33 : 129);
    if (!query) request.AddArgUint(0);
    const std::vector<uint8_t> general = {0xFF, 0x01, 0x00, 0x09};
    const std::vector<uint8_t> panAnswer = {0xFF, 0x01, 0x00, 0x59, 0x8C, 0xA0, 0x86};
    ZRN_BenchCodecPairs(state, request, reply, query ? panAnswer : general);
    state.SetLabel(query ? "pan query and extended answer" : "go-to preset and general reply");
}
BENCHMARK(BM_PelcoDRequestReplyPairs)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Answers every 7-byte request with a general reply.
void AnswerWithGeneralReplies(std::vector<uint8_t>& held, std::vector<uint8_t>& reply) {
    size_t at = 0;
    while (held.size() - at >= 7) {
        if (held[at] != 0xFF) {
            ++at;
            continue;
        }
        reply.insert(reply.end(), {0xFF, held[at + 1], 0x00, held[at + 6]});
        at += 7;
    }
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(at));
}

// One go-to preset and its general reply through the serial transport thread and the Worker.
void BM_PelcoDSerialRoundTrip(benchmark::State& state) {
    ZRN_MessagePelcoD::RegisterFactoryRows();
    ZRN_BenchSerialLink serial(ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, -1, AnswerWithGeneralReplies);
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
    // 7 request and 4 reply bytes.
    ZRN_BenchSerialLink::ReportShare(state, 11.0, start);
}
BENCHMARK(BM_PelcoDSerialRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
