#pragma once
#include <atomic>
#include <deque>
#include "video/VideoComponent.h"

class ZRN_PipelineCallback;
class ZRN_VideoDevice;

// The components of one video path and their frame pools, driven as one component without a
// thread: consumers are started before producers and producers stopped before consumers; every
// component's report reaches the pipeline's callback as a report of the pipeline.
class ZRN_VideoPipeline : public ZRN_VideoComponent {
public:
    // The most frames each pool keeps. A live source can have 17 samples out at once while it
    // catches up after the program was held up (3 completed and 1 filling in its sink, 11 in the
    // decoder's queue before it cuts back, 1 being decoded, 1 being handed over): a pool that kept
    // fewer would make and free a frame per sample through every such burst, and the heap of the
    // stream's thread, fragmented by them, grew a little with each. The decoders' and outputs'
    // pools never come near this; it bounds what each keeps all the same.
    static constexpr uint32_t POOL_MAX_FRAMES = 24;

    ZRN_VideoPipeline(uintptr_t identity, ZRN_VideoDevice* device, ZRN_VideoSceneSink* scene);
    // Deletes the components, then the pools. The owner stops the pipeline first.
    ~ZRN_VideoPipeline() override;

    ZRN_Status Reset() override;
    ZRN_Status SetState(int32_t command) override;
    // Gives up the pools held and keeps the given one as the only one.
    ZRN_Status SetAllocator(ZRN_VideoFrameAllocator* allocator) override;
    ZRN_Status PropagateFormat(ZRN_VideoComponent* sender) override;
    ZRN_Status SetScene(ZRN_VideoSceneSink* scene) override;
    ZRN_Status OnStateChange(int32_t newState) override;
    ZRN_Status OnLowPowerChanged() override;
    // A new device (null: it goes) and the surface mode of the pools made from now on. A pipeline
    // that is not stopped is stopped first; its pools are given up.
    virtual ZRN_Status SetDevice(ZRN_VideoDevice* device, bool surfaceMode);

    // Takes ownership of the component and gives it the pipeline's scene.
    ZRN_Status AddComponent(ZRN_VideoComponent* component);
    ZRN_Status Connect(ZRN_VideoComponent* from, ZRN_VideoComponent* to);

    // Asks a start in progress on another thread to give up before its next component; the start
    // clears the request when it gives up (or when it ends without needing it).
    void SetAbort() { m_abort.store(true); }
    bool IsAbortSet() const { return m_abort.load(); }

    size_t GetComponentCount();
    ZRN_VideoComponent* GetComponent(size_t index);
    size_t GetAllocatorCount();

private:
    void RetireAllocators();

    ZRN_VideoDevice* m_device;
    std::deque<ZRN_VideoComponent*> m_components;
    std::deque<ZRN_VideoFrameAllocator*> m_allocators;
    bool m_surfaceMode = false;
    ZRN_PipelineCallback* m_forwarder;
    std::atomic<bool> m_abort{false};
};
