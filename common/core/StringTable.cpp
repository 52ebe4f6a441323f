/*
 * Keeps texts in an ordered map and publishes one table to all threads through an atomic pointer.
 * The release store in Install pairs with the acquire load in GetInstalled, so a thread that gets
 * the table also sees the texts set before it was installed.
 */
#include "core/StringTable.h"
#include <atomic>

namespace {
std::atomic<const ZRN_StringTable*> g_table{nullptr};
}

void ZRN_StringTable::Set(int32_t id, const std::wstring& text) {
    // Checked before the cast to 16 bits, which would turn 65536 into id 0.
    if (id < 0 || id > 0xFFFF) return;
    m_texts[static_cast<uint16_t>(id)] = text;
}

const std::wstring* ZRN_StringTable::Find(int32_t id) const {
    if (id < 0 || id > 0xFFFF) return nullptr;
    auto it = m_texts.find(static_cast<uint16_t>(id));
    return it == m_texts.end() ? nullptr : &it->second;
}

std::vector<int32_t> ZRN_StringTable::GetIds() const {
    std::vector<int32_t> ids;
    ids.reserve(m_texts.size());
    for (const auto& entry : m_texts) ids.push_back(entry.first);
    return ids;
}

void ZRN_StringTable::Install(const ZRN_StringTable* table) { g_table.store(table, std::memory_order_release); }

const ZRN_StringTable* ZRN_StringTable::GetInstalled() { return g_table.load(std::memory_order_acquire); }
