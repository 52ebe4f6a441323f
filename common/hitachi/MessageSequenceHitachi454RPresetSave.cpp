/*
 * Copies the current lens state into a preset record, driven by the table kLens. Steps 3 to 20
 * read the registers into m_values and steps 21 to 38 write them to the record, so a failed read
 * leaves the record unchanged. The steps after that mark the record as usable. Within these ranges
 * a request and the test of its reply alternate, and RunStep returns after each request, which is
 * why the values and m_step are members.
 */
#include "hitachi/MessageSequenceHitachi454RPresetSave.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

namespace {

// The lens registers in the order of the preset record, with the record offset of each.
struct LensRegister {
    uint32_t reg;
    // True for a two-byte register, false for a single byte; it selects the word or byte form of
    // both the read and the write.
    bool word;
    const wchar_t* readTag;
    uint32_t offset;
    const wchar_t* writeTag;
};
// The rows are read and later written in this order, which is not quite the order of the offsets:
// the byte at 16 comes before the word at 14. The number of rows fixes the step numbers. Nine rows
// at two steps each take 18 steps, so another row would move kFirstWrite, kAfterWrites and the
// cases from 39 on.
const LensRegister kLens[ZRN_MessageSequenceHitachi454RPresetSave::LENS_REGISTER_COUNT] = {
    {FOCUS_POSITION, true, L"<GetFocusData1>", 0, L"<SetFocusPosition>"},
    {ZOOM_POSITION, true, L"<GetFocusData2>", 2, L"<SetZoom>"},
    {FOCUS_FAR_LIMIT, true, L"<GetFocusData3>", 4, L"<SetFocusFarLimit>"},
    {FOCUS_NEAR_LIMIT, true, L"<GetFocusData4>", 6, L"<SetFocusNearLimit>"},
    {FOCUS_DATA_1, true, L"<SaveFocusData1>", 8, L"<SetFocusData>"},
    {FOCUS_DATA_2, true, L"<SaveFocusData2>", 10, L"<SetFocusData>"},
    {FOCUS_DATA_3, true, L"<SaveFocusData3>", 12, L"<SetFocusData>"},
    {FOCUS_DATA_4, false, L"<SaveFocusData4>", 16, L"<SetFocusData>"},
    {DIGITAL_ZOOM_DATA, true, L"<SaveZoom>", 14, L"<SetDigitalZoom>"},
};

// Steps 3 to 20 read the registers, 21 to 38 write the record (a request and its test each).
constexpr int32_t kFirstRead = 3;
constexpr int32_t kFirstWrite = 21;
constexpr int32_t kAfterWrites = 39;

}  // namespace

ZRN_MessageSequenceHitachi454RPresetSave::ZRN_MessageSequenceHitachi454RPresetSave() = default;

ZRN_MessageSequenceHitachi454RPresetSave::~ZRN_MessageSequenceHitachi454RPresetSave() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RPresetSave::RunStep() {
    if (!GetCameraObject() || !GetCameraParameters()) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = GetArgUint(0, m_index);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    if (m_index >= static_cast<uint32_t>(ZRN_Camera::MAX_PRESETS)) return Fail(ZRN_SITE, ZRN_STATUS_INVALID_PARAMETER);
    // Index 3 gives 0x1800 + 54 = 0x1836.
    const uint32_t record = PRESET_RECORDS + PRESET_RECORD_SIZE * m_index;
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetPreset_%d step %d", static_cast<int>(m_index + 1), m_step);
        ZRN_Message* child = nullptr;
        if (m_step >= kFirstRead && m_step < kFirstWrite) {
            // Two steps share a row: steps 7 and 8 both give row 2, where 7 sends the read and 8
            // takes the reply.
            const LensRegister& lens = kLens[(m_step - kFirstRead) / 2];
            uint32_t& value = m_values[(m_step - kFirstRead) / 2];
            if ((m_step - kFirstRead) % 2 == 0) {
                st = lens.word ? ReadWord(lens.reg, lens.readTag, child) : ReadByte(lens.reg, lens.readTag, child);
                return Issue(ZRN_SITE, st, child);
            }
            // The reference points into m_values, so the number is still there when the write
            // steps run in later calls.
            st = GetChildValue(value);
            if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
            continue;
        }
        if (m_step >= kFirstWrite && m_step < kAfterWrites) {
            const uint32_t i = static_cast<uint32_t>(m_step - kFirstWrite) / 2;
            const LensRegister& lens = kLens[i];
            if ((m_step - kFirstWrite) % 2 == 0) {
                // For index 1 and the byte at offset 16 this is 0x1812 + 0x10 = 0x1822.
                const uint32_t reg = record + lens.offset;
                st = lens.word ? WriteWord(reg, m_values[i], lens.writeTag, child)
                               : WriteByte(reg, m_values[i], lens.writeTag, child);
                return Issue(ZRN_SITE, st, child);
            }
            st = GetStatus();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
            continue;
        }
        switch (m_step) {
            case 1:
                // Auto focus off: the focus registers then hold the position to keep.
                st = CreateMessage1(GetCamera(), ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, 0, child);
                return Issue(ZRN_SITE, st, child);
            case 2:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 39:
                st = ReadByte(PRESET_INFO, L"<GetPresetData>", child);
                return Issue(ZRN_SITE, st, child);
            case 40:
                st = GetChildValue(m_presetInfo);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // Bit 7 is already set, so the write and its test are skipped and step 43 follows.
                if (m_presetInfo & 0x80) m_step = 42;
                break;
            case 41:
                // The other bits are kept: 0x05 becomes 0x85.
                st = WriteByte(PRESET_INFO, (m_presetInfo | 0x80) & 0xFF, L"<SetPresetData>", child);
                return Issue(ZRN_SITE, st, child);
            case 43:
                // The flag comes after all the data, so a failure in an earlier step does not mark
                // an incomplete copy as saved.
                st = WriteByte(record + PRESET_FLAG_OFFSET, PRESET_FLAG_SAVED, L"<PresetSaved>", child);
                return Issue(ZRN_SITE, st, child);
            // Steps 42 and 44 follow a write: the value is fetched for its status only and then
            // dropped.
            case 42:
            case 44: {
                uint32_t value = 0;
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetPreset_%d step %d. --- Success", static_cast<int>(m_index + 1), m_step);
                return Succeed();
        }
    }
}
