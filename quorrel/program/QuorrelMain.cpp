// The controller program: the QApplication, the resources, the application object and its run.
#include <QApplication>
#include <QString>
#include <QStringList>
#include "QuorrelApp.h"
#include "platform/ui/Resources.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorrel"));
    ZRN_Resources resources;
    resources.Load(QStringLiteral(":/quorrel/Quorrel.rc"));
    ZRN_Resources::Install(&resources);
    int code = 0;
    {
        ZRN_QuorrelApp app;
        app.SetArguments(QApplication::arguments());
        code = app.Run();
    }
    ZRN_Resources::Install(nullptr);
    return code;
}
