/*
 * Drives a set of connected components and their frame pools as if they were one component. A
 * state change made here is passed on to the components in an order that depends on whether they
 * have inputs. Preparing replaces the pools of the last run, gives each component its own new pool
 * and the forwarder as callback, and then starts the components; so they have to be added before
 * the start. The component and pool lists are guarded by m_lock, which has to allow a second entry
 * by the same thread, since SetDevice calls SetState while it holds it.
 */
#include "video/VideoPipeline.h"
#include <new>
#include "core/LogSite.h"
#include "video/PipelineCallback.h"
#include "video/VideoFrameAllocator.h"
#include "video/VideoSceneSink.h"

ZRN_SOURCE_FILE();

ZRN_VideoPipeline::ZRN_VideoPipeline(uintptr_t identity, ZRN_VideoDevice* device, ZRN_VideoSceneSink* scene)
    : ZRN_VideoComponent(identity), m_device(device) {
    // The base version is called by name: the override also walks the components, and there are
    // none yet.
    ZRN_VideoComponent::SetScene(scene);
    m_forwarder = new ZRN_PipelineCallback(this);
}

ZRN_VideoPipeline::~ZRN_VideoPipeline() {
    for (ZRN_VideoComponent* component : m_components) delete component;
    m_components.clear();
    RetireAllocators();
    // The forwarder goes after the components, which were given it as their callback at the last
    // start.
    delete m_forwarder;
}

void ZRN_VideoPipeline::RetireAllocators() {
    // Frames still queued somewhere hold their pool: it goes when the last of them comes back.
    for (ZRN_VideoFrameAllocator* allocator : m_allocators) ZRN_VideoFrameAllocator::Retire(allocator);
    // The list is emptied even when a pool lives on for its last frames, so GetAllocatorCount
    // tells the pools held here and not those waiting to go.
    m_allocators.clear();
}

ZRN_Status ZRN_VideoPipeline::Reset() {
    ZRN_Lock lock(m_lock);
    // All components are stopped and reset before the first is deleted: one that still ran could
    // send a frame to an output that is gone.
    for (ZRN_VideoComponent* component : m_components) {
        component->SetState(ZRN_COMMAND_STOP);
        component->Reset();
    }
    for (ZRN_VideoComponent* component : m_components) delete component;
    m_components.clear();
    RetireAllocators();
    return ZRN_STATUS_OK;
}

// PAUSE on a pipeline that is already paused restarts single components, such as a source that
// counts as stopped after a refused login. The components keep the pools of the last start,
// because OnStateChange of the pipeline does not run on this path.
ZRN_Status ZRN_VideoPipeline::SetState(int32_t command) {
    ZRN_Lock lock(m_lock);
    if (m_state == ZRN_STATE_PAUSED && command == ZRN_COMMAND_PAUSE) {
        // Bring back the components that stopped while the video was on, leaving the others.
        for (ZRN_VideoComponent* c : m_components) {
            const int32_t state = c->GetState();
            // Each of the three passes ends before the next begins, so all the components
            // concerned have left one state before the first enters the next.
            if (state != ZRN_STATE_PREPARING && state != ZRN_STATE_PAUSED) c->ChangeState(ZRN_STATE_STOPPING);
        }
        for (ZRN_VideoComponent* c : m_components)
            if (c->GetState() == ZRN_STATE_STOPPING) c->ChangeState(ZRN_STATE_STOPPED);
        for (ZRN_VideoComponent* c : m_components)
            if (c->GetState() == ZRN_STATE_STOPPED) c->ChangeState(ZRN_STATE_PREPARING);
        return ZRN_STATUS_OK;
    }
    return ZRN_VideoComponent::SetState(command);
}

