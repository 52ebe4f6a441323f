#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "core/Color.h"
#include "core/CriticalSection.h"
#include "scene/VideoSceneElement.h"
#include "video/VideoSceneSink.h"

class ZRN_VideoComponent;
class ZRN_VideoDevice;
class ZRN_VideoFrame;
class ZRN_VideoSceneDeviceOverlayText;
class ZRN_VideoSceneWindowHost;

// What a video window shows: live video and an ordered list of text elements, drawn through the
// window's device. A scene lives on its window's thread; video components reach it from their own
// threads only through the locked operations of ZRN_VideoSceneSink (status texts, display format,
// frames).
//
// Lock order: the scene's lock before an element's lock, never the other way round; the window is
// invalidated after the scene lock is left.
class ZRN_VideoScene : public ZRN_VideoSceneElement, public ZRN_VideoSceneSink {
public:
    ZRN_VideoScene() = default;
    // Deletes the text elements; the host is not touched.
    ~ZRN_VideoScene() override;

    // Passes the values on to every text element too.
    ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override;
    ZRN_Status SetViewRect(const ZRN_Rect& rect) override;

    virtual ZRN_Status SetHost(ZRN_VideoSceneWindowHost* host);
    virtual ZRN_Status ClearHost();
    virtual ZRN_Status SetDevice(ZRN_VideoDevice* device);
    // Deletes every text element's device font and forgets the device.
    virtual ZRN_Status ReleaseDevice();
    virtual void OnResize(ZRN_VideoDevice* device, int32_t width, int32_t height);
    // A frame the output presents now; the scene copies what it needs and keeps no reference.
    ZRN_Status OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) override = 0;
    virtual void SetShowStatistics(bool show);
    virtual bool IsShowStatistics();
    virtual ZRN_Status RenderVideo(ZRN_VideoRenderContext& context);
    // Renders every visible text element in list order.
    virtual ZRN_Status RenderVisibleElements(ZRN_VideoRenderContext& context);
    // "VideoScene.Status.0x" and the address of the component's pipeline source in upper-case
    // hexadecimal (the scene's own address for a null component).
    virtual ZRN_Status GetStatusElementName(ZRN_VideoComponent* component, std::wstring& name);

    // With a host: a non-zero time arms the host's timer to hide the element; zero cancels it.
    virtual ZRN_Status ShowElementTimed(ZRN_VideoSceneElement* element, uint32_t milliseconds);
    // The host's timer fired: the armed element is hidden.
    virtual void OnTimer(int32_t id, uint32_t time);
    // Asks the host window for a repaint (null: the whole client area).
    virtual void Invalidate(const ZRN_Rect* rect);
    virtual ZRN_Status FindOrCreateTextElement(const std::wstring& name, ZRN_VideoSceneDeviceOverlayText*& element);
    // The shared status element of the component's pipeline, marked for DeleteMarkedElements.
    virtual ZRN_Status CreateStatusElement(ZRN_VideoComponent* component, ZRN_VideoSceneDeviceOverlayText*& element);
    // Removes a text element that is not the component's status element (ZRN_STATUS_INVALID_CALL
    // for that one, ZRN_STATUS_INVALID_PARAMETER for one not in the list).
    virtual ZRN_Status RemoveTextElement(ZRN_VideoComponent* component, ZRN_VideoSceneDeviceOverlayText*& element);
    // Deletes every status element.
    ZRN_Status DeleteMarkedElements() override;
    // A component's status text, all under the scene's lock so that the element cannot go while it
    // changes: the pipeline's status element (created when missing; font height 22 and rectangle
    // 100, 100, 200, 200 when created or when initialise is set) gets the text and colour, is laid
    // out, shown and armed for the time given (0: shown until replaced); then the window is
    // invalidated.
    ZRN_Status ShowStatusText(ZRN_VideoComponent* component, const std::wstring& text, const ZRN_Color& color,
                              uint32_t milliseconds, bool initialise) override;
    // Hides the pipeline's status element when there is one.
    ZRN_Status HideStatusText(ZRN_VideoComponent* component) override;
    // The device, null before SetDevice and after ReleaseDevice.
    ZRN_VideoDevice* GetDevice() override;

    size_t GetTextElementCount();
    ZRN_VideoSceneDeviceOverlayText* GetTextElement(size_t index);

protected:
    // Under the scene's lock: the text element of the name, appended when missing.
    ZRN_Status FindOrCreateTextElementLocked(const std::wstring& name, ZRN_VideoSceneDeviceOverlayText*& element,
                                             bool& created);

    ZRN_VideoSceneWindowHost* m_host = nullptr;
    int32_t m_timerId = 0;
    ZRN_VideoDevice* m_device = nullptr;
    ZRN_VideoSceneElement* m_timedElement = nullptr;
    ZRN_CriticalSection m_lock;
    std::deque<ZRN_VideoSceneDeviceOverlayText*> m_textElements;
};
