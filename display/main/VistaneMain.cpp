// The display program's entry point.
#include <QApplication>
#include "display/VistaneApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    CVistaneApp app;
    return app.Run();
}
