#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication::addLibraryPath(
        QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("./plugins"));

    MainWindow window;
    window.show();
    return app.exec();
}
