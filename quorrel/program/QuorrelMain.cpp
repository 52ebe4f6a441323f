// The controller program: the QApplication, the resources, the application object and its run.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include "QuorrelApp.h"
#include "cohu/MessageCohu.h"
#include "comm/MessageSequenceUnsupported.h"
#include "hitachi/MessageHitachi454R.h"
#include "http/MessageHttp.h"
#include "http/MessageWsDiscovery.h"
#include "javelin/MessageJavelin.h"
#include "ntcip/MessageNtcip.h"
#include "onvifcam/MessageOnvif.h"
#include "passthrough/MessagePassThrough.h"
#include "pelcod/MessagePelcoD.h"
#include "platform/ui/Resources.h"
#include "zov/MessageZov.h"

namespace {

// Every protocol's messages are made through the message factory, which knows a protocol only
// once its rows are in.
void RegisterMessageFactories() {
    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_MessageNtcip::RegisterFactoryRows();
    ZRN_MessagePelcoD::RegisterFactoryRows();
    ZRN_MessageCohu::RegisterFactoryRows();
    ZRN_MessageJavelin::RegisterFactoryRows();
    ZRN_MessageHitachi454R::RegisterFactoryRows();
    ZRN_MessageOnvif::RegisterFactoryRows();
    ZRN_MessageHttp::RegisterFactoryRows();
    ZRN_MessageWsDiscovery::RegisterFactoryRows();
    ZRN_MessagePassThrough::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorrel"));
    ZRN_Resources resources;
    // The resources are built into the program: without them there is no window to show.
    if (resources.Load(QStringLiteral(":/quorrel/Quorrel.rc")) != ZRN_STATUS_OK) {
        std::fputs("quorrel: the program's resources could not be read\n", stderr);
        return 1;
    }
    ZRN_Resources::Install(&resources);
    RegisterMessageFactories();
    int code = 0;
    {
        ZRN_QuorrelApp app;
        app.SetArguments(QApplication::arguments());
        code = app.Run();
    }
    ZRN_Resources::Install(nullptr);
    return code;
}
