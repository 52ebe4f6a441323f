#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The SNMP community of the controller's NTCIP requests: one value for the whole process, taken
// from the controller's setting "NtcipCommunity" (default "kobalt"). Requests carry it, and a
// reply is accepted only when it carries the same community; with the default, its spelling
// with a capital first letter is accepted too, as cameras in the field answer with either.
//
// The community is a secret of the link: it never reaches a log line, a status text or a byte
// dump. Traces show MASK_TEXT in its place, and dumps replace its bytes with MASK_BYTE.
class ZRN_NtcipCommunity {
public:
    static constexpr const char* DEFAULT = "kobalt";
    static constexpr const wchar_t* MASK_TEXT = L"(masked)";
    static constexpr uint8_t MASK_BYTE = '*';

    // The community requests carry now.
    static std::string Get();
    static void Set(const std::string& community);
    // Takes the community from the controller's setting (its text in UTF-8).
    static void ApplySetting();

    // Whether a received community answers to the expected one: equal in full, or, when the
    // expected one is the default, its capitalised spelling.
    static bool Matches(const std::string& expected, const std::string& received);
    static bool IsAccepted(const std::string& received) { return Matches(Get(), received); }

    // Replaces with MASK_BYTE every byte of the data that belongs to an occurrence of the
    // current community or of a spelling it accepts (empty communities mask nothing). A second
    // guard for dumps of bytes whose structure cannot be read.
    static void MaskOccurrences(uint8_t* data, size_t length);
};