ZRN_Status ZRN_VideoPipeline::SetAllocator(ZRN_VideoFrameAllocator* allocator) {
    ZRN_Lock lock(m_lock);
    RetireAllocators();
    if (allocator) m_allocators.push_back(allocator);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoPipeline::PropagateFormat(ZRN_VideoComponent*) {
    std::deque<ZRN_VideoComponent*> components;
    {
        ZRN_Lock lock(m_lock);
        components = m_components;
    }
    // The loop runs on a copy of the list, so m_lock is not held here while the components pass
    // their formats on.
    for (ZRN_VideoComponent* component : components) component->PropagateFormat(this);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoPipeline::SetScene(ZRN_VideoSceneSink* scene) {
    ZRN_VideoSceneSink* old;
    {
        ZRN_Lock lock(m_lock);
        for (ZRN_VideoComponent* component : m_components) component->SetScene(scene);
        old = m_scene;
    }
    // The old scene is cleared once the components have the new one, so a text they show from now
    // on goes to the new scene.
    if (old) old->DeleteMarkedElements();
    return ZRN_VideoComponent::SetScene(scene);
}

ZRN_Status ZRN_VideoPipeline::OnStateChange(int32_t newState) {
    ZRN_Lock lock(m_lock);
    switch (newState) {
    case ZRN_STATE_STOPPING:
    case ZRN_STATE_STOPPED:
        // Producers first, then the rest.
        for (ZRN_VideoComponent* c : m_components)
            if (c->HasNoInputs()) c->ChangeState(newState);
        for (ZRN_VideoComponent* c : m_components)
            if (!c->HasNoInputs()) c->ChangeState(newState);
        break;
    case ZRN_STATE_PREPARING: {
        if (m_scene) m_scene->DeleteMarkedElements();
        for (ZRN_VideoComponent* c : m_components) c->SetLastError(ZRN_STATUS_OK);
        // The pools of the previous run go; frames still out return to them first.
        RetireAllocators();
        for (ZRN_VideoComponent* c : m_components) {
            ZRN_VideoFrameAllocator* allocator = nullptr;
            ZRN_Status st = c->CreateAllocator(allocator);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // The pool is listed before the steps that may fail, so a start that breaks off leaves
            // it to be retired by the next start or the destructor.
            m_allocators.push_back(allocator);
            allocator->SetSurfaceMode(m_surfaceMode);
            allocator->SetMaxFrames(POOL_MAX_FRAMES);
            st = c->SetAllocator(allocator);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            c->SetCallback(m_forwarder);
        }
        // Consumers' threads first, then the sources'; an abort request ends the start between two.
        for (int pass = 0; pass < 2; ++pass) {
            for (ZRN_VideoComponent* c : m_components) {
                // Pass 0 skips the components without inputs and pass 1 those with inputs: source,
                // decoder, output start as decoder, output, source.
                if (c->HasNoInputs() != (pass == 1)) continue;
                // The exchange uses the request up, so it ends one start and not the next as well.
                // Components started before it are not stopped here.
                if (m_abort.exchange(false)) return ZRN_FAIL(ZRN_STATUS_ABORT);
                c->ChangeState(ZRN_STATE_PREPARING);
            }
        }
        m_abort.store(false);
        break;
    }
    default:
        break;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoPipeline::OnLowPowerChanged() {
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoComponent* c : m_components) c->SetLowPower(m_lowPower);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoPipeline::SetDevice(ZRN_VideoDevice* device, bool surfaceMode) {
    ZRN_Lock lock(m_lock);
    // Running components allocate from the pools given up below, so the video stops first.
    if (m_state != ZRN_STATE_STOPPED) SetState(ZRN_COMMAND_STOP);
    m_surfaceMode = surfaceMode;
    m_device = device;
    RetireAllocators();
    // No pool is made here; the next start makes them with the new surface mode.
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoPipeline::AddComponent(ZRN_VideoComponent* component) {
    if (!component) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    component->SetScene(m_scene);
    m_components.push_back(component);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoPipeline::Connect(ZRN_VideoComponent* from, ZRN_VideoComponent* to) {
    if (!from || !to) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Status st = from->ConnectOutput(to);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

size_t ZRN_VideoPipeline::GetComponentCount() {
    ZRN_Lock lock(m_lock);
    return m_components.size();
}

ZRN_VideoComponent* ZRN_VideoPipeline::GetComponent(size_t index) {
    ZRN_Lock lock(m_lock);
    // The component stays the pipeline's own and is gone after Reset.
    return index < m_components.size() ? m_components[index] : nullptr;
}

size_t ZRN_VideoPipeline::GetAllocatorCount() {
    ZRN_Lock lock(m_lock);
    return m_allocators.size();
}
