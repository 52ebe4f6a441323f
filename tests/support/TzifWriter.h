/*
 * Builds the bytes of a time zone file in memory from the types, transitions and footer that a
 * test fills in. Bytes() only reads those fields, and nothing is checked: transition order and
 * type indexes go out as given.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes small TZif files (version 2) for tests, following the published layout of the format:
// a version 1 block with 32-bit times, a version 2 block with 64-bit times, then the footer line.
struct TzifWriter {
    struct Type {
        int32_t utcOffset;
        bool isDst;
        std::string abbreviation;
    };
    struct Transition {
        int64_t time;
        uint8_t type;
    };
    std::vector<Type> types;
    std::vector<Transition> transitions;
    std::string footer;
    char version = '2';

    std::string Bytes() const {
        std::string out;
        std::string chars;
        std::vector<size_t> index;
        for (const Type& t : types) {
            // Each type points to its name by offset, zero bytes counted: "LMT" then "CET" gives 0
            // and 4.
            index.push_back(chars.size());
            chars += t.abbreviation;
            chars.push_back('\0');
        }
        for (int timeSize : {4, 8}) {
            out += "TZif";
            out.push_back(version);
            out.append(15, '\0');
            // The first three counts stay zero: no UT or standard-time indicators and no leap
            // seconds follow the names.
            const uint32_t counts[6] = {0, 0, 0, static_cast<uint32_t>(transitions.size()),
                                        static_cast<uint32_t>(types.size()), static_cast<uint32_t>(chars.size())};
            for (uint32_t c : counts) Put(out, c, 4);
            for (const Transition& t : transitions) Put(out, static_cast<uint64_t>(t.time), timeSize);
            for (const Transition& t : transitions) out.push_back(static_cast<char>(t.type));
            for (size_t i = 0; i < types.size(); ++i) {
                Put(out, static_cast<uint32_t>(types[i].utcOffset), 4);
                out.push_back(types[i].isDst ? 1 : 0);
                out.push_back(static_cast<char>(index[i]));
            }
            out += chars;
        }
        out += "\n" + footer + "\n";
        return out;
    }

private:
    // Big-endian, as the format demands: 3600 in 4 bytes gives 00 00 0E 10. Bits above the size
    // are dropped.
    static void Put(std::string& out, uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
};
