#pragma once
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <vector>
#include "core/Status.h"

// A codec on its own, as the transport thread uses it for every exchange: per iteration the
// request is built, the answer's bytes are scanned for the reply with the request's scanner, and
// the reply is parsed from them (two frames). prepare(request, reply) runs at the start of every
// iteration, for codecs whose messages keep results between uses.
template <class Message, class Prepare>
void ZRN_BenchCodecPairs(benchmark::State& state, Message& request, Message& reply, const std::vector<uint8_t>& answer,
                         Prepare prepare) {
    std::vector<uint8_t> received(answer.size());
    for (auto _ : state) {
        prepare(request, reply);
        request.ClearLogText();
        if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK) {
            state.SkipWithError("request not built");
            break;
        }
        std::copy(answer.begin(), answer.end(), received.begin());
        uint32_t count = static_cast<uint32_t>(received.size()), needed = 0, length = 0;
        request.ScanRawReadBufferForNextMessage(received.data(), count, needed, length);
        reply.ClearLogText();
        reply.SetRawBuffer(received.data(), length);
        if (needed != 0 || reply.ParseRawReadBufferForAResponse() != ZRN_STATUS_OK) {
            state.SkipWithError("reply not parsed");
            break;
        }
        benchmark::DoNotOptimize(reply.GetRawBuffer());
    }
    state.SetItemsProcessed(2 * state.iterations());
}

template <class Message>
void ZRN_BenchCodecPairs(benchmark::State& state, Message& request, Message& reply, const std::vector<uint8_t>& answer) {
    ZRN_BenchCodecPairs(state, request, reply, answer, [](Message&, Message&) {});
}
