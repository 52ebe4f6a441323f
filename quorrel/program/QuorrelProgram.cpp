#include "QuorrelProgram.h"
#include <QApplication>
#include <cstdio>
#include "MainFrame.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraClasses.h"
#include "cohu/MessageCohu.h"
#include "comm/MessageSimulator.h"
#include "core/LogSite.h"
#include "platform/ui/MessageBoxes.h"
#include "hitachi/MessageHitachi454R.h"
#include "http/MessageHttp.h"
#include "http/MessageWsDiscovery.h"
#include "javelin/MessageJavelin.h"
#include "ntcip/MessageNtcip.h"
#include "onvifcam/MessageOnvif.h"
#include "passthrough/MessagePassThrough.h"
#include "pelcod/MessagePelcoD.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

// The resources travel inside the program's library as Qt resources under ":/quorrel/"; a static
// library's resources are linked in only when named (and never from inside a namespace).
static void InitProgramResources() { Q_INIT_RESOURCE(quorrel); }

ZRN_QuorrelProgram::ZRN_QuorrelProgram() {
    InitProgramResources();
    QCoreApplication::setApplicationName(QStringLiteral("quorrel"));
    m_resourceStatus = m_resources.Load(QStringLiteral(":/quorrel/Quorrel.rc"),
                                        {QString::fromLatin1(ZRN_STATUS_TEXTS_RESOURCE)});
    if (m_resourceStatus == ZRN_STATUS_OK) ZRN_Resources::Install(&m_resources);
}

ZRN_QuorrelProgram::~ZRN_QuorrelProgram() {
    // The model goes with the exit: still there, the exit has not run.
    if (GetModel()) ExitInstance();
    if (ZRN_Resources::Get() == &m_resources) ZRN_Resources::Install(nullptr);
}

bool ZRN_QuorrelProgram::Start(const QStringList& arguments) {
    SetArguments(arguments);
    return InitInstance();
}

bool ZRN_QuorrelProgram::InitInstance() {
    // Without its resources there is no window to show.
    if (m_resourceStatus != ZRN_STATUS_OK) {
        std::fputs("quorrel: the program's resources could not be read\n", stderr);
        SetExitCode(1);
        return false;
    }
    return ZRN_QuorrelApp::InitInstance();
}

int ZRN_QuorrelProgram::ExitInstance() {
    const int code = ZRN_QuorrelApp::ExitInstance();
    if (ZRN_Resources::Get() == &m_resources) ZRN_Resources::Install(nullptr);
    return code;
}

ZRN_MainFrame* ZRN_QuorrelProgram::GetMainFrame() const { return dynamic_cast<ZRN_MainFrame*>(GetMainWindow()); }

ZRN_Status ZRN_QuorrelProgram::RegisterProtocols() {
    // Every protocol's messages are made through the message factory, which knows a protocol only
    // once its rows are in. The first failure is the answer; the others still register.
    ZRN_Status result = ZRN_STATUS_OK;
    for (ZRN_Status st : {ZRN_MessageZov::RegisterFactoryRows(), ZRN_MessageNtcip::RegisterFactoryRows(),
                          ZRN_MessagePelcoD::RegisterFactoryRows(), ZRN_MessageCohu::RegisterFactoryRows(),
                          ZRN_MessageJavelin::RegisterFactoryRows(), ZRN_MessageHitachi454R::RegisterFactoryRows(),
                          ZRN_MessageOnvif::RegisterFactoryRows(), ZRN_MessageHttp::RegisterFactoryRows(),
                          ZRN_MessageWsDiscovery::RegisterFactoryRows(), ZRN_MessagePassThrough::RegisterFactoryRows(),
                          ZRN_MessageSimulator::Register()}) {
        if (result == ZRN_STATUS_OK && st != ZRN_STATUS_OK) result = st;
    }
    // What no protocol's rows name is answered by the unsupported-operation sequence.
    ZRN_MessageSequenceUnsupported::Register();
    // The cameras found on the links are made from the camera factory's table.
    if (const ZRN_Status st = ZRN_RegisterCameraClasses(); result == ZRN_STATUS_OK && st != ZRN_STATUS_OK) result = st;
    if (result != ZRN_STATUS_OK) return ZRN_FAIL(result);
    return ZRN_STATUS_OK;
}
