/*
 * Tracks each request from AddRequest until ReleaseRequest and steers its completion either to the
 * attached feed or to release on the spot. The open count and the reference count move together,
 * and one mutex orders completions against DetachFeed. The static lookups go from a request back
 * to its link through its parent.
 */
#include "comm/DeviceSideLink.h"
#include "comm/DeviceSideLinkCallback.h"
#include "comm/Message.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_DeviceSideLink::ZRN_DeviceSideLink(ZRN_DeviceSideLinkCallback* feed, bool allowResetCommands)
    : m_feed(feed), m_allowResetCommands(allowResetCommands) {}

ZRN_DeviceSideLink::~ZRN_DeviceSideLink() = default;

ZRN_Status ZRN_DeviceSideLink::AddRequest(ZRN_Message* request) {
    // Counted before AddChild, so the link already holds the request's reference when it becomes a
    // child; a failed adoption undoes both counts.
    AddReference();
    m_open.fetch_add(1);
    const ZRN_Status st = AddChild(request);
    if (st != ZRN_STATUS_OK) {
        m_open.fetch_sub(1);
        ReleaseReference();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

void ZRN_DeviceSideLink::ReleaseRequest(ZRN_Message* request) {
    if (!request) return;
    RemoveChild(request);
    request->Release();
    m_open.fetch_sub(1);
    // Must stay last, as it may delete the link.
    ReleaseReference();
}

ZRN_Status ZRN_DeviceSideLink::OnChildDone(ZRN_Message* child) {
    if (!child) return ZRN_STATUS_OK;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_feed) return m_feed->OnRequestDone(child);
    }
    ZRN_LOG(ZRN_LOG_EVENT, L"Device side - Request completed after its link closed; answer dropped");
    // Runs after the lock's scope has ended, because it can drop the last reference and destroy
    // the mutex.
    ReleaseRequest(child);
    return ZRN_STATUS_OK;
}

void ZRN_DeviceSideLink::DetachFeed() {
    // Waits for a running OnRequestDone to return; calling this from inside that callback would
    // deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_feed = nullptr;
}

void ZRN_DeviceSideLink::AddReference() { m_references.fetch_add(1); }

void ZRN_DeviceSideLink::ReleaseReference() {
    if (m_references.fetch_sub(1) == 1) delete this;
}

bool ZRN_DeviceSideLink::AllowsResetCommands(ZRN_Message& request) {
    auto* link = dynamic_cast<ZRN_DeviceSideLink*>(request.GetParent());
    return link && link->IsResetAllowed();
}

// ----- The SNMP communities of the feed's entry.
void ZRN_DeviceSideLink::SetCommunities(const std::string& readCommunity, const std::string& writeCommunity) {
    m_readCommunity = readCommunity;
    m_writeCommunity = writeCommunity;
}

bool ZRN_DeviceSideLink::GetCommunities(ZRN_Message& request, std::string& readCommunity,
                                        std::string& writeCommunity) {
    readCommunity.clear();
    writeCommunity.clear();
    auto* link = dynamic_cast<ZRN_DeviceSideLink*>(request.GetParent());
    if (!link) return false;
    readCommunity = link->m_readCommunity;
    writeCommunity = link->m_writeCommunity;
    return true;
}
