#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/rtsp/RTPReceptionStats.h"

// The reception statistics of an RTP source, one entry per sender in the order first heard.
class RTPReceptionStatsDB {
public:
    RTPReceptionStatsDB() = default;
    RTPReceptionStatsDB(const RTPReceptionStatsDB&) = delete;
    RTPReceptionStatsDB& operator=(const RTPReceptionStatsDB&) = delete;

    // The entry of a sender, made when first asked for.
    RTPReceptionStats& stats(uint32_t ssrc);
    RTPReceptionStats* lookup(uint32_t ssrc) const;
    size_t numActiveSourcesSinceLastReset() const;
    unsigned totNumPacketsReceived() const;
    void reset();

    class Iterator {
    public:
        explicit Iterator(const RTPReceptionStatsDB& db) : m_db(db) {}
        // The next entry; with includeInactiveSources false, only those heard since the last reset.
        RTPReceptionStats* next(bool includeInactiveSources = false);

    private:
        const RTPReceptionStatsDB& m_db;
        size_t m_index = 0;
    };

private:
    std::vector<std::unique_ptr<RTPReceptionStats>> m_entries;
};
