/*
 * Finds a sender's statistics by a linear search over a short list, which stats() extends and caps
 * at 16 entries. The iterator walks the same list by index.
 */
#include "platform/rtsp/RTPReceptionStatsDB.h"

// A seventeenth sender pushes out the second oldest entry, which ends pointers to that one;
// pointers to the others stay valid because the list holds entries by pointer.
RTPReceptionStats& RTPReceptionStatsDB::stats(uint32_t ssrc) {
    if (RTPReceptionStats* found = lookup(ssrc)) return *found;
    // A stream has one sender, but a restarted or hostile peer may change it often: keep a few.
    if (m_entries.size() >= 16) m_entries.erase(m_entries.begin() + 1);
    m_entries.push_back(std::make_unique<RTPReceptionStats>(ssrc));
    return *m_entries.back();
}

RTPReceptionStats* RTPReceptionStatsDB::lookup(uint32_t ssrc) const {
    for (const auto& entry : m_entries)
        if (entry->SSRC() == ssrc) return entry.get();
    return nullptr;
}

size_t RTPReceptionStatsDB::numActiveSourcesSinceLastReset() const {
    size_t count = 0;
    for (const auto& entry : m_entries)
        if (entry->numPacketsReceivedSinceLastReset() > 0) ++count;
    return count;
}

// Senders dropped by stats() are no longer in this sum.
unsigned RTPReceptionStatsDB::totNumPacketsReceived() const {
    unsigned total = 0;
    for (const auto& entry : m_entries) total += entry->totNumPacketsReceived();
    return total;
}

void RTPReceptionStatsDB::reset() {
    for (const auto& entry : m_entries) entry->reset();
}

RTPReceptionStats* RTPReceptionStatsDB::Iterator::next(bool includeInactiveSources) {
    while (m_index < m_db.m_entries.size()) {
        // The index moves on before the test, so a skipped entry is not looked at again.
        RTPReceptionStats* entry = m_db.m_entries[m_index++].get();
        if (includeInactiveSources || entry->numPacketsReceivedSinceLastReset() > 0) return entry;
    }
    return nullptr;
}
