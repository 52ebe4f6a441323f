#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "app/Event.h"
#include "core/Status.h"

// The sinks of one kind of event, in the order they were added. Used on the UI thread only.
// A sink may add or remove sinks (itself included) while the source fires: a removed sink is
// not called any more, a sink added during a delivery hears from the next event on. The
// source's owner may set a follower: a sink that hears every event after the listed sinks,
// whatever they answered, for the owner's own follow-up of what the windows did.
template <class Sink>
class ZRN_EventSourceT {
public:
    ZRN_EventSourceT() = default;
    virtual ~ZRN_EventSourceT() = default;
    ZRN_EventSourceT(const ZRN_EventSourceT&) = delete;
    ZRN_EventSourceT& operator=(const ZRN_EventSourceT&) = delete;

    // 200 for a null sink, 201 for a sink already listed.
    virtual ZRN_Status Add(Sink* sink) {
        if (!sink) return ZRN_STATUS_INVALID_PARAMETER;
        if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) return ZRN_STATUS_INVALID_CALL;
        m_sinks.push_back(sink);
        return ZRN_STATUS_OK;
    }
    // 200 when the sink is not listed.
    virtual ZRN_Status Remove(Sink* sink) {
        auto it = sink ? std::find(m_sinks.begin(), m_sinks.end(), sink) : m_sinks.end();
        if (it == m_sinks.end()) return ZRN_STATUS_INVALID_PARAMETER;
        if (m_firing > 0) {
            *it = nullptr;  // the walk in progress skips the hole; compacted when it ends
            m_holes = true;
        } else {
            m_sinks.erase(it);
        }
        return ZRN_STATUS_OK;
    }
    // Delivers the event to every sink but the one to skip; the first non-zero result stops the
    // delivery and is returned.
    virtual int32_t Fire(ZRN_EventT<Sink>& event, Sink* skip) {
        int32_t result = 0;
        const size_t count = m_sinks.size();
        ++m_firing;
        for (size_t i = 0; i < count && i < m_sinks.size(); ++i) {
            Sink* sink = m_sinks[i];
            if (!sink || sink == skip) continue;
            result = event.Dispatch(sink);
            if (result != 0) break;
        }
        if (m_follower && m_follower != skip) event.Dispatch(m_follower);
        if (--m_firing == 0 && m_holes) {
            m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), nullptr), m_sinks.end());
            m_holes = false;
        }
        return result;
    }

    // The follower (not listed, not counted); null for none.
    void SetFollower(Sink* follower) { m_follower = follower; }

    size_t GetCount() const {
        return static_cast<size_t>(std::count_if(m_sinks.begin(), m_sinks.end(), [](Sink* s) { return s != nullptr; }));
    }
    bool Contains(Sink* sink) const {
        return sink && std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end();
    }

private:
    std::vector<Sink*> m_sinks;
    Sink* m_follower = nullptr;
    int m_firing = 0;
    bool m_holes = false;
};
