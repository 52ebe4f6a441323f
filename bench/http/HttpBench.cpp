// A 4 MiB body from lighttpd on loopback: fetched through the TCP transport and the HTTP codec
// (request written, answer read in 4 KiB reads, head parsed, body gathered), and fetched by
// `curl -s -o /dev/null` of the same URL, in the same run. The target is at most twice curl's
// time. curl's figure is the fetch's own time as curl reports it (%{time_total}: connection,
// request and the whole body), without the start of its process, which would outweigh the fetch;
// BM_TransportAndCodecRatio takes both in the same iterations.
//
// curl is started with posix_spawn, which shares this process's memory with the child until its
// exec instead of copying it: a fork would mark every page of this process copy-on-write, and the
// next fetch would then fault on each page of the body it writes (about 1,000 faults for 4 MiB),
// a cost of starting the reference that the fetch itself never has.
//
// On a loaded machine the ratio wanders from run to run: each fetch wakes the link's thread for
// the request and the Worker for the answer, and a fetch that follows curl's pause meets those
// threads cold; curl's fetch runs in one thread.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>
#include "HttpTestSupport.h"

namespace {

constexpr size_t kBodySize = 4 * 1024 * 1024;

httptest::Lighttpd& Server() {
    static httptest::Lighttpd* server = [] {
        auto* s = new httptest::Lighttpd;
        if (!s->Start("")) return s;
        std::mt19937 generator(4);
        std::string body(kBodySize, '\0');
        for (char& c : body) c = static_cast<char>(generator() & 0xFF);
        s->AddFile("body.bin", body);
        return s;
    }();
    return *server;
}

void BM_TransportAndCodec(benchmark::State& state) {
    httptest::Lighttpd& server = Server();
    httptest::HttpLink link(server.Port());
    const std::wstring url = server.Url("/body.bin");
    for (auto _ : state) {
        const httptest::Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, url));
        if (a.status != ZRN_STATUS_OK || a.body.size() != kBodySize) {
            state.SkipWithError("the body did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_TransportAndCodec)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Runs the command (under a 30-second time-out) to its end; its standard output, or empty when it
// could not start or did not exit with 0.
std::string SpawnOutput(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"timeout", "30"};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; started && ((n = read(fds[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR));)
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (!started) return std::string();
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// One fetch by curl: the seconds of the fetch as curl reports them, or a negative value when the
// body did not arrive whole.
double CurlFetch(const std::string& url) {
    const std::string text = SpawnOutput({"curl", "-s", "-o", "/dev/null", "-w", "%{size_download} %{time_total}", url});
    const size_t space = text.find(' ');
    if (space == std::string::npos || text.substr(0, space) != std::to_string(kBodySize)) return -1;
    return std::stod(text.substr(space + 1));
}

std::string CurlUrl() { return "http://127.0.0.1:" + std::to_string(Server().Port()) + "/body.bin"; }

void BM_Curl(benchmark::State& state) {
    const std::string url = CurlUrl();
    for (auto _ : state) {
        const double seconds = CurlFetch(url);
        if (seconds < 0) {
            state.SkipWithError("curl failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Our fetch and curl's in each iteration; "ratio" is ours over curl's own time (target: at most 2).
void BM_TransportAndCodecRatio(benchmark::State& state) {
    httptest::Lighttpd& server = Server();
    httptest::HttpLink link(server.Port());
    const std::wstring url = server.Url("/body.bin");
    const std::string curlUrl = CurlUrl();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const httptest::Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, url));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double seconds = CurlFetch(curlUrl);
        if (a.status != ZRN_STATUS_OK || a.body.size() != kBodySize || seconds < 0) {
            state.SkipWithError("a fetch failed");
            break;
        }
        theirs += seconds;
    }
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["curl_ms"] = theirs / n * 1e3;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["target"] = 2;
}
BENCHMARK(BM_TransportAndCodecRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
