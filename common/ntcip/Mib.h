#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

class ZRN_MibObject;
class ZRN_ObjectIdentifier;
struct ZRN_MibObjectDefinition;

// The process-wide table of the SNMP objects the system sends and answers: the NTCIP 1201
// global objects and the NTCIP 1205 camera objects, in ascending identifier order (no
// identifier begins another, which the binary search relies on).
//
// The table is loaded exactly once (std::call_once): by the NTCIP registration function at
// start-up, or by the first search, whichever comes first; after that every thread only reads
// it. Unload frees it at program exit, once the Worker and the transports have stopped; nothing
// loads after it.
class ZRN_Mib {
public:
    // Registers the camera objects on the first call; later calls log that the table is loaded.
    static ZRN_Status LoadNtcip1205();
    // Deletes every object. Always 0.
    static ZRN_Status Unload();

    // The object whose identifier begins the name, with the one sub-identifier after it as the
    // index: 0; the object with 105 or 201 when not exactly one sub-identifier follows; a null
    // object and 392 when no object's identifier begins the name.
    static ZRN_Status FindByOid(const ZRN_ObjectIdentifier& name, ZRN_MibObject*& object, uint32_t& index);
    // The object with that number; a null object and 100 (logged) when there is none.
    static ZRN_Status FindById(uint32_t id, ZRN_MibObject*& object);

    static size_t GetObjectCount();
    // The object at a position of the table (null beyond its end).
    static ZRN_MibObject* GetObjectAt(size_t position);

    // Appends one object per definition, in the definitions' order. 0, or 101.
    static ZRN_Status AddDefinitions(const ZRN_MibObjectDefinition* definitions, size_t count);

private:
    static void EnsureLoaded();
};
