/*
 * Carries out preset and tour commands on the current camera and runs file transfers, keeping the
 * state of both in the record the model holds for a camera. Transfer starters go through
 * StartTransfer, which claims the record, hands out a token and runs the actual request; progress
 * then arrives in UpdateFileTransfer, and EndFileTransfer closes the transfer with the token. A
 * transfer whose window has gone is released instead, and UpdateFileTransfer ends it. The record
 * also remembers whether video was stopped for the transfer, so that only video stopped here is
 * started again. SetModel must come first: without a model the commands fail or do nothing.
 */
#include "ModelController.h"
#include <memory>
#include <new>
#include "QuorrelModel.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "camera/IDeviceOperationsLog.h"
#include "cameras/CameraConfigurationImage.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/StringTable.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "camera/IDeviceProperties.h"

ZRN_SOURCE_FILE();

ZRN_ModelController::ZRN_ModelController() = default;

ZRN_ModelController::~ZRN_ModelController() {
    // Inhibitors still held when the controller goes are let go here; nothing else would close
    // their descriptors before the process ends.
    EndPowerBlock();
}

// ============================================================================== selections

ZRN_Status ZRN_ModelController::GetSelectedPreset(ZRN_Camera* camera, int32_t& index) {
    ZRN_ModelCameraRecord* record = nullptr;
    // A missing model and a failed lookup share one path, so record is used only after OK. On
    // failure index keeps the caller's value, which is why CanGotoPreset sets it to -1 beforehand.
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    index = record->GetSelectedPreset();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::GetSelectedTour(ZRN_Camera* camera, int32_t& index) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    index = record->GetSelectedTour();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::SelectPreset(ZRN_Camera* camera, int32_t index, ZRN_ModelEventSink* skip) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The record changes before the event is fired, so a listener that reads the selection back
    // gets the new index.
    record->SetSelectedPreset(index);
    m_model->FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_SELECTED_PRESET, skip);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::SelectTour(ZRN_Camera* camera, int32_t index, ZRN_ModelEventSink* skip) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    record->SetSelectedTour(index);
    m_model->FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_SELECTED_TOUR, skip);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::GetTourSteps(ZRN_Camera* camera, int32_t tour, ZRN_ModelCameraRecord::TourStep*& steps) {
    // The pointer is cleared first, so a failed lookup leaves null and not a stale array. On
    // success it leads to the record's own steps: DeleteTour empties the record by writing through
    // such a pointer. Null can also come with OK, so callers must test it.
    steps = nullptr;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    steps = record->GetTourSteps(tour);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::GetTourStepCount(ZRN_Camera* camera, int32_t tour, int32_t& count) {
    count = 0;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    count = record->GetUsedStepCount(tour);
    return ZRN_STATUS_OK;
}

bool ZRN_ModelController::CanGotoPreset() {
    ZRN_Camera* camera = m_model ? m_model->GetCurrentCamera() : nullptr;
    // The feature is tested before the selection, so a camera without presets gives false even if
    // its record holds an index.
    if (!camera || !camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_PRESETS)) return false;
    int32_t index = -1;
    // An index of -1 means that nothing is selected; index 0 is a valid choice and gives true.
    return GetSelectedPreset(camera, index) == ZRN_STATUS_OK && index != -1;
}

bool ZRN_ModelController::CanRunTour() {
    ZRN_Camera* camera = m_model ? m_model->GetCurrentCamera() : nullptr;
    if (!camera || !camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_TOURS)) return false;
    int32_t index = -1;
    return GetSelectedTour(camera, index) == ZRN_STATUS_OK && index != -1;
}

// ===================================================================== preset and tour commands

