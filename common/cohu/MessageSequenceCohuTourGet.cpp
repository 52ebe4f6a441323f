/*
 * Reads a tour in two exchanges of the same shape, first the presets and then the dwells, and
 * joins them into one result list. Cases 2 and 4 send the queries and cases 3 and 5 unpack the
 * replies into the member arrays, which must outlive the returns between them. The results are
 * added in case 6, after both blocks have arrived, so a failed exchange adds none.
 */
#include "cohu/MessageSequenceCohuTourGet.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceCohuTourGet::ZRN_MessageSequenceCohuTourGet() = default;

ZRN_MessageSequenceCohuTourGet::~ZRN_MessageSequenceCohuTourGet() = default;

ZRN_Status ZRN_MessageSequenceCohuTourGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run Tour Get step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = GetArgUint(0, m_tour);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 2:
            case 4: {
                const bool presets = m_step == 2;
                // The tour travels as one character counted from '1': index 0 gives '1', index 8
                // gives '9' and index 9 gives ':', the next character code, not two digits.
                const wchar_t tour = static_cast<wchar_t>(0x31 + (m_tour & 0xFFFF));
                const std::wstring label = std::wstring(presets ? L"<GetTourPresets>" : L"<GetTourDwells>") +
                                           L"<Tour=" + std::to_wstring(m_tour + 1) + L">";
                st = CreateCommand(std::wstring(presets ? L"*Tp" : L"*Td") + tour, label, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 3:
            case 5: {
                const bool presets = m_step == 3;
                uint32_t count = 0;
                st = GetResultCount(count);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // A full reply holds the tour index followed by 32 values, one per slot; other
                // lengths are refused before a value is read.
                if (count != 33) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                uint32_t received = 0;
                st = GetResultUint(0, received);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Keeps the block of another tour from being stored under this one.
                if (received != m_tour) {
                    ZRN_LOG(ZRN_LOG_ERROR,
                            presets ? L"Cohu - Tour presets send index does not match receive index: send %u / recv %u"
                                    : L"Cohu - Tour dwells send index does not match receive index: send %u / recv %u",
                            m_tour, received);
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE));
                }
                for (uint32_t i = 0; i < 32; ++i) {
                    uint32_t value = 0;
                    st = GetResultUint(i + 1, value);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                    // Values above 63 are not preset indexes and become -1, the mark of an
                    // undefined step. Dwells are stored as they come and checked in case 6.
                    if (presets) m_presets[i] = value > 63 ? -1 : static_cast<int32_t>(value);
                    else m_dwells[i] = static_cast<int32_t>(value);
                }
                break;
            }
            case 6:
                st = AddResultUint(m_tour);
                for (uint32_t i = 0; st == ZRN_STATUS_OK && i < 32; ++i) {
                    // The cast turns -1 into 4294967295, so one comparison drops undefined presets
                    // as well. Dropped slots leave no gap: (3, 10), undefined, (5, 20) gives the
                    // tour index and then 3, 10, 5, 20.
                    if (static_cast<uint32_t>(m_presets[i]) > 63 || static_cast<uint32_t>(m_dwells[i]) > 60) continue;
                    st = AddResultUint(static_cast<uint32_t>(m_presets[i]));
                    if (st == ZRN_STATUS_OK) st = AddResultUint(static_cast<uint32_t>(m_dwells[i]));
                }
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Tour Get step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
