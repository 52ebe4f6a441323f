#include "display/PipelineStateTask.h"
#include <new>
#include "core/LogSite.h"
#include "core/UIThread.h"
#include "display/SendWindowMessageTask.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/VideoPipeline.h"

ZRN_SOURCE_FILE();

ZRN_PipelineStateTask::ZRN_PipelineStateTask(std::shared_ptr<ZRN_VideoSceneMultiChannel> scene,
                                             std::shared_ptr<ZRN_VideoPipeline> pipeline, int32_t command)
    : m_scene(std::move(scene)), m_pipeline(std::move(pipeline)), m_command(command) {}

ZRN_PipelineStateTask::~ZRN_PipelineStateTask() {
    // The document let the pipeline go while this task held it: it goes stopped.
    if (m_pipeline && m_pipeline.use_count() == 1) m_pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
}

ZRN_Status ZRN_PipelineStateTask::Run() {
    if (!m_pipeline) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = m_pipeline->SetState(m_command);
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    // The completion goes to the UI thread whatever the result, so that its flags are cleared.
    auto* message = new (std::nothrow) ZRN_SendWindowMessageTask(
        MESSAGE_STATE_COMPLETE, static_cast<uintptr_t>(m_pipeline->GetIdentity()), m_command);
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_UIThread::GetInstance()->Post(message);
    return st;
}
