#pragma once
#include "app/BaseModelCallbackT.h"
#include "comm/MessageCallback.h"

// The model's adapter for file transfers: each transfer is started with the camera as its
// cookie, and every progress report becomes a file-state event of that camera.
class ZRN_ModelEventFileCallback : public ZRN_BaseModelCallbackT<ZRN_MessageCallback> {
public:
    void OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent) override;
    // The same event, with what the failed transfer says it left the camera with.
    void OnFailed(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t stoppedAt,
                  const std::wstring& detail) override;

private:
    void Post(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs, uint32_t percent,
              const std::wstring& detail);
};
