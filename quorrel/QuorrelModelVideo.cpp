// The model's video pipelines and the editing scene of each camera.
#include <new>
#include "QuorrelModel.h"
#include "VideoSceneEdit.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "app/ModelEventTask.h"
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "core/Size.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "video/VideoDecoder.h"
#include "video/VideoOutput.h"
#include "video/VideoPipeline.h"

// Builds, runs and takes down the pipelines that carry a camera's video from source through
// decoder to output, and the editing scene of each camera. Pipelines live in m_pipelines and carry
// the camera's pointer value as their identity, while the scene hangs on the camera's record. The
// calls that take a camera and read or set its video state go from record to scene to pipeline, so
// they reach only a pipeline that holds that camera's scene. Stopping comes before anything a
// pipeline uses is taken away.
ZRN_SOURCE_FILE();

namespace {

// Any missing link, from the camera down to the video properties, gives null instead of a failure.
ZRN_DevicePropertiesVideoOverlay* OverlayOf(ZRN_Camera* camera) {
    auto* properties = camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
    ZRN_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    return video ? video->GetOverlay() : nullptr;
}

}  // namespace

ZRN_VideoPipeline* ZRN_QuorrelModel::FindPipelineOfScene(ZRN_VideoScene* scene) {
    // Without this test a null scene would match the first pipeline that has no scene, such as one
    // whose scene DestroyCameraScene has taken away.
    if (!scene) return nullptr;
    for (ZRN_VideoPipeline* pipeline : m_pipelines)
        if (pipeline->GetScene() == scene) return pipeline;
    return nullptr;
}

// Stops the camera's pipelines and cuts their tie to it, but neither deletes them nor takes them
// out of m_pipelines; that is left to DestroyVideoPipeline. The camera pointer is only compared as
// a number here.
void ZRN_QuorrelModel::ReleaseCameraPipelines(ZRN_Camera* camera) {
    const auto identity = reinterpret_cast<uintptr_t>(camera);
    for (ZRN_VideoPipeline* pipeline : m_pipelines) {
        if (pipeline->GetIdentity() != identity) continue;
        if (pipeline->GetState() != ZRN_VideoComponent::ZRN_STATE_STOPPED)
            pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        for (size_t i = 0; i < pipeline->GetComponentCount(); ++i) {
            if (auto* output = dynamic_cast<ZRN_VideoOutput*>(pipeline->GetComponent(i))) {
                // The current size is stored as a plain value first, then the size function is
                // removed. That function holds the raw camera pointer and must not be called once
                // the camera is gone, yet the output still has a size to work with.
                output->SetNativeDisplaySize(output->GetNativeDisplaySize());
                output->SetNativeDisplaySizeSource(nullptr);
            }
        }
    }
}

ZRN_Status ZRN_QuorrelModel::CreateVideoPipeline(ZRN_Camera* camera, ZRN_VideoDevice* device, ZRN_VideoScene* scene,
                                                 ZRN_VideoPipeline*& pipeline) {
    pipeline = nullptr;
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_VideoComponent* source = nullptr;
    ZRN_Status st = camera->CreateVideoSource(source);
    // An OK status with no source is a failure too, reported as video not available. Deleting a
    // null source does nothing.
    if (st != ZRN_STATUS_OK || !source) {
        delete source;
        return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_VIDEO_NOT_AVAILABLE);
    }
    const auto identity = reinterpret_cast<uintptr_t>(camera);
    // Each allocation is tried only if the one before it succeeded, so testing the last pointer
    // covers all three. If the decoder fails, made is null as well: the output and the source are
    // deleted, and deleting the null decoder has no effect.
    auto* output = new (std::nothrow) ZRN_VideoOutput(identity);
    auto* decoder = output ? new (std::nothrow) ZRN_VideoDecoder(identity) : nullptr;
    auto* made = decoder ? new (std::nothrow) ZRN_VideoPipeline(identity, device, scene) : nullptr;
    if (!made) {
        delete decoder;
        delete output;
        delete source;
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    // The output places the picture in the overlay's coordinate space, read at every change of
    // the picture's format: a configuration read or sent since may have changed it. The camera's
    // pipelines are stopped before the camera goes (RemoveCamera).
    output->SetNativeDisplaySizeSource([camera] {
        // Without an overlay the space is 10000 by 10000. With one, the lock is held over both
        // reads so that width and height belong to the same state.
        ZRN_DevicePropertiesVideoOverlay* overlay = OverlayOf(camera);
        if (!overlay) return ZRN_Size(10000, 10000);
        ZRN_Lock lock(overlay->GetLock());
        return ZRN_Size(overlay->GetNativeWidth(), overlay->GetNativeHeight());
    });
    made->SetDevice(device, true);
    // After this point nothing here deletes the three components one by one; DestroyVideoPipeline
    // deletes the pipeline alone. They are added before they are connected.
    made->AddComponent(source);
    made->AddComponent(decoder);
    made->AddComponent(output);
    made->Connect(source, decoder);
    made->Connect(decoder, output);
    m_pipelines.push_back(made);
    // Set after the pipeline is in m_pipelines, so a state report through this callback concerns a
    // pipeline the model already lists.
    made->SetCallback(&m_videoStateCallback);
    pipeline = made;
    return ZRN_STATUS_OK;
}

