// The Cohu codec on its own: requests built, their answers found in received bytes and parsed, as
// the transport thread does for every exchange. And one request and its answer, or one whole
// message sequence (a model get, a tour get: sequences without waits of their own), through the
// serial transport to a responder on the other end of a pseudo terminal: a pseudo terminal has no
// baud timing, so the measured time is the software's own time, which adds to the wire time of
// the frames at 9600 baud.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include "BenchCodecPairs.h"
#include "BenchLink.h"
#include "BenchSerialLink.h"
#include "cohu/MessageCohu.h"
#include "comm/MessageFactory.h"

namespace {

uint8_t Checksum(const std::vector<uint8_t>& frame) {
    uint8_t x = 0;
    for (size_t i = 1; i < frame.size(); ++i) x ^= frame[i];
    return static_cast<uint8_t>(0x80 | (x & 0x0F));
}

// The body of the reply frame to a command (empty: the acknowledgement alone).
std::string ReplyBody(const std::string& command) {
    if (command == "cPS") return "cP01230450";
    if (command == "A?") return "A001";
    if (command == "RS") return "RCV390P-H.264 5.2.10";
    if (command == "*Tp1") return "*TP1" + std::string(1, '\x15') + std::string(31, '\x10');
    if (command == "*Td1") return "*TD1" + std::string(1, '\x1A') + std::string(31, '\x10');
    return {};
}

// The acknowledgement, and for a query the reply frame after it.
std::vector<uint8_t> AnswerTo(const std::string& command) {
    const std::string body = ReplyBody(command);
    if (body.empty()) return {0x06};
    std::vector<uint8_t> reply = {0xF8, 0x01};
    for (char c : body) reply.push_back(static_cast<uint8_t>(c));
    reply.push_back(Checksum(reply));
    reply.insert(reply.begin(), 0x06);
    return reply;
}
std::vector<uint8_t> AnswerTo(bool query) { return AnswerTo(std::string(query ? "cPS" : "ZS")); }

// One request built, its answer scanned for and parsed: a zoom stop and its acknowledgement, or
// a pan/tilt query with the acknowledgement and its reply frame (two frames per pair).
void BM_CohuRequestReplyPairs(benchmark::State& state) {
    ZRN_BenchLink link(ZRN_MessageCohu::ZRN_PROTOCOL_COHU, -1, L"127.0.0.1:55002;1");
    ZRN_MessageCohu request, reply;
    request.SetCamera(&link);
    reply.SetCamera(&link);
    const bool query = state.range(0) != 0;
    const uint32_t id = query ? 33 : 70;
    ZRN_BenchCodecPairs(state, request, reply, AnswerTo(query), [id](ZRN_MessageCohu& sent, ZRN_MessageCohu& answered) {
        sent.SetMessageId(id);
        answered.ClearResults();
        answered.SetMessageId(id);
    });
    state.SetLabel(query ? "pan/tilt query and its reply" : "zoom stop and its acknowledgement");
}
BENCHMARK(BM_CohuRequestReplyPairs)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Answers every Cohu request: the queries of ReplyBody with their replies, any other command
// with the acknowledgement.
void AnswerCohuRequests(std::vector<uint8_t>& held, std::vector<uint8_t>& reply) {
    for (;;) {
        held.erase(held.begin(), std::find(held.begin(), held.end(), static_cast<uint8_t>(0xF8)));
        size_t end = 2;
        while (end < held.size() && (held[end] < 0x80 || held[end] > 0x8F)) ++end;
        if (end >= held.size()) return;
        const std::string command(held.begin() + 2, held.begin() + static_cast<std::ptrdiff_t>(end));
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        const std::vector<uint8_t> answer = AnswerTo(command);
        reply.insert(reply.end(), answer.begin(), answer.end());
    }
}

// The serial link to the answering camera, with the Cohu rows registered.
class SerialLink : public ZRN_BenchSerialLink {
public:
    SerialLink() : ZRN_BenchSerialLink(ZRN_MessageCohu::ZRN_PROTOCOL_COHU, -1, AnswerCohuRequests) {
        ZRN_MessageCohu::RegisterFactoryRows();
    }
    bool Open() { return ZRN_BenchSerialLink::Open(1); }
};

// One request and its answer through the serial transport thread and the Worker.
void BM_CohuSerialRoundTrip(benchmark::State& state) {
    const bool query = state.range(0) != 0;
    SerialLink serial;
    if (!serial.Open()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* created = nullptr;
        CreateMessage(&serial.Context(), query ? 33 : 70, created);
        if (!serial.Exchange(created)) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    // Request and answer: 6 and 14 bytes for the query, 5 and 1 for the zoom stop.
    ZRN_BenchSerialLink::ReportShare(state, query ? 6.0 + 14.0 : 5.0 + 1.0, start);
    state.SetLabel(query ? "pan/tilt query" : "zoom stop");
}
BENCHMARK(BM_CohuSerialRoundTrip)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One whole sequence through the Worker and the serial transport thread: the model get ("A?" and
// "RS" with their replies) or the tour get ("*Tp" and "*Td" with their 36-byte blocks).
void BM_CohuSequenceOnPty(benchmark::State& state) {
    const uint32_t id = static_cast<uint32_t>(state.range(0));
    SerialLink serial;
    if (!serial.Open()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    ZRN_BenchLink& link = serial.Context();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* m = nullptr;
        if (CreateMessage(&link, id, m) != ZRN_STATUS_OK) {
            state.SkipWithError("no sequence");
            break;
        }
        if (id == 145) m->AddArgUint(0);
        link.AddChild(m);
        m->Start(0);
        if (link.Wait() != ZRN_STATUS_OK || link.LastStatus() != ZRN_STATUS_OK) {
            state.SkipWithError("the sequence failed");
            break;
        }
    }
    // Model get: "A?" (5 bytes) and its answer (1 + 7), "RS" (5) and its answer (1 + 23). Tour
    // get: twice a request of 7 bytes and its answer of 1 + 39.
    ZRN_BenchSerialLink::ReportShare(state, id == 16 ? 5.0 + 8.0 + 5.0 + 24.0 : 2 * (7.0 + 40.0), start);
    state.SetLabel(id == 16 ? "model get" : "tour get");
}
BENCHMARK(BM_CohuSequenceOnPty)->Arg(16)->Arg(145)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
