#pragma once
#include <cstdint>
#include <memory>
#include "core/Task.h"

class ZRN_VideoPipeline;
class ZRN_VideoSceneMultiChannel;

// A state command of "Play All" or "Stop All" on the Worker: runs the command on the pipeline, then
// tells the UI thread that it completed (message 0x8001 with the pipeline's identity and the
// command), also when the command failed. The task keeps the pipeline and its scene alive; when the
// document has let them go meanwhile, the task stops the pipeline before they go.
class ZRN_PipelineStateTask : public ZRN_Task {
public:
    static constexpr uint32_t MESSAGE_STATE_COMPLETE = 0x8001;

    ZRN_PipelineStateTask(std::shared_ptr<ZRN_VideoSceneMultiChannel> scene,
                          std::shared_ptr<ZRN_VideoPipeline> pipeline, int32_t command);
    ~ZRN_PipelineStateTask() override;
    ZRN_Status Run() override;

private:
    std::shared_ptr<ZRN_VideoSceneMultiChannel> m_scene;
    std::shared_ptr<ZRN_VideoPipeline> m_pipeline;
    int32_t m_command;
};