ZRN_Status ZRN_ModelController::CurrentRecord(ZRN_Camera*& camera, ZRN_ModelCameraRecord*& record) {
    record = nullptr;
    // The camera is filled in before the record lookup, so it may be set although the call fails.
    // Callers go by the status and touch camera and record only after OK.
    camera = m_model ? m_model->GetCurrentCamera() : nullptr;
    if (!m_model) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = m_model->GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::GotoSelectedPreset() {
    ZRN_Camera* camera = nullptr;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = CurrentRecord(camera, record);
    // The camera is asked only if the record was found; otherwise st still carries the lookup
    // failure, and the one error box below reports either.
    if (st == ZRN_STATUS_OK) st = camera->GotoPreset(record->GetSelectedPreset());
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    ShowStatusErrorBox(ZRN_IDS(214), st);
    return st;
}

ZRN_Status ZRN_ModelController::SaveSelectedPreset() {
    ZRN_Camera* camera = nullptr;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = CurrentRecord(camera, record);
    if (st == ZRN_STATUS_OK) st = camera->SavePreset(record->GetSelectedPreset());
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    ShowStatusErrorBox(ZRN_IDS(213), st);
    return st;
}

ZRN_Status ZRN_ModelController::TourCommand(int32_t command) {
    // Unknown commands leave before the model is looked at, so command 3 gives OK even when there
    // is no model or camera.
    if (command < 0 || command > 2) return ZRN_STATUS_OK;
    ZRN_Camera* camera = nullptr;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = CurrentRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const int32_t tour = record->GetSelectedTour();
    if (command == 0) {
        ZRN_ModelCameraRecord::TourStep* steps = record->GetTourSteps(tour);
        // Only the used steps are sent: with 3 steps in use the count is 3, however many slots the
        // tour has. Null steps mean the record has no array for this tour, and then the camera is
        // not asked.
        st = steps ? camera->SetTour(tour, record->GetUsedStepCount(tour), steps) : ZRN_STATUS_INVALID_PARAMETER;
    } else if (command == 1) {
        st = camera->StartTour(tour);
    } else {
        st = camera->StopTour(tour);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::SaveTour() {
    // TourCommand shows no box itself; SaveTour, StartTour and StopTour add one each, with a
    // string of their own for the failed action.
    ZRN_Status st = TourCommand(0);
    ShowStatusErrorBox(ZRN_IDS(238), st);
    return st;
}

ZRN_Status ZRN_ModelController::StartTour() {
    ZRN_Status st = TourCommand(1);
    ShowStatusErrorBox(ZRN_IDS(239), st);
    return st;
}

ZRN_Status ZRN_ModelController::StopTour() {
    ZRN_Status st = TourCommand(2);
    ShowStatusErrorBox(ZRN_IDS(240), st);
    return st;
}

ZRN_Status ZRN_ModelController::DeleteTour() {
    ZRN_Camera* camera = nullptr;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = CurrentRecord(camera, record);
    if (st == ZRN_STATUS_OK) {
        const int32_t tour = record->GetSelectedTour();
        ZRN_ModelCameraRecord::TourStep* steps = record->GetTourSteps(tour);
        // The camera writes a tour without steps as an empty tour.
        st = steps ? camera->SetTour(tour, 0, steps) : ZRN_STATUS_INVALID_PARAMETER;
        // The record's copy is emptied only after the camera accepted the empty tour. After a
        // failure the steps are still there, so the user loses nothing and can try again.
        if (st == ZRN_STATUS_OK) {
            // The loop runs over all slots of the tour and not just the used ones, and -1 in both
            // members marks a slot as empty.
            for (int32_t s = 0; s < record->GetStepsPerTour(); ++s) steps[s] = ZRN_ModelCameraRecord::TourStep{-1, -1};
        } else {
            ZRN_FAIL(st);
        }
    }
    ShowStatusErrorBox(ZRN_IDS(241), st);
    return st;
}

// ============================================================================ file transfers

ZRN_Status ZRN_ModelController::StartTransfer(ZRN_Camera* camera, bool powerBlock, int32_t kind, int32_t direction,
                                              ZRN_ModelEventSink* skip, uint32_t& token,
                                              const std::function<ZRN_Status()>& operation, bool endOnEarlyFailure) {
    // The event is prepared here but fired only once the operation has been accepted, so listeners
    // hear nothing of a transfer that did not start.
    ZRN_ModelCameraFileStateEvent event;
    event.m_model = m_model;
    event.m_camera = camera;
    event.m_status = ZRN_STATUS_OK;
    event.m_state = ZRN_STATE_STARTED;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    // A camera runs one transfer at a time. A second start gets INVALID_CALL and leaves the
    // running transfer's token, state and power block alone.
    if (st == ZRN_STATUS_OK && record->HasTransfer()) st = ZRN_STATUS_INVALID_CALL;
    if (st != ZRN_STATUS_OK) {
        // A transfer that cannot start takes no power block, and so lets go of none: the block
        // that a running transfer holds lasts as long as that transfer.
        (void)endOnEarlyFailure;
        return ZRN_FAIL(st);
    }
    // The block is taken before the operation, so that the machine cannot go to sleep while the
    // request is being set up. Its failures are not passed on: a transfer runs even if no
    // inhibitor could be had.
    if (powerBlock) BeginPowerBlock();
    token = record->BeginTransfer(kind, direction);
    // The record is claimed and marked started before the operation runs. Done afterwards, this
    // would overwrite progress that was reported while the operation was still under way.
    record->SetTransferState(ZRN_STATUS_OK, ZRN_STATE_STARTED, 0, 0);
    st = operation();
    if (st == ZRN_STATUS_OK) {
        m_model->GetFileEventSource()->Fire(event, skip);
        return ZRN_STATUS_OK;
    }
    // A refused operation is undone in full: the block is let go if this call took it, and the
    // record is freed with the token just issued, so the next start is not turned away by
    // HasTransfer.
    if (powerBlock) EndPowerBlock();
    record->EndTransfer(token);
    return ZRN_FAIL(st);
}

ZRN_Status ZRN_ModelController::ReadConfiguration(ZRN_Camera* camera, ZRN_ModelEventSink* skip, uint32_t& token) {
    // The operation runs inside StartTransfer and is not kept, so capturing the arguments by
    // reference holds. The camera's address goes along as the callback's context value.
    return StartTransfer(camera, false, ZRN_TRANSFER_CONFIGURATION, ZRN_DIRECTION_FROM_DEVICE, skip, token, [&] {
        return camera->ReadConfigurationFromDevice(m_model->GetFileCallback(), reinterpret_cast<uintptr_t>(camera));
    }, true);
}

ZRN_Status ZRN_ModelController::ReadOperationsLog(ZRN_Camera* camera, int32_t logType, ZRN_ModelEventSink* skip,
                                                  uint32_t& token) {
    return StartTransfer(camera, false, ZRN_TRANSFER_OPERATIONS_LOG, ZRN_DIRECTION_FROM_DEVICE, skip, token, [&] {
        // The old log is cleared inside the operation, after the transfer has been claimed. A
        // start refused because another transfer is running therefore leaves the log as it was.
        if (ZRN_IDeviceOperationsLog* log = camera->GetOperationsLog()) log->Clear();
        return camera->ReadDeviceData(logType, m_model->GetFileCallback(), reinterpret_cast<uintptr_t>(camera));
    }, false);
}

ZRN_Status ZRN_ModelController::InstallFile(ZRN_Camera* camera, int32_t installType, const std::wstring& file,
                                            ZRN_ModelEventSink* skip, uint32_t& token) {
    return StartTransfer(camera, true, installType, ZRN_DIRECTION_TO_DEVICE, skip, token, [&]() -> ZRN_Status {
        auto* buffer = new (std::nothrow) ZRN_BufferRam();
        if (!buffer) return ZRN_STATUS_MALLOC_FAILED;
        ZRN_BufferDiskFile disk;
        // The whole file is copied to memory before the camera is asked. If opening or copying
        // fails, the buffer is still ours and is deleted here; once passed to InstallFileByType it
        // is not touched again.
        ZRN_Status st = disk.Open(file.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ,
                                  ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING);
        if (st == ZRN_STATUS_OK) st = buffer->CopyFrom(disk);
        if (st != ZRN_STATUS_OK) {
            delete buffer;
            return st;
        }
        return camera->InstallFileByType(installType, buffer, m_model->GetFileCallback(),
                                         reinterpret_cast<uintptr_t>(camera));
    }, true);
}

ZRN_Status ZRN_ModelController::WriteConfiguration(ZRN_Camera* camera, ZRN_ModelEventSink* skip, uint32_t& token) {
    ZRN_Status st = StartTransfer(camera, true, ZRN_TRANSFER_CONFIGURATION, ZRN_DIRECTION_TO_DEVICE, skip, token, [&] {
        return ZRN_CameraConfigurationImage::Send(*camera, m_model->GetFileCallback(), reinterpret_cast<uintptr_t>(camera));
    }, true);
    // OK means that the send has started, not that the camera has the whole configuration. It also
    // proves that the model exists, since StartTransfer fails without one, so no null test is
    // needed here.
    if (st == ZRN_STATUS_OK) m_model->RefreshBackup(camera);
    return st;
}

ZRN_Status ZRN_ModelController::EraseOnDevice(ZRN_Camera* camera, int32_t eraseType, ZRN_ModelEventSink* skip,
                                              uint32_t& token) {
    return StartTransfer(camera, true, eraseType, ZRN_DIRECTION_TO_DEVICE, skip, token, [&] {
        // The erase is requested through ReadDeviceFile, with the erase type as its file type. It
        // counts as a transfer to the device, and so holds the power block while it runs.
        return camera->ReadDeviceFile(eraseType, m_model->GetFileCallback(), reinterpret_cast<uintptr_t>(camera));
    }, true);
}

ZRN_Status ZRN_ModelController::EndFileTransfer(ZRN_Camera* camera, ZRN_Status status, ZRN_ModelEventSink* skip,
                                                uint32_t& token) {
    // Two outcomes meet here: status is how the transfer itself went and travels in the event,
    // while result is how the closing went and is returned. A failed transfer that is closed
    // properly thus returns OK.
    ZRN_ModelCameraFileStateEvent event;
    event.m_model = m_model;
    event.m_camera = camera;
    event.m_status = status;
    event.m_state = ZRN_STATE_FINISHED;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status result = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (result != ZRN_STATUS_OK) {
        ZRN_FAIL(result);
    } else {
        // The state is copied before EndTransfer, because the kind and direction of the ended
        // transfer are still needed afterwards.
        const ZRN_ModelCameraRecord::TransferState ended = record->GetTransferState();
        if (status != ZRN_STATUS_OK) KeepUnsentConfiguration(camera, ended);
        result = record->EndTransfer(token);
        bool fire = true;
        // A configuration that was read successfully is loaded into the model before the finished
        // event is fired, so that listeners find the new values in place. If there is no buffer or
        // the load fails, no event is fired.
        if (result == ZRN_STATUS_OK && ended.m_kind == ZRN_TRANSFER_CONFIGURATION &&
            ended.m_direction == ZRN_DIRECTION_FROM_DEVICE && status == ZRN_STATUS_OK) {
            ZRN_BufferRam* received = camera->GetReadConfigurationBuffer();
            if (!received) {
                ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
                fire = false;
            } else {
                result = m_model->LoadDeviceConfiguration(camera, *received, 2, nullptr);
                if (result != ZRN_STATUS_OK) {
                    ZRN_FAIL(result);
                    fire = false;
                } else {
                    // The camera's buffer is dropped only after a successful load; after a failed
                    // one it stays with the camera.
                    camera->SetReadConfigurationBuffer(nullptr);
                }
            }
        }
        if (fire) m_model->GetFileEventSource()->Fire(event, skip);
    }
    // This is reached on every path, also when the record is gone, so that an ended transfer does
    // not keep the machine awake. The releases do nothing if nothing is held.
    EndPowerBlock();
    return result;
}

void ZRN_ModelController::UpdateFileTransfer(ZRN_Camera* camera, ZRN_Status status, int32_t state, uint32_t elapsedMs,
                                             uint32_t percent) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        return;
    }
    // The earlier state is needed to tell the first failure from later ones. With reports OK,
    // failed, failed, the edits are put back as unsent at the second report only, where the status
    // before was still OK.
    const ZRN_ModelCameraRecord::TransferState before = record->GetTransferState();
    record->SetTransferState(status, state, elapsedMs, percent);
    if (status != ZRN_STATUS_OK && record->HasTransfer() && before.m_status == ZRN_STATUS_OK)
        KeepUnsentConfiguration(camera, before);
    if (record->IsTransferReleased() && (state == ZRN_STATE_FINISHED || status != ZRN_STATUS_OK)) {
        // The window that started it is gone: nobody else will end it.
        uint32_t own = record->GetToken();
        // The token is read back from the record, because the window that held it let it go. With
        // a window still attached this branch is skipped and the window ends the transfer through
        // EndFileTransfer.
        record->EndTransfer(own);
        EndPowerBlock();
    }
    if (status != ZRN_STATUS_OK) {
        // After a failure the video is not started from here, and clearing the flag makes a later
        // RestartVideoAfterTransfer do nothing as well.
        record->SetVideoSuspended(false);
    } else if (state == ZRN_STATE_STOP_VIDEO) {
        StopVideoForTransfer(camera, record);
    } else if (state == ZRN_STATE_FINISHED) {
        RestartVideoAfterTransfer(camera, record);
    }
    // This comes last, so that listeners see the record and the video in their final state for
    // this report. No sink is skipped.
    m_model->FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_FILE_TRANSFER, nullptr);
}

