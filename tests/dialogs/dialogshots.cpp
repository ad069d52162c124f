// Shows each dialog with typical contents and saves a picture of it: dialog-<name>.png in the given folder.
#include "dialoginitreport.h"
#include "dialogopi.h"
#include "dialogsetserialport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

// Returns false if the window is never exposed or the PNG cannot be written; the extra 200 ms wait
// lets painting finish before the grab.
static bool save(QWidget *w, const QString &dir, const QString &name)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    QTest::qWait(200);
    const QString file = QDir(dir).filePath(QStringLiteral("dialog-%1.png").arg(name));
    const bool ok = w->grab().save(file);
    w->hide();
    return ok;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The folder comes from the first argument, otherwise the current directory; mkpath creates
    // any missing levels.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    DialogSetSerialPort serial(0, 1, 3, 0, 1, 3, nullptr);
    const uchar identity[11] = { 17, 10, 5, 5, 1, 3, 0x0B, 0, 0x00, 0x30, 0x39 };
    DialogOPI info(QStringLiteral("智能温度(HART)变送器 V1.05 (2017-04-07)"), identity, nullptr);
    QWidget owner;
    const uchar flags[15] = { 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0 };
    DialogInitReport report(flags, &owner);

    // Each save runs before ok is checked, so every dialog is saved even after a failure, and the
    // exit code is 1 if any save failed.
    bool ok = save(&serial, dir, QStringLiteral("setserialport"));
    ok = save(&info, dir, QStringLiteral("opi")) && ok;
    ok = save(&report, dir, QStringLiteral("initreport")) && ok;
    return ok ? 0 : 1;
}
