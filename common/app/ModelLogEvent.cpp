/*
 * Gives each log event a counted reference of its own on its batch, taken on construction and
 * copying and dropped on destruction; a null batch is allowed.
 */
#include "app/ModelLogEvent.h"
#include "app/ModelLogQueue.h"

ZRN_ModelLogEvent::ZRN_ModelLogEvent(int32_t code, ZRN_ModelLogQueue* batch) : m_code(code), m_batch(batch) {
    if (m_batch) m_batch->AddRef();
}

ZRN_ModelLogEvent::~ZRN_ModelLogEvent() {
    if (m_batch) m_batch->Release();
}

// The class declares no move constructor, so moving an event also lands here and the source keeps
// its reference.
ZRN_ModelLogEvent::ZRN_ModelLogEvent(const ZRN_ModelLogEvent& other)
    : ZRN_ModelEvent(other), m_code(other.m_code), m_batch(other.m_batch) {
    if (m_batch) m_batch->AddRef();
}

ZRN_ModelLogEvent& ZRN_ModelLogEvent::operator=(const ZRN_ModelLogEvent& other) {
    if (this == &other) return *this;
    if (other.m_batch) other.m_batch->AddRef();
    if (m_batch) m_batch->Release();
    m_model = other.m_model;
    m_code = other.m_code;
    // Only the pointer is copied, so both events see the same entries.
    m_batch = other.m_batch;
    return *this;
}