// The caller's pointer is cleared first and stays null whatever the result. Only a pipeline found
// in m_pipelines is deleted; for another one the result is an invalid parameter.
ZRN_Status ZRN_QuorrelModel::DestroyVideoPipeline(ZRN_VideoPipeline** pipeline) {
    if (!pipeline || !*pipeline) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_VideoPipeline* target = *pipeline;
    *pipeline = nullptr;
    target->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    for (auto it = m_pipelines.begin(); it != m_pipelines.end(); ++it) {
        if (*it == target) {
            // Erasing invalidates the iterator, so the loop has to be left right after it.
            m_pipelines.erase(it);
            delete target;
            return ZRN_STATUS_OK;
        }
    }
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

ZRN_Status ZRN_QuorrelModel::SetVideoPipelineRunning(ZRN_VideoPipeline* pipeline, int32_t run) {
    if (!pipeline) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The number goes on unchanged as a component command, such as ZRN_COMMAND_STOP; it is not a
    // yes/no flag.
    pipeline->SetState(run);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::CreateCameraScene(ZRN_Camera* camera, ZRN_VideoSceneEdit*& scene) {
    scene = nullptr;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A camera has at most one scene. A second request gets BUSY and a null scene, not the
    // existing one.
    if (record->GetScene()) return ZRN_STATUS_BUSY;
    auto* made = new (std::nothrow) ZRN_VideoSceneEdit();
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The record keeps the edit mode even while there is no scene, so a mode chosen earlier takes
    // effect on the new one.
    made->SetEditMode(record->GetEditMode());
    st = made->SetCamera(camera);
    if (st != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(st);
    }
    // Recorded only once the scene has accepted the camera, so a failure above leaves the record
    // without a scene and the call can be repeated.
    record->SetScene(made);
    scene = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::DestroyCameraScene(ZRN_Camera* camera, ZRN_VideoSceneEdit** scene) {
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (scene) *scene = nullptr;
    auto it = m_records.find(camera);
    // Nothing to destroy counts as success, so a repeated call does no harm.
    if (it == m_records.end() || !it->second->GetScene()) return ZRN_STATUS_OK;
    ZRN_VideoSceneEdit* made = it->second->GetScene();
    if (ZRN_VideoPipeline* pipeline = FindPipelineOfScene(made)) {
        if (pipeline->GetState() != ZRN_VideoComponent::ZRN_STATE_STOPPED)
            pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        // The pipeline must not draw on the scene after it is gone.
        pipeline->SetScene(nullptr);
    }
    // The record forgets the scene before it is deleted, so no later lookup through the record can
    // return a dead pointer.
    it->second->SetScene(nullptr);
    made->SetCamera(nullptr);
    delete made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::SetEditMode(ZRN_Camera* camera, bool on) {
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Stored in the record as well as in the scene: the mode outlives the scene and is handed to
    // the next one by CreateCameraScene.
    record->SetEditMode(on);
    if (record->GetScene()) record->GetScene()->SetEditMode(on);
    return ZRN_STATUS_OK;
}

bool ZRN_QuorrelModel::GetEditMode(ZRN_Camera* camera) {
    ZRN_ModelCameraRecord* record = nullptr;
    if (!camera || GetCameraRecord(camera, record) != ZRN_STATUS_OK) {
        // False is also the answer for an unknown camera, so it does not by itself mean that edit
        // mode is off.
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return false;
    }
    return record->GetEditMode();
}

ZRN_Status ZRN_QuorrelModel::GetCameraVideoState(ZRN_Camera* camera, int32_t& state) {
    state = -1;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The state stays -1, with an OK result, when the camera has no scene or no pipeline holds its
    // scene.
    if (ZRN_VideoPipeline* pipeline = FindPipelineOfScene(record->GetScene())) state = pipeline->GetState();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::SetCameraVideoRunning(ZRN_Camera* camera, int32_t run) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!record->GetScene()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ZRN_VideoPipeline* pipeline = FindPipelineOfScene(record->GetScene());
    if (pipeline) pipeline->SetState(run);
    // The event goes out even when no pipeline holds the scene, with m_pipeline null. Its m_state
    // is the command passed in, not a state read back from the pipeline.
    ZRN_ModelCameraVideoStateEvent event;
    event.m_model = this;
    event.m_camera = camera;
    event.m_pipeline = pipeline;
    event.m_kind = 0;
    event.m_state = run;
    ZRN_ModelEventTask<ZRN_ModelCameraVideoStateEvent>::Post(GetVideoStateEventSource(), std::move(event));
    return ZRN_STATUS_OK;
}
