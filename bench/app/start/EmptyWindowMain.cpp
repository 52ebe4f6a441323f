// The reference program of the start benchmark: an empty main window of the controller's first
// size, shown maximized as the controller shows its own on a default profile, then the event loop.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(1024, 768);
    window.showMaximized();
    return QApplication::exec();
}
