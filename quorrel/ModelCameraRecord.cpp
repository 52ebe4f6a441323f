/*
 * Keeps a local copy of a camera's tours and guards its single file transfer with one token. Fill
 * rebuilds the copy and the selections. The token is also the transfer's state: zero is idle,
 * nonzero is held, and the top bit marks a transfer its window has let go. BeginTransfer issues
 * it, ReleaseTransfer passes it between windows and EndTransfer clears it.
 */
#include "ModelCameraRecord.h"
#include "core/Clock.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_ModelCameraRecord::ZRN_ModelCameraRecord(const std::wstring& configFileName) : m_configFileName(configFileName) {}

ZRN_ModelCameraRecord::~ZRN_ModelCameraRecord() = default;

ZRN_Status ZRN_ModelCameraRecord::Fill(ZRN_Camera* camera) {
    // Cleared before the null check, so a failed call leaves no tours or selections of an earlier
    // camera.
    m_tours.clear();
    m_selectedTour = -1;
    m_selectedPreset = -1;
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const int32_t tours = camera->GetTourCount();
    m_stepsPerTour = tours > 0 ? camera->GetMaxTourSteps() : 0;
    if (tours > 0 && m_stepsPerTour > 0) {
        m_selectedTour = 0;
        m_tours.resize(static_cast<size_t>(tours));
        for (int32_t t = 0; t < tours; ++t) {
            std::vector<TourStep>& steps = m_tours[static_cast<size_t>(t)];
            steps.assign(static_cast<size_t>(m_stepsPerTour), TourStep{0, 0});
            // The count goes in as the room of the array (the camera gives no tour that does not
            // fit) and comes back as the steps it copied; a tour it cannot give has none.
            int32_t count = m_stepsPerTour;
            camera->GetTour(t, count, steps.data());
            if (count < 0) count = 0;
            // With 8 steps per tour and 3 copied, slots 3 to 7 become -1, which GetUsedStepCount
            // reads as empty.
            for (int32_t s = count; s < m_stepsPerTour; ++s) steps[static_cast<size_t>(s)] = TourStep{-1, -1};
        }
    }
    if (camera->GetPresetCount() != 0) m_selectedPreset = 0;
    return ZRN_STATUS_OK;
}

ZRN_ModelCameraRecord::TourStep* ZRN_ModelCameraRecord::GetTourSteps(int32_t tour) {
    if (tour < 0 || tour >= GetTourCount()) return nullptr;
    return m_tours[static_cast<size_t>(tour)].data();
}

// Gaps are counted: used, empty, used gives 3.
int32_t ZRN_ModelCameraRecord::GetUsedStepCount(int32_t tour) {
    TourStep* steps = GetTourSteps(tour);
    if (!steps) return 0;
    int32_t used = 0;
    for (int32_t s = 0; s < m_stepsPerTour; ++s)
        if (steps[s].m_preset != -1 || steps[s].m_dwell != -1) used = s + 1;
    return used;
}

uint32_t ZRN_ModelCameraRecord::BeginTransfer(int32_t kind, int32_t direction) {
    if (m_token != 0) {
        ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        return 0;
    }
    m_transfer.m_kind = kind;
    m_transfer.m_direction = direction;
    uint32_t number = ZRN_Clock::GetTickCount() & 0x7FFFu;
    if (number <= 5) number = 5;
    // Kind 2 with number 0x1234 gives 0x00021234. The top bit stays free for TOKEN_RELEASED while
    // kind is below 0x8000.
    m_token = (static_cast<uint32_t>(kind) << 16) | number;
    return m_token;
}

ZRN_Status ZRN_ModelCameraRecord::EndTransfer(uint32_t& token) {
    // While released, m_token carries the extra bit and the plain token no longer matches; it must
    // be taken back first.
    if (token == 0 || token != m_token) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_transfer = TransferState{};
    // An ended transfer shows direction -1, unlike the initial 0.
    m_transfer.m_direction = -1;
    m_token = 0;
    token = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelCameraRecord::ReleaseTransfer(bool release, uint32_t& token) {
    if (m_token == 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // Releasing twice, or taking back a transfer that was not released, falls through to the
    // failure.
    if (release && !IsTransferReleased()) {
        m_token |= TOKEN_RELEASED;
        token = 0;
        return ZRN_STATUS_OK;
    }
    if (!release && IsTransferReleased()) {
        m_token &= ~TOKEN_RELEASED;
        token = m_token;
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
}

void ZRN_ModelCameraRecord::SetTransferState(int32_t status, int32_t state, uint32_t elapsedMs, uint32_t percent) {
    m_transfer.m_status = status;
    m_transfer.m_state = state;
    m_transfer.m_elapsedMs = elapsedMs;
    m_transfer.m_percent = percent;
}
