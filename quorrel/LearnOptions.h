#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "comm/NetworkInterface.h"
#include "core/Status.h"

class ZRN_LearnDeviceList;

// What a device search covers: the communications links and the protocols to try on them, with
// the two Ethernet options. Link items carry 1 for the link named exactly "Ethernet" and 2 for a
// serial link; protocol items carry a message protocol number.
class ZRN_LearnOptions {
public:
    struct Item {
        std::wstring text;
        int32_t value = 0;
        bool checked = false;
    };
    enum : int32_t { ZRN_LINK_ETHERNET = 1, ZRN_LINK_SERIAL = 2 };
    enum ProtocolKind : int32_t { ZRN_KIND_NONE = 0, ZRN_KIND_ETHERNET, ZRN_KIND_SERIAL, ZRN_KIND_EITHER };
    // Where the local adapters come from when subnet broadcast records are made.
    using InterfaceEnumerator = std::function<ZRN_Status(std::vector<ZRN_NetworkInterface>&)>;

    std::vector<Item> links;
    std::vector<Item> protocols;
    bool broadcast = false;
    bool recover = false;

    static int32_t LinkValue(const std::wstring& text) { return text == L"Ethernet" ? ZRN_LINK_ETHERNET : ZRN_LINK_SERIAL; }
    static ProtocolKind KindOfProtocol(int32_t messageProtocol);
    // The port a protocol is searched on over Ethernet (0: none) and its device id (-1: none).
    static int32_t EthernetPort(int32_t messageProtocol);
    static int32_t SearchDeviceId(int32_t messageProtocol);

    // One record per checked link and protocol that fit together, plus one per local IPv4
    // subnet for every all-hosts broadcast record; the list takes both flags.
    ZRN_Status MakeDeviceList(ZRN_LearnDeviceList& list) const;

    // Replaces the adapter enumeration (null: the system's).
    static void SetInterfaceEnumerator(InterfaceEnumerator enumerator);
};
