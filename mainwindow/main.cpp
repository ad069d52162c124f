#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    // Nothing here draws with OpenGL: plain raster windows keep the system's GL driver from
    // being loaded at start-up (and unloaded again at exit).
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication::addLibraryPath(
        QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("./plugins"));

    MainWindow window;
    window.show();
    return app.exec();
}
