/*
 * Encodes SNMP messages from the inside out, since each length can be written only once its
 * content is known. Length and Tlv do the basic work, the value helpers wrap their content with
 * them, and Message::Encode nests the parts into a whole datagram. A longOctets of 0 picks the
 * shortest length form, and any other value forces that many length octets, to give a decoder
 * valid but unusual input.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// SNMPv1 datagrams built by hand for the tests, from X.690 and RFC 1157 directly (not through the
// codec): definite lengths in the short form, or in a long form of a given number of octets.
namespace ber {

using Bytes = std::vector<uint8_t>;

// Up to 127 the length is one octet; 200 becomes 81 C8 and 300 becomes 82 01 2C. Forced to two
// octets, 5 becomes 82 00 05. A count too small for n drops its high octets, and the automatic
// form covers lengths below 2^24.
inline Bytes Length(size_t n, int longOctets = 0) {
    if (longOctets == 0 && n < 0x80) return {static_cast<uint8_t>(n)};
    int octets = longOctets;
    if (octets == 0) octets = n < 0x100 ? 1 : n < 0x10000 ? 2 : 3;
    Bytes out{static_cast<uint8_t>(0x80 + octets)};
    for (int k = octets - 1; k >= 0; --k) out.push_back(static_cast<uint8_t>(n >> (8 * k)));
    return out;
}

inline Bytes Tlv(uint8_t tag, const Bytes& content, int longOctets = 0) {
    Bytes out{tag};
    const Bytes length = Length(content.size(), longOctets);
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Integer(int64_t value, int longOctets = 0) {
    Bytes raw;
    for (int k = 7; k >= 0; --k) raw.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k)));
    size_t first = 0;
    // Drops leading octets that merely repeat the sign: 100 becomes 64, 128 stays 00 80 because 80
    // alone would read as negative, and -1 becomes FF. The limit of 7 keeps one octet for zero.
    while (first < 7 && ((raw[first] == 0 && !(raw[first + 1] & 0x80)) || (raw[first] == 0xFF && (raw[first + 1] & 0x80))))
        ++first;
    return Tlv(0x02, Bytes(raw.begin() + static_cast<long>(first), raw.end()), longOctets);
}

inline Bytes Octets(const std::string& text, int longOctets = 0) { return Tlv(0x04, Bytes(text.begin(), text.end()), longOctets); }
inline Bytes OctetBytes(const Bytes& bytes) { return Tlv(0x04, bytes); }
inline Bytes Null() { return {0x05, 0x00}; }

// The content octets of a dotted identifier (first two components folded).
inline Bytes OidContent(const std::string& dotted) {
    std::vector<uint64_t> parts;
    size_t start = 0;
    while (start <= dotted.size()) {
        const size_t dot = dotted.find('.', start);
        // An empty component, as in a doubled or trailing dot, makes stoull throw.
        parts.push_back(std::stoull(dotted.substr(start, dot - start)));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    Bytes out;
    // Base 128 with the high bit set on all octets but the last: 1206 is 9 * 128 + 54 and becomes
    // 89 36.
    auto append = [&](uint64_t v) {
        Bytes groups{static_cast<uint8_t>(v & 0x7F)};
        for (v >>= 7; v; v >>= 7) groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
        out.insert(out.end(), groups.begin(), groups.end());
    };
    // Needs at least two components; 1.3 folds into 43, which is 2B.
    append(parts[0] * 40 + parts[1]);
    for (size_t i = 2; i < parts.size(); ++i) append(parts[i]);
    return out;
}

// An object of the NTCIP tree, named after 1.3.6.1.4.1.1206.4.2.
inline Bytes Oid(const std::string& tail, int longOctets = 0) {
    return Tlv(0x06, OidContent("1.3.6.1.4.1.1206.4.2." + tail), longOctets);
}

inline Bytes Binding(const Bytes& oid, const Bytes& value, int longOctets = 0) {
    return Tlv(0x30, Cat({oid, value}), longOctets);
}

struct Message {
    int64_t version = 0;
    std::string community = "kobalt";
    uint8_t pdu = 0xA2;
    int64_t requestId = 1;
    int64_t errorStatus = 0;
    int64_t errorIndex = 0;
    std::vector<Bytes> bindings;
    int longOctets = 0;  // every length in this long form (0: short where possible)

    // The bindings go in as they were encoded, so longOctets does not change the lengths inside
    // them. Without bindings the list is an empty sequence.
    Bytes Encode() const {
        Bytes list;
        for (const Bytes& b : bindings) list.insert(list.end(), b.begin(), b.end());
        const Bytes pduContent = Cat({Integer(requestId, longOctets), Integer(errorStatus, longOctets),
                                      Integer(errorIndex, longOctets), Tlv(0x30, list, longOctets)});
        return Tlv(0x30,
                   Cat({Integer(version, longOctets), Octets(community, longOctets), Tlv(pdu, pduContent, longOctets)}),
                   longOctets);
    }
};

}  // namespace ber
