#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include "core/CollectionSafeWaitable.h"
#include "core/CriticalSection.h"
#include "core/Status.h"
#include "video/VideoComponentFormat.h"

class ZRN_ThreadVideoComponent;
class ZRN_VideoFrame;
class ZRN_VideoFrameAllocator;
class ZRN_VideoSceneSink;
class ZRN_VideoStateCallback;

// A stage of a video pipeline: it knows its inputs and outputs, holds the formats of what it
// receives and produces, allocates frames from its pool, queues the frames other components send
// it, runs its own "Video Component" thread and moves through the states below on commands.
class ZRN_VideoComponent {
public:
    enum ZRN_eState : int32_t {
        ZRN_STATE_STOPPING = 0,
        ZRN_STATE_STOPPED = 1,
        ZRN_STATE_STARTING = 2,
        ZRN_STATE_RUNNING = 3,
        ZRN_STATE_PREPARING = 4,
        ZRN_STATE_PAUSED = 5,
    };
    enum ZRN_eCommand : int32_t {
        ZRN_COMMAND_STOP = 0,
        ZRN_COMMAND_PAUSE = 1,
        ZRN_COMMAND_RUN = 2,
    };
    // One queued frame and the component that sent it.
    struct FramePair {
        ZRN_VideoComponent* sender;
        ZRN_VideoFrame* frame;
    };

    explicit ZRN_VideoComponent(uintptr_t identity);
    // Drains the queue. The owner stops the component first, so that no thread is left.
    virtual ~ZRN_VideoComponent();
    ZRN_VideoComponent(const ZRN_VideoComponent&) = delete;
    ZRN_VideoComponent& operator=(const ZRN_VideoComponent&) = delete;

