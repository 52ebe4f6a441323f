#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include "ntcip/MibObject.h"

// The object table's process-wide state, shared by the table's search and its loader.
struct ZRN_MibState {
    static ZRN_MibState& Get() {
        static ZRN_MibState state;
        return state;
    }

    std::mutex m_loadLock;  // held while the table is loaded or unloaded
    std::atomic<bool> m_loaded{false};
    std::vector<std::unique_ptr<ZRN_MibObject>> m_objects;
};
