/*
 * Implements the common behaviour of a pipeline stage. Components are linked at both ends, a pool
 * and formats are handed down the outputs, and frames travel by SendFrameToOutputs into each
 * receiver's queue, which holds its own reference. A command moves the state in two steps,
 * RequestState and CompleteState, each going through OnStateChange, where a component with a
 * thread applies the thread protocol. The lock guards the formats, the state, the scene and the
 * pool pointer; calls into other components are made after copying what they need and releasing
 * it.
 */
#include "video/VideoComponent.h"
#include <algorithm>
#include <new>
#include "core/Color.h"
#include "core/LogSite.h"
#include "video/PixelFormat.h"
#include "video/ThreadVideoComponent.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocator.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoSceneSink.h"
#include "video/VideoStateCallback.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kThreadStopWaitMs = 30000;
}

ZRN_VideoComponent::ZRN_VideoComponent(uintptr_t identity) : m_identity(identity) {}

ZRN_VideoComponent::~ZRN_VideoComponent() {
    DrainQueue();
    m_inputs.clear();
    m_outputs.clear();
    // A component deleted without being stopped must not leave its thread running on it.
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->WaitForExit(ZRN_INFINITE);
        delete m_thread;
        m_thread = nullptr;
    }
}

// Clears this end only: a connected component keeps this one in its own lists until it is reset as
// well. The formats, the pool and the scene stay.
ZRN_Status ZRN_VideoComponent::Reset() {
    DrainQueue();
    ZRN_Lock lock(m_lock);
    m_inputs.clear();
    m_outputs.clear();
    return ZRN_STATUS_OK;
}

// RUN on a stopped component passes through STARTING (2) to RUNNING (3). The second step is taken
// even when the first one fails.
ZRN_Status ZRN_VideoComponent::SetState(int32_t command) {
    ZRN_Status st = RequestState(command);
    CompleteState(command);
    return st;
}