    // Drains the queue and forgets the connections.
    virtual ZRN_Status Reset();
    // RequestState, then CompleteState; the result of RequestState.
    virtual ZRN_Status SetState(int32_t command);
    // A memory pool.
    virtual ZRN_Status CreateAllocator(ZRN_VideoFrameAllocator*& allocator);
    // Keeps the pool and passes it, with this component's input format, down every output.
    virtual ZRN_Status SetAllocator(ZRN_VideoFrameAllocator* allocator);
    // Gives every output other than the sender this component's output format.
    virtual ZRN_Status PropagateFormat(ZRN_VideoComponent* sender);
    virtual ZRN_Status SetInputFormat(ZRN_VideoComponent* sender, const ZRN_VideoComponentFormat& format);
    // Chooses the first pixel type the pool takes: YUV420P, NV12, ARGB 8888, ABGR 8888, BGR 888,
    // RGB 565; ZRN_STATUS_VIDEO_INVALID_FORMAT when none.
    virtual ZRN_Status NegotiateFormat();
    virtual ZRN_Status ConnectInput(ZRN_VideoComponent* component);
    virtual ZRN_Status ConnectOutput(ZRN_VideoComponent* component);
    virtual bool HasNoInputs();
    // On the component's thread before the first Process: signals that the thread started.
    virtual ZRN_Status OnThreadStarted();
    // One step of the component's work on its thread.
    virtual ZRN_Status Process();
    virtual ZRN_Status FlushQueue();
    // Hides the status element on the old scene and forgets it.
    virtual ZRN_Status SetScene(ZRN_VideoSceneSink* scene);
    virtual ZRN_Status OnStateChange(int32_t newState);
    virtual ZRN_Status RequestState(int32_t command);
    virtual ZRN_Status CompleteState(int32_t command);
    virtual ZRN_Status OnLowPowerChanged();
    // Connect from either end: the link is recorded on both ends once (ZRN_STATUS_INVALID_CALL for
    // a duplicate).
    virtual ZRN_Status ConnectInputEx(ZRN_VideoComponent* component, bool notify);
    virtual ZRN_Status ConnectOutputEx(ZRN_VideoComponent* component, bool notify);
    // Queues a frame that a sender keeps owning: the queue takes its own reference.
    virtual ZRN_Status ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame);

    ZRN_Status ChangeState(int32_t newState);
    ZRN_Status StartThread();
    ZRN_Status StopThread();
    void RequestThreadStop();
    void WaitForThreadStarted();
    void SetCallback(ZRN_VideoStateCallback* callback);
    // The last failure, read without the component's lock: a component may hold its lock while it
    // pauses (a source between two connection attempts).
    void SetLastError(ZRN_Status status);
    ZRN_Status GetLastError();
    void SetLowPower(bool lowPower);
    bool GetLowPower();
    ZRN_Status NotifyVideoState(int32_t value);
    ZRN_Status NotifyData(int32_t value);
    ZRN_Status NotifyError(int32_t value);
    // A frame of the output format from the pool; 0 and no frame while that format describes
    // nothing yet.
    ZRN_Status AllocateFrame(uint32_t timeoutMs, ZRN_VideoFrame*& frame);
    ZRN_Status SendFrameToOutputs(ZRN_VideoFrame* frame);
    // Shows a status text on the scene (error texts in red), for the time given (0: until
    // replaced).
    ZRN_Status SetStatusText(const std::wstring& text, bool error, uint32_t milliseconds);
    void DrainQueue();
    // Follows first inputs up to the component without inputs.
    ZRN_VideoComponent* FindSource();
    // Frames in use in the pools of this component and of those reached by first inputs.
    size_t GetChainInUseCount();
    // An interruptible sleep: true when there is no thread or a stop is requested within the time.
    bool WaitForStop(uint32_t milliseconds);

    int32_t GetState();
    uintptr_t GetIdentity() const { return m_identity; }
    ZRN_VideoSceneSink* GetScene();
    ZRN_VideoFrameAllocator* GetAllocator();
    size_t GetQueueCount() { return m_queue.GetCount(); }
    size_t GetInputCount();
    size_t GetOutputCount();
    ZRN_VideoComponent* GetInput(size_t index);
    ZRN_VideoComponent* GetOutput(size_t index);
    // Copies of the formats, taken under the lock.
    ZRN_VideoComponentFormat GetInputFormat();
    ZRN_VideoComponentFormat GetOutputFormat();
    bool HasThread();

protected:
    // The common first step of OnStateChange for components with a thread: 0 asks the thread to
    // stop, 1 also joins it, 4 starts it, 5 waits until it has started.
    ZRN_Status ApplyThreadProtocol(int32_t newState);
    // For destructors of components with a thread: a component deleted while its thread still runs
    // first stops and joins it, so that the thread never runs on a half-destroyed component.
    void StopThreadNow();
    // Ends a wait on the queue at once: queues an entry without a frame, which Process skips.
    void WakeQueue();
    // Sets the state directly, without OnStateChange (a source that moves itself).
    void SetStateDirect(int32_t state);

    std::deque<ZRN_VideoComponent*> m_inputs;
    std::deque<ZRN_VideoComponent*> m_outputs;
    const uintptr_t m_identity;
    ZRN_VideoSceneSink* m_scene = nullptr;
    ZRN_ThreadVideoComponent* m_thread = nullptr;
    int32_t m_state = ZRN_STATE_STOPPED;
    ZRN_CollectionSafeWaitable<FramePair*> m_queue;
    ZRN_VideoComponentFormat m_inputFormat;
    ZRN_VideoComponentFormat m_outputFormat;
    ZRN_VideoFrameAllocator* m_allocator = nullptr;
    std::atomic<ZRN_VideoStateCallback*> m_callback{nullptr};
    ZRN_CriticalSection m_lock;
    std::atomic<ZRN_Status> m_lastError{ZRN_STATUS_OK};
    bool m_lowPower = false;
    // Whether this component showed a status text on its scene since it last forgot it. The
    // element itself stays with the scene, which may delete it.
    bool m_hasStatusElement = false;
};
