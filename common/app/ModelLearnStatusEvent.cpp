/*
 * Manages what a learn event owns of its device and its sequence. Two flags decide what
 * DeleteOwned frees, and the destructor and both assignments go through it. A move copies the
 * fields and then clears the source's flags, so the ownership passes to the target.
 */
#include "app/ModelLearnStatusEvent.h"
#include "camera/Camera.h"
#include "comm/Message.h"

ZRN_ModelLearnStatusEvent::ZRN_ModelLearnStatusEvent(ZRN_Message* sequence, int32_t kind, ZRN_Camera* device,
                                                     bool ownsDevice, bool ownsSequence)
    : m_sequence(sequence), m_kind(kind), m_device(device), m_ownsDevice(ownsDevice), m_ownsSequence(ownsSequence) {}

ZRN_ModelLearnStatusEvent::~ZRN_ModelLearnStatusEvent() { DeleteOwned(); }

ZRN_ModelLearnStatusEvent::ZRN_ModelLearnStatusEvent(const ZRN_ModelLearnStatusEvent& other)
    : ZRN_ModelEvent(other), m_sequence(other.m_sequence), m_kind(other.m_kind), m_device(other.m_device),
      m_ownsDevice(other.m_ownsDevice), m_ownsSequence(other.m_ownsSequence) {}

ZRN_ModelLearnStatusEvent::ZRN_ModelLearnStatusEvent(ZRN_ModelLearnStatusEvent&& other) noexcept
    : ZRN_ModelEvent(other), m_sequence(other.m_sequence), m_kind(other.m_kind), m_device(other.m_device),
      m_ownsDevice(other.m_ownsDevice), m_ownsSequence(other.m_ownsSequence) {
    // The source keeps its pointers but no longer owns them, so its destructor frees nothing.
    other.m_ownsDevice = false;
    other.m_ownsSequence = false;
}

ZRN_ModelLearnStatusEvent& ZRN_ModelLearnStatusEvent::operator=(const ZRN_ModelLearnStatusEvent& other) {
    // Without this test, DeleteOwned would free the objects and null the pointers that are about
    // to be copied.
    if (this == &other) return *this;
    DeleteOwned();
    m_model = other.m_model;
    m_sequence = other.m_sequence;
    m_kind = other.m_kind;
    m_device = other.m_device;
    m_ownsDevice = other.m_ownsDevice;
    m_ownsSequence = other.m_ownsSequence;
    return *this;
}

ZRN_ModelLearnStatusEvent& ZRN_ModelLearnStatusEvent::operator=(ZRN_ModelLearnStatusEvent&& other) noexcept {
    if (this == &other) return *this;
    *this = static_cast<const ZRN_ModelLearnStatusEvent&>(other);
    // The copy assignment above has freed this event's old objects and copied the flags; clearing
    // them in the source completes the handover.
    other.m_ownsDevice = false;
    other.m_ownsSequence = false;
    return *this;
}

void ZRN_ModelLearnStatusEvent::DeleteOwned() {
    // A sink that has cleared m_ownsDevice keeps its camera past this point. The sequence is given
    // up through Release instead of a delete.
    if (m_ownsDevice && m_device) delete m_device;
    if (m_ownsSequence && m_sequence) m_sequence->Release();
    // Both pointers are nulled, owned or not, so a second call does nothing.
    m_device = nullptr;
    m_sequence = nullptr;
}
