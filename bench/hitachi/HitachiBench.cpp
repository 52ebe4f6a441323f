// The register codec on its own: requests built, their replies found in received bytes and
// parsed, as the transport thread does for every exchange. And one register read and its reply
// through the serial transport to a responder on the other end of a pseudo terminal: a pseudo
// terminal has no baud timing, so the measured round trip is the software's own time, which
// adds to the wire time of the 8 + 8 characters at 9600 baud.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include "BenchCodecPairs.h"
#include "BenchSerialLink.h"
#include "comm/MessageFactory.h"
#include "hitachi/MessageHitachi454R.h"

namespace {

// One request built, its reply scanned for and parsed: a byte read or a word write.
void BM_HitachiRequestReplyPairs(benchmark::State& state) {
    ZRN_MessageHitachi454R request, reply;
    const bool word = state.range(0) != 0;
    const uint32_t id = word ? ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_WRITE_WORD
                             : ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_BYTE;
    request.SetMessageId(id);
    reply.SetMessageId(id);
    request.AddArgUint(word ? 0xF71C : 0xF8A4);
    request.AddArgUint(word ? 0x1234 : 0);
    const std::string answer = word ? ":wF71C1234" : ":RF8A4C1";
    ZRN_BenchCodecPairs(state, request, reply, std::vector<uint8_t>(answer.begin(), answer.end()));
    state.SetLabel(word ? "word write and its echo" : "byte read and its value");
}
BENCHMARK(BM_HitachiRequestReplyPairs)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Answers every byte read (":R" and four address digits, eight characters in all) with the
// value 0xC1.
void AnswerWithByteValues(std::vector<uint8_t>& held, std::vector<uint8_t>& reply) {
    for (;;) {
        const auto colon = std::find(held.begin(), held.end(), static_cast<uint8_t>(':'));
        held.erase(held.begin(), colon);
        if (held.size() < 8) return;
        reply.insert(reply.end(), held.begin(), held.begin() + 6);
        reply.insert(reply.end(), {'C', '1'});
        held.erase(held.begin(), held.begin() + 8);
    }
}

// One byte read and its reply through the serial transport thread and the Worker.
void BM_HitachiSerialRoundTrip(benchmark::State& state) {
    ZRN_MessageHitachi454R::RegisterFactoryRows();
    ZRN_BenchSerialLink serial(ZRN_MessageHitachi454R::ZRN_PROTOCOL_HITACHI, 1, AnswerWithByteValues);
    if (!serial.Open()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* created = nullptr;
        CreateMessage2(&serial.Context(), ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_BYTE, 0xF8A4, 0, created);
        if (!serial.Exchange(created)) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    // 8 request and 8 reply characters.
    ZRN_BenchSerialLink::ReportShare(state, 16.0, start);
}
BENCHMARK(BM_HitachiSerialRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
