/*
 * Replaces or releases the held stream, deleting the old one only when it is owned.
 */
#include "core/ReaderWriter.h"
#include "core/Buffer.h"

ZRN_Status ZRN_ReaderWriter::Attach(ZRN_Buffer* stream, bool owns) {
    if (m_stream && m_owns) {
        // Called before the delete, so an override can still use the old stream.
        OnDetach();
        delete m_stream;
    }
    m_stream = stream;
    m_owns = owns && stream != nullptr;
    if (m_stream) OnAttach();
    return ZRN_STATUS_OK;
}

ZRN_ReaderWriter::~ZRN_ReaderWriter() {
    if (m_stream && m_owns) delete m_stream;
    m_stream = nullptr;
}
