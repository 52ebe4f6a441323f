#pragma once
#include <cstdint>

// An event that knows which operation of its sink type to call.
template <class Sink>
class ZRN_EventT {
public:
    virtual ~ZRN_EventT() = default;
    // Calls exactly one operation of the sink with this event and returns its result.
    virtual int32_t Dispatch(Sink* sink) = 0;
};
