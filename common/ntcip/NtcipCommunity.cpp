/*
 * Keeps the process-wide community behind one mutex, compares received ones with it and masks it
 * in byte buffers. Get hands out a copy, so comparing and masking run without the lock.
 */
#include "ntcip/NtcipCommunity.h"
#include <cstring>
#include <mutex>
#include "core/TextUtf.h"
#include "xml/SettingsQuorrel.h"

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// Returns a bare reference, so the caller must hold Lock() for as long as it uses it.
std::string& Current() {
    static std::string community = ZRN_NtcipCommunity::DEFAULT;
    return community;
}

const char kCapitalisedDefault[] = "Kobalt";

void MaskAll(uint8_t* data, size_t length, const std::string& pattern) {
    if (pattern.empty() || pattern.size() > length) return;
    // The bound keeps memcmp inside the data: 10 bytes and a pattern of 6 give starts 0 to 4.
    for (size_t i = 0; i + pattern.size() <= length; ++i) {
        if (std::memcmp(data + i, pattern.data(), pattern.size()) != 0) continue;
        std::memset(data + i, ZRN_NtcipCommunity::MASK_BYTE, pattern.size());
    }
}

}  // namespace

std::string ZRN_NtcipCommunity::Get() {
    std::lock_guard<std::mutex> guard(Lock());
    return Current();
}

void ZRN_NtcipCommunity::Set(const std::string& community) {
    std::lock_guard<std::mutex> guard(Lock());
    Current() = community;
}

void ZRN_NtcipCommunity::ApplySetting() {
    Set(ZRN_WideToUtf8(ZRN_SettingsQuorrel::GetInstance().m_ntcipCommunity.Value()));
}

bool ZRN_NtcipCommunity::Matches(const std::string& expected, const std::string& received) {
    if (received == expected) return true;
    // Works one way only: an expected "kobalt" takes "Kobalt" but not "KOBALT", and an expected
    // "Kobalt" refuses "kobalt".
    return expected == DEFAULT && received == kCapitalisedDefault;
}

void ZRN_NtcipCommunity::MaskOccurrences(uint8_t* data, size_t length) {
    if (!data) return;
    const std::string community = Get();
    MaskAll(data, length, community);
    if (community == DEFAULT) MaskAll(data, length, kCapitalisedDefault);
}
