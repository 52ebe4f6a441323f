// ZRN_Mib: the NTCIP 1201 global objects and NTCIP 1205 camera objects, and their loading.
#include <mutex>
#include "core/LogSite.h"
#include "ntcip/Mib.h"
#include "ntcip/MibObjectDefinition.h"
#include "ntcip/MibState.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kInteger = ZRN_MibObjectDefinition::ZRN_TYPE_INTEGER;
// Marks the objects whose value is a run of bytes, such as moduleModel and moduleVersion.
constexpr int32_t kOctetString = ZRN_MibObjectDefinition::ZRN_TYPE_OCTET_STRING;
// Used by globalTime alone. That row also shows that a number need not match its place in the
// table: only the identifiers have to ascend, as FindById does not depend on order.
constexpr int32_t kCounter = ZRN_MibObjectDefinition::ZRN_TYPE_COUNTER;
// Access is given per object, even within one group: zoneIndex is read-only while zoneLabel beside
// it is read-write.
constexpr int32_t kRO = ZRN_MibObjectDefinition::ZRN_ACCESS_READ_ONLY;
// The position objects 30 to 34 carry this access, and the position list sequence sets them. Their
// numbers must stay consecutive, in the order pan, tilt, zoom, focus, iris, because that sequence
// adds the axis to 30: focus, axis 3, is object 33.
constexpr int32_t kRW = ZRN_MibObjectDefinition::ZRN_ACCESS_READ_WRITE;

// In ascending identifier order; number 56 is not used. Four names keep the spelling of the
// standard's objects (Temparature, Presure).
const ZRN_MibObjectDefinition kNtcip1205[] = {
    {"1.3.6.1.4.1.1206.4.2.6.1.1", 2, "globalSetIDParameter", 0, kInteger, 65535, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.1.2", 3, "globalMaxModules", 0, kInteger, 255, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.1.3.1.1", 4, "moduleNumber", 0, kInteger, 255, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.1.3.1.2", 5, "moduleDeviceNode", 0, kOctetString, 65535, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.1.3.1.3", 6, "moduleMake", 0, kOctetString, 65535, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.1.3.1.4", 7, "moduleModel", 0, kOctetString, 65535, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.1.3.1.5", 8, "moduleVersion", 0, kOctetString, 64, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.1.3.1.6", 9, "moduleType", 0, kInteger, 3, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.6.3.1", 1, "globalTime", 0, kCounter, 0, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.1", 10, "rangeMaximumPreset", 255, kInteger, 255, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.2", 11, "rangePanLeftLimit", 65535, kInteger, 35999, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.3", 12, "rangePanRightLimit", 65535, kInteger, 35999, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.4", 13, "rangePanHomePosition", 0, kInteger, 35999, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.5", 14, "rangeTrueNorthOffset", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.6", 15, "rangeTiltUpLimit", 65535, kInteger, 35999, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.7", 16, "rangeTiltDownLimit", 65535, kInteger, 35999, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.8", 17, "rangeZoomLimit", 0, kInteger, 65535, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.9", 18, "rangeFocusLimit", 0, kInteger, 65535, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.10", 19, "rangeIrisLimit", 0, kInteger, 65535, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.11", 20, "rangeMinimumPanStepAngle", 50, kInteger, 35999, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.1.12", 21, "rangeMinimumTiltStepAngle", 50, kInteger, 35999, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.2.1", 22, "timeoutPan", 1000, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.2.2", 23, "timeoutTilt", 1000, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.2.3", 24, "timeoutZoom", 1000, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.2.4", 25, "timeoutFocus", 1000, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.2.5", 26, "timeoutIris", 1000, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.3.1", 27, "presetGotoPosition", 0, kInteger, 255, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.3.2", 28, "presetStorePosition", 0, kInteger, 255, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.3.3", 29, "presetQueryPosition", 0, kInteger, 255, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.1", 30, "positionPan", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.2", 31, "positionTilt", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.3", 32, "positionZoomLens", 0, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.4", 33, "positionFocusLens", 0, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.5", 34, "positionIrisLens", 0, kInteger, 65535, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.6", 35, "positionQueryPan", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.7", 36, "positionQueryTilt", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.8", 37, "positionQueryZoom", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.9", 38, "positionQueryFocus", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.4.10", 39, "positionQueryIris", 0, kInteger, 35999, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.5.1", 40, "systemCameraFeatureControl", 0, kOctetString, 16, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.5.2", 41, "systemCameraFeatureStatus", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.5.3", 42, "systemCameraEquipped", 0, kOctetString, 8, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.5.4", 43, "systemLensFeatureControl", 0, kOctetString, 16, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.5.5", 44, "systemLensFeatureStatus", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.5.6", 45, "systemLensEquipped", 0, kOctetString, 8, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.1", 46, "alarmStatus", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.2", 47, "alarmLatchStatus", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.3", 48, "alarmLatchClear", 0, kOctetString, 8, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.4", 49, "alarmTemparatureHighLowThreshold", 0, kOctetString, 16, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.5", 50, "alarmTemparatureCurrentValue", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.6", 51, "alarmPresureHighLowThreshold", 0, kOctetString, 16, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.7", 52, "alarmPresureCurrentValue", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.8", 53, "alarmWasherFluidHighLowThreshold", 0, kOctetString, 16, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.9", 54, "alarmWasherFluidCurrentValue", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.6.10", 55, "alarmLabelIndex", 0, kOctetString, 56, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.7.1", 57, "inputStatus", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.7.2", 58, "inputLatchStatus", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.7.3", 59, "inputLatchClear", 0, kOctetString, 8, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.7.4", 60, "inputLabelIndex", 0, kOctetString, 64, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.8.1", 61, "outputStatus", 0, kOctetString, 8, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.8.2", 62, "outputControl", 0, kOctetString, 16, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.8.3", 63, "outputLabelIndex", 0, kOctetString, 64, kRO, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.9.1", 64, "zoneMaximum", 0, kInteger, 255, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.9.2.1.1", 65, "zoneIndex", 0, kInteger, 255, kRO, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.9.2.1.2", 66, "zoneLabel", 0, kInteger, 255, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.9.2.1.3", 67, "zonePanLeftLimit", 0, kInteger, 35999, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.9.2.1.4", 68, "zonePanRightLimit", 0, kInteger, 35999, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.9.2.1.5", 69, "zoneTiltUpLimit", 0, kInteger, 35999, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.9.2.1.6", 70, "zoneTiltDownLimit", 0, kInteger, 35999, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.1", 71, "labelMaximum", 0, kInteger, 255, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.1", 72, "labelIndex", 0, kInteger, 255, kRO, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.2", 73, "labelText", 0, kOctetString, 2040, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.3", 74, "labelFontType", 0, kInteger, 255, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.4", 75, "labelHeight", 0, kInteger, 255, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.5", 76, "labelColor", 0, kInteger, 16, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.6", 77, "labelStartRow", 0, kInteger, 255, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.7", 78, "labelStartColumn", 0, kInteger, 255, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.2.1.8", 79, "labelStatus", 0, kOctetString, 8, kRW, 8, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.3", 80, "labelLocationLabel", 0, kInteger, 255, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.10.4", 81, "labelEnableTextDisplay", 0, kOctetString, 8, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.11.1", 82, "menuActive", 255, kInteger, 255, kRW, 0, {0, 0}},
    {"1.3.6.1.4.1.1206.4.2.7.11.2", 83, "menuControl", 255, kInteger, 255, kRW, 0, {0, 0}},
};

}  // namespace

