#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Marks a literal string id in code, so that the check of the program's string tables finds it:
// ShowStatusErrorBox(ZRN_IDS(233), status). It stands for the number itself.
#define ZRN_IDS(id) (id)

// The texts of a program's string table by their 16-bit id. Each program fills one from its
// resource text and installs it at start-up; from then on the table does not change, and any
// thread may read it.
class ZRN_StringTable {
public:
    // Adds or replaces a text; an id outside 0-65535 is ignored.
    void Set(int32_t id, const std::wstring& text);
    // The text of an id, or null when the table has none.
    const std::wstring* Find(int32_t id) const;
    bool Contains(int32_t id) const { return Find(id) != nullptr; }
    size_t GetCount() const { return m_texts.size(); }
    // Every id in ascending order.
    std::vector<int32_t> GetIds() const;
    void Clear() { m_texts.clear(); }

    // The process-wide table; none until a program installs one. It must outlive its use.
    static void Install(const ZRN_StringTable* table);
    static const ZRN_StringTable* GetInstalled();

private:
    std::map<uint16_t, std::wstring> m_texts;
};