void ZRN_ModelController::KeepUnsentConfiguration(ZRN_Camera* camera,
                                                  const ZRN_ModelCameraRecord::TransferState& failed) {
    // A configuration that did not reach the camera whole leaves the edits it carried unsent: the
    // send marked them sent when it started.
    if (failed.m_kind != ZRN_TRANSFER_CONFIGURATION || failed.m_direction != ZRN_DIRECTION_TO_DEVICE) return;
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    // Both UpdateFileTransfer and EndFileTransfer can report the same failure. Once the edits
    // count as modified, by the first of these calls or by a new edit during the send, there is
    // nothing left to do.
    if (!properties || properties->IsModified(false)) return;
    ZRN_LOG(ZRN_LOG_INFO, L"Model - The configuration was not sent whole; its edits stay unsent");
    properties->SetModified(true);
}

void ZRN_ModelController::StopVideoForTransfer(ZRN_Camera* camera, ZRN_ModelCameraRecord* record) {
    int32_t state = -1;
    m_model->GetCameraVideoState(camera, state);
    // The states -1, 0 and 1 leave the video and the flag alone, and -1 is also what remains if
    // the state could not be had. In another state, such as 2, the video is stopped and the flag
    // records it.
    if (state == -1 || state == 0 || state == 1) return;
    ZRN_UIHooks::Get()->BeginWaitCursor();
    record->SetVideoSuspended(true);
    m_model->SetCameraVideoRunning(camera, 0);
    ZRN_UIHooks::Get()->EndWaitCursor();
}

