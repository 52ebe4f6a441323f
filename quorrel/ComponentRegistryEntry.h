#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_Component;
struct ZRN_ComponentCreateInfo;

// Creates and creates-the-window of one kind of component; the out pointer is written only on
// success.
using ZRN_ComponentFactory = ZRN_Status (*)(const ZRN_ComponentCreateInfo& info, ZRN_Component*& component);

// One kind of component in the registry: its name, the string id of its caption and its factory.
struct ZRN_ComponentRegistryEntry {
    std::wstring name;
    int32_t captionStringId = 0;
    ZRN_ComponentFactory factory = nullptr;
};
