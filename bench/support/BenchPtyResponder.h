#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A camera on the master side of a pseudo terminal in raw mode. After every read the answer
// function gets all bytes held so far; it removes those it has dealt with and appends what the
// camera writes back.
class ZRN_BenchPtyResponder {
public:
    using Answer = std::function<void(std::vector<uint8_t>& held, std::vector<uint8_t>& reply)>;

    explicit ZRN_BenchPtyResponder(Answer answer) : m_answer(std::move(answer)) {}
    ~ZRN_BenchPtyResponder();
    ZRN_BenchPtyResponder(const ZRN_BenchPtyResponder&) = delete;
    ZRN_BenchPtyResponder& operator=(const ZRN_BenchPtyResponder&) = delete;

    // Opens the pair and starts answering; false when no pseudo terminal is to be had.
    bool Open();
    // The slave side's device path, for the serial transport.
    const std::string& Path() const { return m_path; }

private:
    void Serve();

    Answer m_answer;
    int m_master = -1, m_slave = -1;
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
