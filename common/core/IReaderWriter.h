#pragma once
#include "core/Status.h"

class ZRN_Buffer;

// Something that reads or writes a format over a byte stream it is attached to.
class ZRN_IReaderWriter {
public:
    // Keeps the stream (owned when owns is set); a null stream detaches.
    virtual ZRN_Status Attach(ZRN_Buffer* stream, bool owns) = 0;
    virtual ~ZRN_IReaderWriter() = default;
    // Hooks around a change of stream.
    virtual ZRN_Status OnAttach() = 0;
    virtual ZRN_Status OnDetach() = 0;
};
