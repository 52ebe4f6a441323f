#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include "comm/MessageParent.h"

class ZRN_DeviceSideLinkCallback;
class ZRN_Message;

// The parent of every request a device-side feed hands to a codec. A request completes on
// whatever thread ends it (a relayed request on the camera link's transport thread); the link
// passes it to its feed, which writes the answer. The link outlives its feed while requests are
// open: once the feed has gone, a request that completes is released here with its answer
// unsent, so nothing ever runs on a freed feed. Reference counted: the feed holds one
// reference, every open request another.
class ZRN_DeviceSideLink : public ZRN_MessageParent {
public:
    ZRN_DeviceSideLink(ZRN_DeviceSideLinkCallback* feed, bool allowResetCommands);

    ZRN_Status OnChildDone(ZRN_Message* child) override;

    // Adopts a request and counts it open (one more reference).
    ZRN_Status AddRequest(ZRN_Message* request);
    // Releases a finished request with its children (one reference less).
    void ReleaseRequest(ZRN_Message* request);
    // The feed goes: later completions are released here.
    void DetachFeed();
    void AddReference();
    void ReleaseReference();
    uint32_t GetOpenCount() const { return m_open.load(); }

    bool IsResetAllowed() const { return m_allowResetCommands; }
    // Whether the link a request came in on lets reset commands act ("allow reset commands");
    // false for a request that came from no feed.
    static bool AllowsResetCommands(ZRN_Message& request);

    // ----- The SNMP communities of the feed's entry (empty: the protocol's default).
    void SetCommunities(const std::string& readCommunity, const std::string& writeCommunity);
    // The communities of the link a request came in on; false for a request that came from no
    // feed (both then empty).
    static bool GetCommunities(ZRN_Message& request, std::string& readCommunity, std::string& writeCommunity);

private:
    ~ZRN_DeviceSideLink() override;

    std::mutex m_mutex;
    ZRN_DeviceSideLinkCallback* m_feed;
    const bool m_allowResetCommands;
    std::atomic<uint32_t> m_open{0};
    std::atomic<uint32_t> m_references{1};
    std::string m_readCommunity;   // set before the feed's thread starts
    std::string m_writeCommunity;
};