ZRN_Status ZRN_VideoComponent::CreateAllocator(ZRN_VideoFrameAllocator*& allocator) {
    allocator = new (std::nothrow) ZRN_VideoFrameAllocatorMemory();
    if (!allocator) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::SetAllocator(ZRN_VideoFrameAllocator* allocator) {
    ZRN_VideoComponentFormat input;
    std::deque<ZRN_VideoComponent*> outputs;
    {
        ZRN_Lock lock(m_lock);
        // The pointer is kept without ownership: nothing in this class deletes the pool, so it
        // must outlive its use here.
        m_allocator = allocator;
        input = m_inputFormat;
        outputs = m_outputs;
    }
    for (ZRN_VideoComponent* output : outputs) {
        if (output == this) continue;
        // A plain copy of the format: the output's own reaction to a new format (a decoder opening
        // its codec) waits for PropagateFormat.
        ZRN_Status st = output->ZRN_VideoComponent::SetInputFormat(this, input);
        // The format has to be in place before this call, because the output passes on its own
        // input format in turn. That is how one format reaches the whole chain.
        if (st == ZRN_STATUS_OK) st = output->SetAllocator(allocator);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Unlike SetAllocator, this makes the virtual call, so each output can react to the format. The
// first failure ends the walk, and outputs already served keep the new format.
ZRN_Status ZRN_VideoComponent::PropagateFormat(ZRN_VideoComponent* sender) {
    ZRN_VideoComponentFormat output;
    std::deque<ZRN_VideoComponent*> outputs;
    {
        ZRN_Lock lock(m_lock);
        output = m_outputFormat;
        outputs = m_outputs;
    }
    for (ZRN_VideoComponent* component : outputs) {
        if (component == sender) continue;
        ZRN_Status st = component->SetInputFormat(this, output);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::SetInputFormat(ZRN_VideoComponent*, const ZRN_VideoComponentFormat& format) {
    ZRN_Lock lock(m_lock);
    // The caller may pass this component's own format by reference; it then needs no copy.
    if (&format != &m_inputFormat) m_inputFormat = format;
    return ZRN_STATUS_OK;
}

// Needs a pool, so SetAllocator comes first. Only the pixel type of the output format changes, the
// size stays: when the pool refuses YUV420P but takes NV12, the output becomes NV12 and the rest
// is not tried.
ZRN_Status ZRN_VideoComponent::NegotiateFormat() {
    static const int32_t kOrder[] = {ZRN_PF_YUV420P, ZRN_PF_NV12,     ZRN_PF_ARGB_8888,
                                     ZRN_PF_ABGR_8888, ZRN_PF_BGR_888, ZRN_PF_RGB_565};
    ZRN_VideoFrameAllocator* allocator = GetAllocator();
    if (!allocator) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (int32_t pixelType : kOrder) {
        ZRN_VideoFormatInfo test;
        test.m_pixelType = pixelType;
        if (allocator->TestFormat(test) != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_DEV, L"VideoSource - Device rejected format '%S'", ZRN_GetPixelFormatLogName(pixelType));
            continue;
        }
        ZRN_LOG(ZRN_LOG_DEV, L"VideoSource - Allocator format is '%S'", ZRN_GetPixelFormatLogName(pixelType));
        ZRN_Lock lock(m_lock);
        m_outputFormat.m_info.m_pixelType = pixelType;
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
}

ZRN_Status ZRN_VideoComponent::ConnectInput(ZRN_VideoComponent* component) { return ConnectInputEx(component, true); }

ZRN_Status ZRN_VideoComponent::ConnectOutput(ZRN_VideoComponent* component) { return ConnectOutputEx(component, true); }

bool ZRN_VideoComponent::HasNoInputs() {
    // Read without the lock, like the walks below: a source may hold its lock through a pause.
    return m_inputs.empty();
}

// An override that succeeds must still signal the start, since the thread's Run does so by itself
// only when this call fails; WaitForThreadStarted has no time limit.
ZRN_Status ZRN_VideoComponent::OnThreadStarted() {
    if (m_thread) m_thread->SignalStarted();
    return ZRN_STATUS_OK;
}

// The thread calls this in a loop without a pause of its own, so a component with a thread
// overrides it and does its waiting there.
ZRN_Status ZRN_VideoComponent::Process() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoComponent::FlushQueue() {
    while (m_queue.GetCount() != 0) {
        FramePair* pair = nullptr;
        // With no wait, a pop that finds the queue emptied by another thread just ends the flush.
        if (m_queue.WaitPop(0, pair) != ZRN_STATUS_OK || !pair) break;
        if (pair->frame) pair->frame->Release();
        delete pair;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::SetScene(ZRN_VideoSceneSink* scene) {
    ZRN_Lock lock(m_lock);
    // The text must be hidden while m_scene still points to the scene that shows it.
    if (m_scene && m_hasStatusElement) m_scene->HideStatusText(this);
    m_scene = scene;
    m_hasStatusElement = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::OnStateChange(int32_t) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoComponent::RequestState(int32_t command) {
    // Stays -1 when the component is already in the wanted state or on its way there, and for an
    // unknown command; the request then succeeds without calling OnStateChange.
    int32_t target = -1;
    {
        ZRN_Lock lock(m_lock);
        switch (command) {
        case ZRN_COMMAND_STOP:
            if (m_state != ZRN_STATE_STOPPED && m_state != ZRN_STATE_STOPPING) target = ZRN_STATE_STOPPING;
            break;
        case ZRN_COMMAND_PAUSE:
            if (m_state != ZRN_STATE_PAUSED && m_state != ZRN_STATE_PREPARING) target = ZRN_STATE_PREPARING;
            break;
        case ZRN_COMMAND_RUN:
            if (m_state != ZRN_STATE_RUNNING && m_state != ZRN_STATE_STARTING) target = ZRN_STATE_STARTING;
            break;
        default:
            break;
        }
    }
    if (target < 0) return ZRN_STATUS_OK;
    // Called after the lock is released, because OnStateChange may start or wait for a thread that
    // takes the same lock.
    ZRN_Status st = ChangeState(target);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Makes no check of the current state, so OnStateChange also runs when the component is already
// there. Anything other than PAUSE or RUN ends in STOPPED.
ZRN_Status ZRN_VideoComponent::CompleteState(int32_t command) {
    int32_t target = ZRN_STATE_STOPPED;
    if (command == ZRN_COMMAND_PAUSE) target = ZRN_STATE_PAUSED;
    else if (command == ZRN_COMMAND_RUN) target = ZRN_STATE_RUNNING;
    ZRN_Status st = ChangeState(target);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::OnLowPowerChanged() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_VideoComponent::ConnectInputEx(ZRN_VideoComponent* component, bool notify) {
    if (!component) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    {
        ZRN_Lock lock(m_lock);
        if (std::find(m_inputs.begin(), m_inputs.end(), component) != m_inputs.end())
            return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // The other end records the link first, with notify false so that it does not call back. If it
    // refuses, nothing is added here. The lock is free during the call, so the two components'
    // locks are never held together.
    if (notify) {
        ZRN_Status st = component->ConnectOutputEx(this, false);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    ZRN_Lock lock(m_lock);
    m_inputs.push_back(component);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::ConnectOutputEx(ZRN_VideoComponent* component, bool notify) {
    if (!component) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    {
        ZRN_Lock lock(m_lock);
        if (std::find(m_outputs.begin(), m_outputs.end(), component) != m_outputs.end())
            return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // Mirror of ConnectInputEx: the other end goes first, and its refusal leaves this list
    // unchanged.
    if (notify) {
        ZRN_Status st = component->ConnectInputEx(this, false);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    ZRN_Lock lock(m_lock);
    m_outputs.push_back(component);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame) {
    if (!frame) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    FramePair* pair = new (std::nothrow) FramePair{sender, frame};
    if (!pair) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The reference is taken before the push, because the component's thread may pop and release
    // the frame as soon as it is queued.
    frame->AddRef();
    m_queue.Push(pair);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::ChangeState(int32_t newState) {
    // During this call m_state still holds the old state, and a failure leaves it so. StartThread
    // relies on that: pausing a running component finds RUNNING and keeps its thread.
    ZRN_Status st = OnStateChange(newState);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Lock lock(m_lock);
    m_state = newState;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::ApplyThreadProtocol(int32_t newState) {
    switch (newState) {
    case ZRN_STATE_STOPPING:
        // Only asks, without waiting; the wait belongs to STOPPED.
        RequestThreadStop();
        break;
    case ZRN_STATE_STOPPED:
        // Asked again, since STOPPED can be reached without STOPPING and the join below has no
        // time limit.
        RequestThreadStop();
        StopThread();
        break;
    case ZRN_STATE_PREPARING: {
        ZRN_Status st = StartThread();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        break;
    }
    case ZRN_STATE_PAUSED:
        WaitForThreadStarted();
        break;
    default:
        break;
    }
    return ZRN_STATUS_OK;
}

void ZRN_VideoComponent::StopThreadNow() {
    if (!m_thread) return;
    // The request comes before the wake-up: a thread woken first could see no request and go back
    // to waiting on the queue.
    RequestThreadStop();
    WakeQueue();
    StopThread();
}

void ZRN_VideoComponent::WakeQueue() {
    FramePair* pair = new (std::nothrow) FramePair{nullptr, nullptr};
    if (pair) m_queue.Push(pair);
}

// Unlike ChangeState, this can't fail and leaves the thread alone, so the caller must see to it
// that the thread fits the new state.
void ZRN_VideoComponent::SetStateDirect(int32_t state) {
    ZRN_Lock lock(m_lock);
    m_state = state;
}

ZRN_Status ZRN_VideoComponent::StartThread() {
    if (m_thread) {
        // A running component keeps its thread; in other states a left-over thread is replaced by
        // a new one.
        if (GetState() == ZRN_STATE_RUNNING) return ZRN_STATUS_OK;
        m_thread->RequestStop();
        m_thread->WaitForExit(kThreadStopWaitMs);
        delete m_thread;
        m_thread = nullptr;
    }
    ZRN_ThreadVideoComponent* thread = new (std::nothrow) ZRN_ThreadVideoComponent(this);
    if (!thread) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Set before Start, because the new thread reads m_thread in OnThreadStarted; if it found null
    // there, the start would not be signalled.
    m_thread = thread;
    ZRN_Status st = thread->Start();
    if (st != ZRN_STATUS_OK) {
        m_thread = nullptr;
        delete thread;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Only joins, so a stop must have been requested before. It must not be called on the component's
// own thread, which would wait for itself.
ZRN_Status ZRN_VideoComponent::StopThread() {
    if (!m_thread) return ZRN_STATUS_OK;
    m_thread->WaitForExit(ZRN_INFINITE);
    delete m_thread;
    m_thread = nullptr;
    return ZRN_STATUS_OK;
}

void ZRN_VideoComponent::RequestThreadStop() {
    if (m_thread) m_thread->RequestStop();
}

void ZRN_VideoComponent::WaitForThreadStarted() {
    if (m_thread) m_thread->WaitForStarted(ZRN_INFINITE);
}

// Does not wait for a notification in progress, so the old callback must stay alive until such a
// call has returned.
void ZRN_VideoComponent::SetCallback(ZRN_VideoStateCallback* callback) { m_callback.store(callback); }

void ZRN_VideoComponent::SetLastError(ZRN_Status status) { m_lastError.store(status); }

ZRN_Status ZRN_VideoComponent::GetLastError() { return m_lastError.load(); }

void ZRN_VideoComponent::SetLowPower(bool lowPower) {
    {
        ZRN_Lock lock(m_lock);
        m_lowPower = lowPower;
    }
    // Called without the lock, so that an override's reaction does not hold up other users of the
    // component.
    OnLowPowerChanged();
}

bool ZRN_VideoComponent::GetLowPower() {
    ZRN_Lock lock(m_lock);
    return m_lowPower;
}

ZRN_Status ZRN_VideoComponent::NotifyVideoState(int32_t value) {
    // Loaded once, so the test and the call use the same pointer even if SetCallback changes it in
    // between. Without a callback the notification is dropped and still succeeds.
    if (ZRN_VideoStateCallback* callback = m_callback.load()) callback->OnVideoState(m_identity, this, value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::NotifyData(int32_t value) {
    if (ZRN_VideoStateCallback* callback = m_callback.load()) callback->OnData(m_identity, this, value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::NotifyError(int32_t value) {
    if (ZRN_VideoStateCallback* callback = m_callback.load()) callback->OnError(m_identity, this, value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::AllocateFrame(uint32_t timeoutMs, ZRN_VideoFrame*& frame) {
    frame = nullptr;
    ZRN_VideoFrameAllocator* allocator;
    ZRN_VideoFormatInfo format;
    {
        // The pool and the format are copied together, and the lock is released before Allocate,
        // which may wait up to the timeout.
        ZRN_Lock lock(m_lock);
        allocator = m_allocator;
        format = m_outputFormat.m_info;
    }
    if (!allocator) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Success without a frame: callers have to check the frame as well as the status.
    if (!format.IsDescribed()) return ZRN_STATUS_OK;
    ZRN_Status st = allocator->Allocate(timeoutMs, format, false, frame);
    if (st != ZRN_STATUS_OK) {
        if (frame) frame->Release();
        frame = nullptr;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::SendFrameToOutputs(ZRN_VideoFrame* frame) {
    std::deque<ZRN_VideoComponent*> outputs;
    {
        ZRN_Lock lock(m_lock);
        outputs = m_outputs;
    }
    // Results are ignored, so one output's failure does not keep the frame from the others. The
    // caller keeps its own reference and still has to release it.
    for (ZRN_VideoComponent* output : outputs) output->ReceiveFrame(this, frame);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoComponent::SetStatusText(const std::wstring& text, bool error, uint32_t milliseconds) {
    ZRN_Lock lock(m_lock);
    if (!m_scene) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    const ZRN_Color color = error ? ZRN_Color(ZRN_Color::ZRN_COLOR_RED, 192) : ZRN_Color(ZRN_Color::ZRN_COLOR_WHITE, 192);
    // The last argument is true for the first text since the scene was set and false for later
    // ones. The lock is held throughout, so SetScene can't swap the scene in the middle.
    ZRN_Status st = m_scene->ShowStatusText(this, text, color, milliseconds, !m_hasStatusElement);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_hasStatusElement = true;
    return ZRN_STATUS_OK;
}

void ZRN_VideoComponent::DrainQueue() {
    while (m_queue.GetCount() != 0) {
        FramePair* pair = nullptr;
        // Unlike FlushQueue, a failed pop is tried again until the count is 0. Entries from
        // WakeQueue have no frame but are deleted all the same.
        if (m_queue.WaitPop(1000, pair) != ZRN_STATUS_OK || !pair) continue;
        if (pair->frame) pair->frame->Release();
        delete pair;
    }
}

// Connections change only on the owner's thread while the components are stopped, so the walks
// below read them without the components' locks: a component thread may hold its own lock and
// call here while another component's thread holds that one's.
ZRN_VideoComponent* ZRN_VideoComponent::FindSource() {
    ZRN_VideoComponent* component = this;
    // A chain of first inputs ends at a source; a loop (a misconnection) ends where it closes.
    for (int guard = 0; guard < 64; ++guard) {
        ZRN_VideoComponent* input = component->m_inputs.empty() ? nullptr : component->m_inputs.front();
        // This catches a loop that leads back to the start. One that closes further up, such as A
        // to B to C to B, is ended by the limit of 64 steps.
        if (!input || input == this) break;
        component = input;
    }
    return component;
}

size_t ZRN_VideoComponent::GetChainInUseCount() {
    size_t count = 0;
    ZRN_VideoComponent* component = this;
    for (int guard = 0; component && guard < 64; ++guard) {
        // Each component adds the count of its own pool, so a pool with 2 frames in use shared by
        // three components gives 6. Zero still means that no frame is in use.
        if (ZRN_VideoFrameAllocator* allocator = component->GetAllocator()) count += allocator->GetInUseCount();
        ZRN_VideoComponent* input = component->m_inputs.empty() ? nullptr : component->m_inputs.front();
        if (input == this) break;
        component = input;
    }
    return count;
}

// Work loops can pause here and leave on true; false means the time passed with no stop requested.
bool ZRN_VideoComponent::WaitForStop(uint32_t milliseconds) {
    if (!m_thread) return true;
    return m_thread->WaitForStop(milliseconds) == ZRN_STATUS_OK;
}

int32_t ZRN_VideoComponent::GetState() {
    ZRN_Lock lock(m_lock);
    return m_state;
}

ZRN_VideoSceneSink* ZRN_VideoComponent::GetScene() {
    ZRN_Lock lock(m_lock);
    return m_scene;
}

ZRN_VideoFrameAllocator* ZRN_VideoComponent::GetAllocator() {
    ZRN_Lock lock(m_lock);
    return m_allocator;
}

size_t ZRN_VideoComponent::GetInputCount() {
    ZRN_Lock lock(m_lock);
    return m_inputs.size();
}

size_t ZRN_VideoComponent::GetOutputCount() {
    ZRN_Lock lock(m_lock);
    return m_outputs.size();
}

ZRN_VideoComponent* ZRN_VideoComponent::GetInput(size_t index) {
    ZRN_Lock lock(m_lock);
    // An index past the end gives null, so a caller can walk the inputs even if the count has
    // changed since it was read.
    return index < m_inputs.size() ? m_inputs[index] : nullptr;
}

ZRN_VideoComponent* ZRN_VideoComponent::GetOutput(size_t index) {
    ZRN_Lock lock(m_lock);
    return index < m_outputs.size() ? m_outputs[index] : nullptr;
}

ZRN_VideoComponentFormat ZRN_VideoComponent::GetInputFormat() {
    ZRN_Lock lock(m_lock);
    return m_inputFormat;
}

ZRN_VideoComponentFormat ZRN_VideoComponent::GetOutputFormat() {
    ZRN_Lock lock(m_lock);
    return m_outputFormat;
}

// Tells whether a thread object exists; the thread itself may already have left its loop, as the
// object stays until it is joined.
bool ZRN_VideoComponent::HasThread() { return m_thread != nullptr; }
