/*
 * Keeps the text overlays of a video window and the links to its host window and device. The list
 * of text elements owns them: they are created by name on demand, drawn in list order, and deleted
 * on removal or with the scene. Status texts get a name derived from the component's source, so a
 * later text for the same source finds the same element again. A single timer slot hides a timed
 * element when the host calls back. Changes to the list happen under the scene's lock, and
 * repaints are requested after the block holding it has closed.
 */
#include "scene/VideoScene.h"
#include <algorithm>
#include <cstdio>
#include <new>
#include "core/LogSite.h"
#include "scene/VideoSceneDeviceOverlayText.h"
#include "scene/VideoSceneWindowHost.h"
#include "video/VideoComponent.h"

ZRN_SOURCE_FILE();

ZRN_VideoScene::~ZRN_VideoScene() {
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoSceneDeviceOverlayText* element : m_textElements) delete element;
    m_textElements.clear();
}

ZRN_Status ZRN_VideoScene::SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                            ZRN_VideoFrameAllocator* allocator) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoSceneElement::SetDisplayFormat(displaySize, format, allocator);
    // Reaches only the elements already in the list; one created later gets its format in
    // FindOrCreateTextElementLocked.
    for (ZRN_VideoSceneDeviceOverlayText* element : m_textElements)
        element->SetDisplayFormat(displaySize, format, allocator);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::SetViewRect(const ZRN_Rect& rect) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoSceneElement::SetViewRect(rect);
    for (ZRN_VideoSceneDeviceOverlayText* element : m_textElements) element->SetViewRect(rect);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::SetHost(ZRN_VideoSceneWindowHost* host) {
    ZRN_Lock lock(m_lock);
    // The timer belongs to the old host, so it has to be stopped before m_host is replaced. The
    // element is hidden at once because no callback will come to do it.
    if (m_host && m_timedElement) {
        m_host->StopTimer(m_timerId);
        m_timedElement->SetVisible(false);
    }
    m_host = host;
    m_timedElement = nullptr;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::ClearHost() { return SetHost(nullptr); }

ZRN_Status ZRN_VideoScene::SetDevice(ZRN_VideoDevice* device) {
    ZRN_Lock lock(m_lock);
    m_device = device;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::ReleaseDevice() {
    ZRN_Lock lock(m_lock);
    // The fonts go first, while the device they were made for is still set.
    for (ZRN_VideoSceneDeviceOverlayText* element : m_textElements) element->ReleaseFont();
    m_device = nullptr;
    return ZRN_STATUS_OK;
}

ZRN_VideoDevice* ZRN_VideoScene::GetDevice() {
    ZRN_Lock lock(m_lock);
    return m_device;
}

// This and the next three methods are neutral defaults, so a derived scene overrides only those it
// supports.
void ZRN_VideoScene::OnResize(ZRN_VideoDevice*, int32_t, int32_t) {}

void ZRN_VideoScene::SetShowStatistics(bool) {}

bool ZRN_VideoScene::IsShowStatistics() { return false; }

ZRN_Status ZRN_VideoScene::RenderVideo(ZRN_VideoRenderContext&) { return ZRN_STATUS_OK; }

// The lock is held for the whole pass, so no element can be deleted while it draws.
ZRN_Status ZRN_VideoScene::RenderVisibleElements(ZRN_VideoRenderContext& context) {
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoSceneDeviceOverlayText* element : m_textElements)
        if (element->IsVisible()) element->Render(context);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::GetStatusElementName(ZRN_VideoComponent* component, std::wstring& name) {
    const void* key = component ? static_cast<const void*>(component->FindSource()) : static_cast<const void*>(this);
    // The star takes the width from the argument, two digits per pointer byte. With 8-byte
    // pointers, address 0x7F3A10 gives "VideoScene.Status.0x00000000007F3A10": 20 characters plus
    // 16, well within the 64.
    wchar_t text[64];
    std::swprintf(text, 64, L"VideoScene.Status.0x%0*llX", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(key)));
    name = text;
    return ZRN_STATUS_OK;
}

// There is one slot and one timer id, so the last call wins: the timer hides only the element
// given last, and zero cancels whichever element was armed. Without a host nothing is armed.
ZRN_Status ZRN_VideoScene::ShowElementTimed(ZRN_VideoSceneElement* element, uint32_t milliseconds) {
    ZRN_Lock lock(m_lock);
    if (!m_host) return ZRN_STATUS_OK;
    if (milliseconds != 0) {
        m_timedElement = element;
        m_host->StartTimer(m_timerId, milliseconds);
    } else {
        m_timedElement = nullptr;
        m_host->StopTimer(m_timerId);
    }
    return ZRN_STATUS_OK;
}

void ZRN_VideoScene::OnTimer(int32_t id, uint32_t) {
    ZRN_Lock lock(m_lock);
    // Stopping the timer here makes it fire once per arming, even when the slot was emptied in the
    // meantime.
    if (m_host) m_host->StopTimer(id);
    if (m_timedElement) {
        m_timedElement->SetVisible(false);
        m_timedElement = nullptr;
    }
}

void ZRN_VideoScene::Invalidate(const ZRN_Rect* rect) {
    // The pointer is copied under the lock and used after it, so the host is not called with this
    // method's lock held. Callers close their own locked block first for the same reason.
    ZRN_VideoSceneWindowHost* host;
    {
        ZRN_Lock lock(m_lock);
        host = m_host;
    }
    if (host) host->Invalidate(rect);
}

// The caller must hold m_lock. The names are compared one by one, and created tells the caller
// whether first-time defaults are still to be set. The list keeps ownership of the element handed
// out.
ZRN_Status ZRN_VideoScene::FindOrCreateTextElementLocked(const std::wstring& name,
                                                         ZRN_VideoSceneDeviceOverlayText*& element, bool& created) {
    element = nullptr;
    created = false;
    for (ZRN_VideoSceneDeviceOverlayText* candidate : m_textElements) {
        if (candidate->GetName() == name) {
            element = candidate;
            return ZRN_STATUS_OK;
        }
    }
    ZRN_VideoSceneDeviceOverlayText* made = new (std::nothrow) ZRN_VideoSceneDeviceOverlayText(name);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_textElements.push_back(made);
    made->SetDisplayFormat(m_displaySize, m_format, m_allocator);
    made->SetViewRect(m_viewRect);
    element = made;
    created = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::FindOrCreateTextElement(const std::wstring& name, ZRN_VideoSceneDeviceOverlayText*& element) {
    {
        ZRN_Lock lock(m_lock);
        bool created = false;
        ZRN_Status st = FindOrCreateTextElementLocked(name, element, created);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::CreateStatusElement(ZRN_VideoComponent* component, ZRN_VideoSceneDeviceOverlayText*& element) {
    element = nullptr;
    std::wstring name;
    ZRN_Status st = GetStatusElementName(component, name);
    if (st == ZRN_STATUS_OK) st = FindOrCreateTextElement(name, element);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    element->SetStatus(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::RemoveTextElement(ZRN_VideoComponent* component, ZRN_VideoSceneDeviceOverlayText*& element) {
    {
        ZRN_Lock lock(m_lock);
        // Only an element of the list is looked at: the caller's pointer may be stale.
        auto it = std::find(m_textElements.begin(), m_textElements.end(), element);
        if (!element || it == m_textElements.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        std::wstring statusName;
        GetStatusElementName(component, statusName);
        if (element->GetName() == statusName) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        m_textElements.erase(it);
        // The slot must not outlive the element, or OnTimer would call into deleted memory. The
        // host's timer may still run; OnTimer then finds the slot empty.
        if (m_timedElement == element) m_timedElement = nullptr;
        delete element;
        element = nullptr;
    }
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::DeleteMarkedElements() {
    {
        ZRN_Lock lock(m_lock);
        for (auto it = m_textElements.begin(); it != m_textElements.end();) {
            if ((*it)->IsStatus()) {
                if (m_timedElement == *it) m_timedElement = nullptr;
                delete *it;
                // erase returns the following position, so the iterator is advanced by hand only
                // when an element is kept.
                it = m_textElements.erase(it);
            } else {
                ++it;
            }
        }
    }
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::ShowStatusText(ZRN_VideoComponent* component, const std::wstring& text,
                                          const ZRN_Color& color, uint32_t milliseconds, bool initialise) {
    std::wstring name;
    GetStatusElementName(component, name);
    {
        ZRN_Lock lock(m_lock);
        ZRN_VideoSceneDeviceOverlayText* element = nullptr;
        bool created = false;
        ZRN_Status st = FindOrCreateTextElementLocked(name, element, created);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        element->SetStatus(true);
        // An existing element keeps its font height and rectangle unless initialise is set, so a
        // second text for the same source changes just the text, colour, layout, visibility and
        // timing.
        if (initialise || created) {
            element->SetFontHeight(22);
            element->SetRect(ZRN_Rect(100, 100, 200, 200));
        }
        element->SetText(text);
        element->SetColor(color);
        element->Layout();
        element->SetVisible(true);
        // ShowElementTimed takes m_lock again on this thread, so the lock has to be re-entrant.
        ShowElementTimed(element, milliseconds);
    }
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoScene::HideStatusText(ZRN_VideoComponent* component) {
    std::wstring name;
    GetStatusElementName(component, name);
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoSceneDeviceOverlayText* element : m_textElements)
        if (element->GetName() == name) element->SetVisible(false);
    return ZRN_STATUS_OK;
}

size_t ZRN_VideoScene::GetTextElementCount() {
    ZRN_Lock lock(m_lock);
    return m_textElements.size();
}

ZRN_VideoSceneDeviceOverlayText* ZRN_VideoScene::GetTextElement(size_t index) {
    ZRN_Lock lock(m_lock);
    // An index past the end gives null. The scene still owns the element, and the pointer is good
    // only until that element is removed.
    return index < m_textElements.size() ? m_textElements[index] : nullptr;
}
