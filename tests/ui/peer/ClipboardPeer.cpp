// The other client of the clipboard in the clipboard tests, on the same display:
//   clipboard_peer read <result file>        writes the clipboard's text (UTF-8) to the file
//   clipboard_peer own <text file> <ready file>  puts the file's text (UTF-8) on the clipboard,
//       creates the ready file, and serves the text until another client takes the clipboard
//       (or 60 seconds pass)
// Exit code 0 on success.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("read")) {
        QFile out(args[2]);
        if (!out.open(QIODevice::WriteOnly)) return 2;
        out.write(QGuiApplication::clipboard()->text().toUtf8());
        return 0;
    }
    if (args.size() == 4 && args[1] == QStringLiteral("own")) {
        QFile in(args[2]);
        if (!in.open(QIODevice::ReadOnly)) return 2;
        const QString text = QString::fromUtf8(in.readAll());
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard, text] {
            if (!clipboard->ownsClipboard()) QCoreApplication::exit(0);
        });
        QTimer::singleShot(0, &app, [&args] {
            QFile ready(args[3]);
            if (ready.open(QIODevice::WriteOnly)) ready.write("ready");
        });
        QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
        return app.exec();
    }
    return 1;
}
