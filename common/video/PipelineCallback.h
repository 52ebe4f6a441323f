#pragma once
#include "video/VideoStateCallback.h"

class ZRN_VideoPipeline;

// Passes every report of a pipeline's components on to the pipeline's own callback, as a report
// of the pipeline.
class ZRN_PipelineCallback : public ZRN_VideoStateCallback {
public:
    explicit ZRN_PipelineCallback(ZRN_VideoPipeline* pipeline) : m_pipeline(pipeline) {}
    void OnVideoState(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) override;
    void OnData(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) override;
    void OnError(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) override;

private:
    ZRN_VideoPipeline* m_pipeline;
};
