#pragma once
#include <cstdint>
#include <vector>
#include "video/VideoComponent.h"

class ZRN_VideoSceneMultiChannel;

// The last stage of a display of several channels: every source chain connects its output here,
// and each frame goes to the multi-channel scene as soon as this component's thread takes it, in
// arrival order, without pacing; the scene readies each frame for its cell on the input's thread
// first. Frames that arrive while as many are queued as there are inputs, or while two of their
// own input are, are dropped at the door: the scene shows only each channel's newest, and a channel
// that catches up after a hold-up (a burst of pictures) then keeps no more of its pool's frames out
// than in steady running, so that the pool never grows to the burst.
// Without frames the thread drives the scene's waiting animation every 33 ms; the failures of the
// chains reach the scene as often.
class ZRN_VideoOutputMultiChannel : public ZRN_VideoComponent {
public:
    static constexpr uint32_t QUEUE_WAIT_MS = 33;
    // The most frames of one input that wait in the queue.
    static constexpr size_t MAX_QUEUED_PER_INPUT = 2;

    explicit ZRN_VideoOutputMultiChannel(uintptr_t identity);
    ~ZRN_VideoOutputMultiChannel() override;

    // Keeps no pool: the scene gets an empty display format with the pool given.
    ZRN_Status SetAllocator(ZRN_VideoFrameAllocator* allocator) override;
    // Moves the output from preparing to paused once its thread runs.
    ZRN_Status OnThreadStarted() override;
    ZRN_Status Process() override;
    ZRN_Status OnStateChange(int32_t newState) override;
    ZRN_Status SetScene(ZRN_VideoSceneSink* scene) override;
    // Called on the inputs' threads; drops the frame without a reference when the queue holds as
    // many frames as the output has inputs, or MAX_QUEUED_PER_INPUT of the sender's.
    ZRN_Status ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame) override;

    uint32_t GetFramesDropped();

private:
    ZRN_VideoSceneMultiChannel* GetChannels();
    // The chains' error states for the scene, read outside the scene's lock and without any
    // component's lock: at least every 33 ms, with frames arriving or not.
    void ReportInputErrors(ZRN_VideoSceneMultiChannel* scene);
    // Every input with the components in front of it, as the output prepares.
    void FindChains();

    // The longest chain of components asked for a failure.
    static constexpr size_t MAX_CHAIN_LENGTH = 4;

    ZRN_VideoSceneMultiChannel* m_channels = nullptr;
    uint32_t m_framesDropped = 0;
    std::vector<std::vector<ZRN_VideoComponent*>> m_chains;
    // Output thread only.
    uint32_t m_lastErrorReport = 0;
};