// Fills the table under the load lock and sets the flag last. A failure leaves the table empty and
// the flag clear, so the next lookup tries again; Unload clears the flag too, and a later call
// then builds new objects. The lock is not recursive: AddDefinitions runs while it is held and
// must not call EnsureLoaded or a lookup, which would come back here with the flag still clear and
// lock the same mutex again.
ZRN_Status ZRN_Mib::LoadNtcip1205() {
    ZRN_MibState& state = ZRN_MibState::Get();
    // Held until the return, so a thread that arrives during a load waits for its end. Unload
    // takes the same lock, which keeps clearing and filling apart.
    std::lock_guard<std::mutex> lock(state.m_loadLock);
    // Tested again under the lock, because two threads can both find the flag clear in
    // EnsureLoaded and the second gets here after the first has finished. Without this test it
    // would append the rows once more, and the 164 objects would no longer ascend as the binary
    // search needs.
    if (state.m_loaded.load(std::memory_order_acquire)) {
        ZRN_LOG(ZRN_LOG_DEV, L"NTCIP 1205 MIB already loaded");
        return ZRN_STATUS_OK;
    }
    ZRN_LOG(ZRN_LOG_DEV, L"Loading NTCIP 1205 MIB");
    // The count comes from the array itself, so a new row needs no change here. The 82 rows,
    // numbered 1 to 83 without 56, are appended in the order they are written.
    const ZRN_Status result = AddDefinitions(kNtcip1205, sizeof(kNtcip1205) / sizeof(kNtcip1205[0]));
    if (result != ZRN_STATUS_OK) {
        // AddDefinitions can fail partway, say after 40 rows. Those are dropped because a retry
        // starts from the first row again and would leave 40 duplicates in front, out of order.
        state.m_objects.clear();
        return ZRN_FAIL(result);
    }
    // Set only when every object is in place. The release makes the filled vector visible to a
    // thread that reads the flag in EnsureLoaded and then searches without the lock; set any
    // earlier, it would let that thread search a vector that is still growing.
    state.m_loaded.store(true, std::memory_order_release);
    return result;
}
