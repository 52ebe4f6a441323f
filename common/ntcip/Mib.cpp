/*
 * Holds the lookups over the shared object table in ZRN_MibState. Each lookup first calls
 * EnsureLoaded and then reads without a lock, so none may overlap Unload. Returned pointers belong
 * to the table and end with Unload.
 */
#include "ntcip/Mib.h"
#include <memory>
#include <new>
#include <vector>
#include "core/LogSite.h"
#include "ntcip/MibObject.h"
#include "ntcip/MibState.h"

ZRN_SOURCE_FILE();

void ZRN_Mib::EnsureLoaded() {
    ZRN_MibState& state = ZRN_MibState::Get();
    // The acquire pairs with the release in LoadNtcip1205: a thread that sees the flag set also
    // sees the filled table.
    if (!state.m_loaded.load(std::memory_order_acquire)) LoadNtcip1205();
}

ZRN_Status ZRN_Mib::Unload() {
    ZRN_MibState& state = ZRN_MibState::Get();
    std::lock_guard<std::mutex> lock(state.m_loadLock);
    state.m_objects.clear();
    // Unloaded, the table is loaded again by its next use: a controller started again in the
    // same process finds its objects.
    state.m_loaded.store(false, std::memory_order_release);
    return ZRN_STATUS_OK;
}

// Takes no lock and appends without sorting. After a failure the objects already added stay in the
// table; LoadNtcip1205 clears them.
ZRN_Status ZRN_Mib::AddDefinitions(const ZRN_MibObjectDefinition* definitions, size_t count) {
    if (!definitions && count != 0) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    std::vector<std::unique_ptr<ZRN_MibObject>>& objects = ZRN_MibState::Get().m_objects;
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<ZRN_MibObject> object(new (std::nothrow) ZRN_MibObject(definitions[i]));
        if (!object) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        objects.push_back(std::move(object));
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Mib::FindByOid(const ZRN_ObjectIdentifier& name, ZRN_MibObject*& object, uint32_t& index) {
    EnsureLoaded();
    const std::vector<std::unique_ptr<ZRN_MibObject>>& objects = ZRN_MibState::Get().m_objects;
    object = nullptr;
    int64_t low = 0;
    // Signed, since high is -1 for an empty table.
    int64_t high = static_cast<int64_t>(objects.size()) - 1;
    while (high >= low) {
        const int64_t middle = (low + high) / 2;
        ZRN_MibObject* candidate = objects[static_cast<size_t>(middle)].get();
        const ZRN_ObjectIdentifier& id = candidate->GetIdentifier();
        if (id.IsPrefixOf(name)) {
            object = candidate;
            return id.GetIndexAfterPrefix(name, index);
        }
        if (id.IsLessThan(name)) low = middle + 1;
        else high = middle - 1;
    }
    return ZRN_FAIL(ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME);
}

ZRN_Status ZRN_Mib::FindById(uint32_t id, ZRN_MibObject*& object) {
    EnsureLoaded();
    // Scanned one by one because the numbers do not follow the table order: globalTime, number 1,
    // comes ninth.
    for (const auto& candidate : ZRN_MibState::Get().m_objects) {
        if (candidate->GetId() == id) {
            object = candidate.get();
            return ZRN_STATUS_OK;
        }
    }
    object = nullptr;
    ZRN_LOG(ZRN_LOG_ERROR, L"MIB object with ID of %d (%X) not found", static_cast<int>(id), id);
    return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
}

size_t ZRN_Mib::GetObjectCount() {
    EnsureLoaded();
    return ZRN_MibState::Get().m_objects.size();
}

ZRN_MibObject* ZRN_Mib::GetObjectAt(size_t position) {
    EnsureLoaded();
    const auto& objects = ZRN_MibState::Get().m_objects;
    return position < objects.size() ? objects[position].get() : nullptr;
}
