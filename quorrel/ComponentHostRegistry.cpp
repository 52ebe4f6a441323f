/*
 * Keeps the process-wide table of component kinds behind the static registry methods of
 * ZRN_ComponentHost.
 */
#include <map>
#include "ComponentHost.h"

namespace {
// Keys compare code unit by code unit, so the order is that of the component commands.
std::map<std::wstring, ZRN_ComponentRegistryEntry>& Registry() {
    // Built on first use, so registering from another static initialiser does not depend on
    // initialisation order.
    static std::map<std::wstring, ZRN_ComponentRegistryEntry> registry;
    return registry;
}
}  // namespace

ZRN_Status ZRN_ComponentHost::RegisterComponent(const ZRN_ComponentRegistryEntry& entry) {
    Registry().emplace(entry.name, entry);
    return ZRN_STATUS_OK;
}

const ZRN_ComponentRegistryEntry* ZRN_ComponentHost::FindRegistryEntry(const std::wstring& name) {
    // Map nodes do not move, so the pointer survives later registrations, until ClearRegistry.
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

std::vector<const ZRN_ComponentRegistryEntry*> ZRN_ComponentHost::GetRegistryEntries() {
    std::vector<const ZRN_ComponentRegistryEntry*> entries;
    for (const auto& [name, entry] : Registry()) entries.push_back(&entry);
    return entries;
}

void ZRN_ComponentHost::ClearRegistry() {
    Registry().clear();
}
