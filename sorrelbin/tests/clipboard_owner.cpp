// Another program for the smoke test: puts a text on the desktop clipboard and keeps it for a
// while (on X11 the text goes when its owner ends).
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QGuiApplication::clipboard()->setText(args[1]);
    QTimer::singleShot(args[2].toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
