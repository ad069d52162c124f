// Shows the main window and saves a picture of each page: main-page0.png and main-page1.png in
// the given folder. Register a port first (e.g. the simulated transmitter) for a port in the list.
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStackedWidget>
#include <QTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto *pages = window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    if (!pages)
        return 1;
    bool ok = true;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QTest::qWait(200);
        const QString file = QDir(dir).filePath(QStringLiteral("main-page%1.png").arg(page));
        ok = window.grab().save(file) && ok;
    }
    return ok ? 0 : 1;
}
