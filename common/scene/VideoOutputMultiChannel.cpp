#include "scene/VideoOutputMultiChannel.h"
#include <time.h>
#include <deque>
#include <vector>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/VideoFrame.h"

ZRN_SOURCE_FILE();

ZRN_VideoOutputMultiChannel::ZRN_VideoOutputMultiChannel(uintptr_t identity) : ZRN_VideoComponent(identity) {
    // The waits run on the monotonic clock; its resolution is what a wait can meet.
    struct timespec resolution {};
    clock_getres(CLOCK_MONOTONIC, &resolution);
    ZRN_LOG(ZRN_LOG_INFO, L"VideoOutputMC - Clock resolution: %ld ns;  Frequency: %lld",
            static_cast<long>(resolution.tv_sec * 1000000000L + resolution.tv_nsec), 1000000LL);
}

ZRN_VideoOutputMultiChannel::~ZRN_VideoOutputMultiChannel() {
    StopThreadNow();
    DrainQueue();
}

ZRN_VideoSceneMultiChannel* ZRN_VideoOutputMultiChannel::GetChannels() {
    ZRN_Lock lock(m_lock);
    return m_channels;
}

ZRN_Status ZRN_VideoOutputMultiChannel::SetScene(ZRN_VideoSceneSink* scene) {
    ZRN_Status st = ZRN_VideoComponent::SetScene(scene);
    ZRN_Lock lock(m_lock);
    m_channels = dynamic_cast<ZRN_VideoSceneMultiChannel*>(scene);
    return st;
}

ZRN_Status ZRN_VideoOutputMultiChannel::SetAllocator(ZRN_VideoFrameAllocator* allocator) {
    ZRN_VideoSceneSink* scene = GetScene();
    if (!scene) return ZRN_STATUS_OK;
    ZRN_VideoFormatInfo none;
    none.m_pixelType = -1;
    ZRN_Status st = scene->SetDisplayFormat(ZRN_Size(0, 0), none, allocator);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutputMultiChannel::OnThreadStarted() {
    ZRN_VideoComponent::OnThreadStarted();
    // The owner records the preparing state only once starting this thread has returned.
    while (!WaitForStop(0)) {
        const int32_t state = GetState();
        if (state == ZRN_STATE_PREPARING) {
            SetStateDirect(ZRN_STATE_PAUSED);
            break;
        }
        if (state != ZRN_STATE_STOPPED) break;
        WaitForStop(1);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutputMultiChannel::ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame) {
    if (!frame) return ZRN_STATUS_OK;
    size_t inputs;
    {
        ZRN_Lock lock(m_lock);
        inputs = m_inputs.size();
    }
    // Only the sender's own thread adds its frames, so the count cannot grow before the push.
    size_t queued = 0, ofSender = 0;
    m_queue.ForEach([&](FramePair*& pair) {
        ++queued;
        if (pair && pair->frame && pair->sender == sender) ++ofSender;
    });
    if (queued >= inputs || ofSender >= MAX_QUEUED_PER_INPUT) {
        ZRN_Lock lock(m_lock);
        ++m_framesDropped;
        return ZRN_STATUS_OK;
    }
    // The picture is readied for its cell here, on its input's thread, so that the inputs do
    // that work side by side and the painting thread only copies it.
    if (ZRN_VideoSceneMultiChannel* scene = GetChannels()) scene->PrepareFrame(sender, frame);
    return ZRN_VideoComponent::ReceiveFrame(sender, frame);
}

void ZRN_VideoOutputMultiChannel::FindChains() {
    std::vector<std::vector<ZRN_VideoComponent*>> chains;
    std::deque<ZRN_VideoComponent*> inputs;
    {
        ZRN_Lock lock(m_lock);
        inputs = m_inputs;
    }
    for (ZRN_VideoComponent* input : inputs) {
        // The channel, then the components in front of it (a decoder's source).
        std::vector<ZRN_VideoComponent*> chain;
        for (ZRN_VideoComponent* c = input; c && chain.size() < MAX_CHAIN_LENGTH;
             c = c->GetInputCount() > 0 ? c->GetInput(0) : nullptr)
            chain.push_back(c);
        chains.push_back(std::move(chain));
    }
    ZRN_Lock lock(m_lock);
    m_chains = std::move(chains);
}

void ZRN_VideoOutputMultiChannel::ReportInputErrors(ZRN_VideoSceneMultiChannel* scene) {
    std::vector<std::vector<ZRN_VideoComponent*>> chains;
    {
        ZRN_Lock lock(m_lock);
        chains = m_chains;
    }
    // A channel shows the first failure along its chain: its own, else that of the source feeding
    // it (a camera that does not answer).
    for (const std::vector<ZRN_VideoComponent*>& chain : chains) {
        ZRN_Status status = ZRN_STATUS_OK;
        for (ZRN_VideoComponent* c : chain)
            if ((status = c->GetLastError()) != ZRN_STATUS_OK) break;
        scene->SetChannelError(chain.front(), status);
    }
    m_lastErrorReport = ZRN_Clock::GetTickCount();
}

ZRN_Status ZRN_VideoOutputMultiChannel::Process() {
    FramePair* pair = nullptr;
    ZRN_Status st = m_queue.WaitPop(QUEUE_WAIT_MS, pair);
    ZRN_VideoSceneMultiChannel* scene = GetChannels();
    if (st == ZRN_STATUS_TIME_OUT) {
        if (scene) {
            ReportInputErrors(scene);
            scene->AnimateWaiting();
        }
        return ZRN_STATUS_OK;
    }
    // While other channels keep the queue busy, a channel that fails is still shown as failed.
    if (scene && ZRN_Clock::GetTickCount() - m_lastErrorReport >= QUEUE_WAIT_MS) ReportInputErrors(scene);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!pair) return ZRN_STATUS_OK;
    if (pair->frame) {
        if (scene) scene->OnFrame(pair->sender, pair->frame);
        pair->frame->Release();
    }
    delete pair;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutputMultiChannel::OnStateChange(int32_t newState) {
    // The chains stand while the output runs: they are read before its thread starts.
    if (newState == ZRN_STATE_PREPARING) FindChains();
    if ((newState == ZRN_STATE_STOPPING || newState == ZRN_STATE_STOPPED) && HasThread()) {
        RequestThreadStop();
        WakeQueue();
    }
    ZRN_Status st = ApplyThreadProtocol(newState);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_VideoSceneMultiChannel* scene = GetChannels();
    if (!scene) return ZRN_STATUS_OK;
    switch (newState) {
    case ZRN_STATE_STOPPING:
    case ZRN_STATE_PREPARING:
        scene->SetWaiting(true);
        break;
    case ZRN_STATE_STOPPED:
        scene->SetWaiting(false);
        scene->ClearChannels();
        DrainQueue();
        break;
    default:
        break;
    }
    return ZRN_STATUS_OK;
}

uint32_t ZRN_VideoOutputMultiChannel::GetFramesDropped() {
    ZRN_Lock lock(m_lock);
    return m_framesDropped;
}
