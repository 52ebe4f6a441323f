/*
 * Ties the numeric id of a resource to its accelerator entries.
 */
#pragma once
#include <cstdint>
#include <vector>
#include "core/AcceleratorEntry.h"

// An accelerator table resource.
class ZRN_AcceleratorTable {
public:
    int32_t m_id = 0;
    std::vector<ZRN_AcceleratorEntry> m_entries;
};
