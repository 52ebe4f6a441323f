#pragma once
#include "core/IReaderWriter.h"

// The stream holder of the readers and writers: a stream, owned or not. An owned stream is
// deleted with the object or when another stream is attached.
class ZRN_ReaderWriter : public ZRN_IReaderWriter {
public:
    ZRN_ReaderWriter() = default;
    ZRN_ReaderWriter(const ZRN_ReaderWriter&) = delete;
    ZRN_ReaderWriter& operator=(const ZRN_ReaderWriter&) = delete;

    ZRN_Status Attach(ZRN_Buffer* stream, bool owns) override;
    ~ZRN_ReaderWriter() override;
    ZRN_Status OnAttach() override { return ZRN_STATUS_OK; }
    ZRN_Status OnDetach() override { return ZRN_STATUS_OK; }

    ZRN_Buffer* GetStream() const { return m_stream; }

protected:
    ZRN_Buffer* m_stream = nullptr;
    bool m_owns = false;
};
