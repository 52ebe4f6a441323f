// The display program's entry point.
#include <QApplication>
#include "display/VistaneApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    int code = 0;
    {
        CVistaneApp app;
        if (app.InitInstance(QApplication::arguments())) code = QApplication::exec();
        const int exitCode = app.ExitInstance();
        if (exitCode != 0) code = exitCode;
    }
    return code;
}
