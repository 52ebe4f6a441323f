/*
 * Forwards the value of a component's report to the pipeline's matching Notify method; the
 * identity and the component are dropped here.
 */
#include "video/PipelineCallback.h"
#include "video/VideoPipeline.h"

void ZRN_PipelineCallback::OnVideoState(uintptr_t, ZRN_VideoComponent*, int32_t value) {
    m_pipeline->NotifyVideoState(value);
}

void ZRN_PipelineCallback::OnData(uintptr_t, ZRN_VideoComponent*, int32_t value) { m_pipeline->NotifyData(value); }

void ZRN_PipelineCallback::OnError(uintptr_t, ZRN_VideoComponent*, int32_t value) { m_pipeline->NotifyError(value); }