void ZRN_ModelController::RestartVideoAfterTransfer(ZRN_Camera* camera, ZRN_ModelCameraRecord* record) {
    // Only video that StopVideoForTransfer stopped is started; video the user had off stays off.
    // The flag is cleared before the start, so a second call does nothing.
    if (!record->IsVideoSuspended()) return;
    ZRN_UIHooks::Get()->BeginWaitCursor();
    record->SetVideoSuspended(false);
    m_model->SetCameraVideoRunning(camera, 1);
    ZRN_UIHooks::Get()->EndWaitCursor();
}

bool ZRN_ModelController::HasFileTransfer(ZRN_Camera* camera, bool activeOnly) {
    ZRN_ModelCameraRecord* record = nullptr;
    if (!m_model || m_model->GetCameraRecord(camera, record) != ZRN_STATUS_OK) return false;
    if (!record->HasTransfer()) return false;
    // A finished transfer stays in the record until it is ended. In state 10 this gives true with
    // activeOnly false, and false with activeOnly true. Only the state counts here: a failed
    // transfer that never reached 10 still counts as active.
    return !activeOnly || record->GetTransferState().m_state != ZRN_STATE_FINISHED;
}

uint32_t ZRN_ModelController::GetTransferToken(ZRN_Camera* camera) {
    ZRN_ModelCameraRecord* record = nullptr;
    if (!m_model || m_model->GetCameraRecord(camera, record) != ZRN_STATUS_OK) return 0;
    return record->GetToken();
}

