// Each dialog under small and large fonts: fixed in size, at the size it was drawn with wherever
// its form fits, larger where the fonts need more room, and never cutting a widget.
#include "cutwidgets.h"
#include "dialoginitreport.h"
#include "dialogopi.h"
#include "dialogsetserialport.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {
const uchar Identity[11] = { 17, 10, 5, 5, 1, 3, 0x0B, 0, 0x00, 0x30, 0x39 };
const uchar Flags[15] = { 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0 };
const char CjkFamily[] = "Noto Sans CJK SC";
// At 7 pixels the style's frames and the text fit as the forms were drawn.
const char CompactFamily[] = "DejaVu Sans";
}

class TestDialogRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { platformFont = QApplication::font(); }
    void cleanup() { QApplication::setFont(platformFont); }
    void room_data();
    void room();

private:
    QFont platformFont;
};

void TestDialogRoom::room_data()
{
    // pixels 0: the platform's own font. keeps: the drawn width / height stays, else it grows.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("keepsWidth");
    QTest::addColumn<bool>("keepsHeight");
    const QSize opi(418, 154), report(352, 270), serial(176, 201);
    QTest::newRow("information, compact font") << "opi" << opi << CompactFamily << 7 << true << true;
    QTest::newRow("information, platform font") << "opi" << opi << "" << 0 << true << false;
    QTest::newRow("information, CJK 12 px") << "opi" << opi << CjkFamily << 12 << true << false;
    QTest::newRow("information, CJK 16 px") << "opi" << opi << CjkFamily << 16 << true << false;
    QTest::newRow("report, compact font") << "report" << report << CompactFamily << 7 << true << true;
    QTest::newRow("report, platform font") << "report" << report << "" << 0 << true << false;
    QTest::newRow("report, CJK 12 px") << "report" << report << CjkFamily << 12 << true << false;
    QTest::newRow("report, CJK 16 px") << "report" << report << CjkFamily << 16 << true << false;
    // The style's least button width and list height already need more than this form's size.
    QTest::newRow("serial, compact font") << "serial" << serial << CompactFamily << 7 << false << false;
    QTest::newRow("serial, platform font") << "serial" << serial << "" << 0 << false << false;
    QTest::newRow("serial, CJK 12 px") << "serial" << serial << CjkFamily << 12 << false << false;
    QTest::newRow("serial, CJK 16 px") << "serial" << serial << CjkFamily << 16 << false << false;
}

void TestDialogRoom::room()
{
    QFETCH(QString, dialog);
    QFETCH(QSize, drawn);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, keepsWidth);
    QFETCH(bool, keepsHeight);

    if (pixels > 0) {
        QFont font(family);
        font.setPixelSize(pixels);
        QApplication::setFont(font);
    }
    QWidget owner;
    std::unique_ptr<QDialog> d;
    if (dialog == "opi")
        d.reset(new DialogOPI(QStringLiteral("智能温度(HART)变送器 V1.05 (2017-04-07)"), Identity, nullptr));
    else if (dialog == "report")
        d.reset(new DialogInitReport(Flags, &owner));
    else
        d.reset(new DialogSetSerialPort(0, 1, 3, 0, 1, 3, nullptr));

    // The size is settled before the dialog is shown.
    const QSize size = d->size();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    const QStringList cut = cutWidgets(d.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    QCOMPARE(d->size(), size);
    QCOMPARE(d->minimumSize(), size);
    QCOMPARE(d->maximumSize(), size);
    if (keepsWidth)
        QCOMPARE(size.width(), drawn.width());
    else
        QVERIFY2(size.width() > drawn.width(), qPrintable(QString::number(size.width())));
    if (keepsHeight)
        QCOMPARE(size.height(), drawn.height());
    else
        QVERIFY2(size.height() > drawn.height(), qPrintable(QString::number(size.height())));
}

QTEST_MAIN(TestDialogRoom)
#include "tst_dialogroom.moc"
