// The controller program: the QApplication and the program's start-up, run.
#include <QApplication>
#include "QuorrelProgram.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    ZRN_QuorrelProgram program;
    program.SetArguments(QApplication::arguments());
    return program.Run();
}
