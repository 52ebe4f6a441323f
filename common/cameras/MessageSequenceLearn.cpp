/*
 * Works through a list of links one at a time. Step 1 takes the front record off the list and
 * starts a link sequence for it as a child; step 2 collects that child's cameras and either sets
 * the counter back for the next record or lets it run on to the report in step 3. The list
 * therefore holds just the links still to be tried. Cameras move from the child's queue into
 * m_found, which owns them until the caller takes them out or the destructor deletes them.
 */
#include "cameras/MessageSequenceLearn.h"
#include <new>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "cameras/MessageSequenceLearnLink.h"
#include "comm/CameraCommParams.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceLearn::ZRN_MessageSequenceLearn() = default;

ZRN_MessageSequenceLearn::~ZRN_MessageSequenceLearn() {
    // A link still running is released before the cameras go.
    ReleaseChildren();
    for (ZRN_Camera* camera : m_found) delete camera;
    m_found.clear();
}

ZRN_Status ZRN_MessageSequenceLearn::SetDevices(const ZRN_LearnDeviceList& devices) {
    // The copy is needed: StartNextLink removes records as it goes, and the caller's list must not
    // shrink with it.
    m_devices = devices;
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_MessageSequenceLearn::TakeFoundCamera() {
    if (m_found.empty()) return nullptr;
    ZRN_Camera* camera = m_found.front();
    m_found.pop_front();
    return camera;
}

ZRN_Status ZRN_MessageSequenceLearn::Run() {
    m_sequenceTimer.Start();
    m_step = 0;
    return RunStep();
}

ZRN_Status ZRN_MessageSequenceLearn::StartNextLink() {
    m_current.Clear();
    // With an empty list this fails, so a learn without records ends in its first step with an
    // error and no report.
    ZRN_Status st = m_devices.GetDevice(0, m_current);
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    m_devices.RemoveDevice(0);
    auto* link = new (std::nothrow) ZRN_MessageSequenceLearnLink();
    if (!link) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED));
    st = link->Init(m_current);
    if (st != ZRN_STATUS_OK) {
        // The link has not been handed to StepDone yet, so it is released here.
        link->Release();
        return StepDone(nullptr, false, ZRN_FAIL(st));
    }
    return StepDone(link, false, ZRN_STATUS_OK);
}

ZRN_Status ZRN_MessageSequenceLearn::Report() {
    ZRN_LOG(ZRN_LOG_INFO, L"Learn found %d devices total:", static_cast<int>(m_found.size()));
    ZRN_Status status = GetOwnStatus();
    if (!m_found.empty()) {
        for (ZRN_Camera* camera : m_found) {
            std::wstring name, protocolText, transportText;
            if (ZRN_IDeviceProperties* properties = camera->GetDeviceProperties()) name = properties->GetDeviceName();
            ZRN_CameraCommParams* comm = camera->GetCommParams();
            MessageProtocolText(protocolText, camera->GetProtocol());
            EthernetTransportText(transportText, comm ? comm->GetTransportType() : -1);
            ZRN_LOG(ZRN_LOG_INFO, L"   '%S' - '%S' at address '%S' %S/%S", name.c_str(), camera->GetDeviceText().c_str(),
                    comm ? comm->GetAddress().GetText().c_str() : L"", protocolText.c_str(), transportText.c_str());
        }
        // One camera is enough for success, whatever the last link ended with; the sequence's own
        // status counts only when nothing was found.
        status = ZRN_STATUS_OK;
    } else {
        ZRN_LOG(ZRN_LOG_INFO,
                L"Hint: If you are looking for a device with a misconfigured IP Address, try selecting the option");
        ZRN_LOG(ZRN_LOG_INFO,
                L"   \"Use broadcast to find devices with misconfigured IP addresses\" in the Find Devices dialog box.");
    }
    ZRN_LOG(ZRN_LOG_MSGSEQ, L"Learn: step %d. --- Success", m_step);
    return StepDone(nullptr, true, status);
}

ZRN_Status ZRN_MessageSequenceLearn::LinkDone(bool& ended) {
    ended = false;
    auto* link = dynamic_cast<ZRN_MessageSequenceLearnLink*>(GetFirstChild());
    ZRN_Status s = GetStatus();
    if (link) {
        bool takeOver = false;
        switch (s) {
            case ZRN_STATUS_OK:
                takeOver = true;
                break;
            case ZRN_STATUS_TIME_OUT:
            case ZRN_STATUS_ABORT:
            case ZRN_STATUS_SHUTTING_DOWN:
                // A link cut short still counts when it found something. A link that found two
                // cameras and then timed out gives both to m_found and goes on as status OK.
                if (link->GetFoundCount() > 0) {
                    takeOver = true;
                    s = ZRN_STATUS_OK;
                } else if (s == ZRN_STATUS_TIME_OUT) {
                    ZRN_LOG(ZRN_LOG_INFO, L"Learn time out on link '%S'", m_current.ToString().c_str());
                }
                break;
            default:
                break;
        }
        if (takeOver) {
            while (ZRN_Camera* camera = link->TakeFoundCamera()) m_found.push_back(camera);
        }
    }
    // In recover mode the first link with a camera ends the learn, even with records left in the
    // list.
    const bool stop = m_devices.GetCount() == 0 || (m_devices.GetRecover() != 0 && !m_found.empty()) ||
                      s == ZRN_STATUS_ABORT;
    if (!stop) {
        // The finished link goes before the next one starts.
        ReleaseChildren();
        // RunStep counts up before it switches, so 0 leads to step 1 and the next record.
        m_step = 0;
        return ZRN_STATUS_OK;
    }
    if ((s == ZRN_STATUS_ABORT || s == ZRN_STATUS_SHUTTING_DOWN) && m_found.empty()) {
        ended = true;
        return StepDone(nullptr, false, ZRN_FAIL(s));
    }
    // Cameras from earlier links count too: if link 1 found two and link 2, the last, times out,
    // the learn still ends OK.
    if (!m_found.empty() && (s == ZRN_STATUS_ABORT || s == ZRN_STATUS_SHUTTING_DOWN || s == ZRN_STATUS_TIME_OUT))
        s = ZRN_STATUS_OK;
    // The learn ends with the last link's failure: why it failed goes with it, where known.
    if (s != ZRN_STATUS_OK && link && GetFailureReason().empty()) SetFailureReason(link->GetFailureReason());
    // Only now may the child go, since its failure reason was read just above.
    ReleaseChildren();
    SetStatus(s);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceLearn::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Learn step %d", m_step);
        switch (m_step) {
            case 1:
                return StartNextLink();
            case 2: {
                bool ended = false;
                const ZRN_Status st = LinkDone(ended);
                if (ended) return st;
                continue;  // step 1 (the next link) or step 3 (the report)
            }
            default:
                return Report();
        }
    }
}