bool ZRN_ModelController::IsCurrentFileTransfer(ZRN_Camera* camera, uint32_t token) {
    // GetTransferToken gives 0 when there is no model or record, so 0 must be ruled out first:
    // otherwise a caller without a transfer would match a camera without a record.
    return token != 0 && token == GetTransferToken(camera);
}

ZRN_Status ZRN_ModelController::GetFileTransferState(ZRN_Camera* camera, ZRN_ModelCameraRecord::TransferState& state) {
    state = ZRN_ModelCameraRecord::TransferState{};
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    state = record->GetTransferState();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelController::ReleaseFileTransfer(ZRN_Camera* camera, uint32_t& token) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The transfer goes on without an owner. From here UpdateFileTransfer ends it at its finish or
    // first failure, unless AdoptFileTransfer takes it over before that.
    return record->ReleaseTransfer(true, token);
}

ZRN_Status ZRN_ModelController::AdoptFileTransfer(ZRN_Camera* camera, int32_t kind, uint32_t& token) {
    token = 0;
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Only a released transfer of the wanted kind is taken over: with a released log read (6), a
    // caller asking for a configuration (5) gets NO_MORE_ITEMS. That is an ordinary answer, and so
    // it does not go through ZRN_FAIL.
    if (record->IsTransferReleased() && record->GetTransferState().m_kind == kind)
        return record->ReleaseTransfer(false, token);
    return ZRN_STATUS_NO_MORE_ITEMS;
}

