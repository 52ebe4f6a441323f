#pragma once
#include <cstdint>
#include <string>
#include "comm/MessageCallback.h"

// A progress callback that hands each report to one plain function: the cookie (the sequence
// that follows the child), the status, the phase, the elapsed milliseconds and the percent. A
// maker-protocol sequence binds one to each child whose progress it follows.
class ZRN_MessageCallbackPfn : public ZRN_MessageCallback {
public:
    using Function = void (*)(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent);

    explicit ZRN_MessageCallbackPfn(Function function = nullptr) : m_function(function) {}
    ~ZRN_MessageCallbackPfn() override;

    void SetFunction(Function function) { m_function = function; }
    Function GetFunction() const { return m_function; }
    // Calls the function (nothing without one).
    void OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent) override;
    // A failed child's end reaches the function with the percent where the child stopped, so that
    // the sequence that follows it stays there too.
    void OnFailed(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t stoppedAt,
                  const std::wstring& detail) override;

private:
    Function m_function;
};