bool ZRN_ModelController::ConfirmInterrupt(ZRN_Camera* camera, int32_t questionId) {
    ZRN_Camera* current = m_model ? m_model->GetCurrentCamera() : nullptr;
    // True means that the caller may go on. Without a current camera no question is asked.
    if (!current) return true;
    const bool active = HasFileTransfer(camera, true);
    // The second button, No, is the default in both questions, so pressing Enter by habit neither
    // interrupts the transfer nor gives up edits.
    if (active && ZRN_AppMessageBox(ZRN_IDS(550), ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING |
                                                      ZRN_UIHooks::ZRN_MB_DEFBUTTON2) == ZRN_UIHooks::ZRN_IDNO)
        return false;
    ZRN_IDeviceProperties* properties = current->GetDeviceProperties();
    if (properties && properties->IsModified(true) &&
        ZRN_AppMessageBox(questionId, ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONQUESTION |
                                          ZRN_UIHooks::ZRN_MB_DEFBUTTON2) == ZRN_UIHooks::ZRN_IDNO)
        return false;
    // The block is let go only after both questions have been passed; a No to the second one must
    // leave the running transfer protected. The transfer itself is not ended here.
    if (active) EndPowerBlock();
    return true;
}

ZRN_Status ZRN_ModelController::ResetDevice(ZRN_Camera* camera) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = m_model ? m_model->GetCameraRecord(camera, record) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Running video is stopped before the reset and the flag stays set, so that
    // SetVideoAfterTransfer with mode 0 can start it again later.
    StopVideoForTransfer(camera, record);
    st = camera->SendReset(true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_ModelController::SetVideoAfterTransfer(ZRN_Camera* camera, int32_t mode) {
    // Mode -1 changes nothing, 0 starts video that was stopped for the transfer, and other modes
    // only forget that it was stopped, so it stays off.
    if (mode == -1) return;
    ZRN_ModelCameraRecord* record = nullptr;
    if (!m_model || m_model->GetCameraRecord(camera, record) != ZRN_STATUS_OK) return;
    if (mode == 0) RestartVideoAfterTransfer(camera, record);
    else record->SetVideoSuspended(false);
}

ZRN_Status ZRN_ModelController::AddDevice(ZRN_Camera* camera) {
    if (!m_model) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return m_model->AddDevice(camera);
}

void ZRN_ModelController::ConnectDevice(ZRN_Camera* camera) {
    // Without a model this does nothing and, unlike AddDevice, has no status to tell the caller
    // so.
    if (m_model) m_model->ConnectDevice(camera);
}
