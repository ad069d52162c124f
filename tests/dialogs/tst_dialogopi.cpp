/*
 * Checks the device-information dialog built from a title and eleven identity bytes: its fixed
 * form, icon and layout, the five lines it derives from the bytes, and that repeated open, accept
 * and delete runs leave no top-level widgets. The identity helper fills the bytes the dialog must
 * ignore with noise, so any line that read one of them would show the noise. shownLines reads the
 * labels top down, in the order the data rows list their expected texts.
 */
#include "dialogopi.h"
#include "fixedformcheck.h"
#include "ui_dialogopi.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QtTest>

using Identity = QByteArray;

class TestDialogOPI : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void labelTexts_data();
    void labelTexts();
    void repeatedRunsLeaveNothingBehind();

private:
    // The arguments land at byte 0 (manufacturer), 1 (type), 5 (software), 6 (hardware) and 8 to
    // 10 (id).
    static Identity identity(
        uchar manufacturer, uchar type, uchar software, uchar hardware, uchar id0, uchar id1, uchar id2)
    {
        // bytes 2, 3, 4 and 7 are never shown: fill them with noise
        const uchar bytes[11]
            = { manufacturer, type, 0xA5, 0x5A, 0xC3, software, hardware, 0x3C, id0, id1, id2 };
        return Identity(reinterpret_cast<const char *>(bytes), sizeof bytes);
    }
    // Assumes all five labels exist; form() verifies that separately.
    static QStringList shownLines(const DialogOPI &d)
    {
        QStringList lines;
        for (const char *name : { "label_Type", "label_SoftwareVer", "label_HardwareVer", "label_SerialId",
                 "label_Manufacturer" })
            lines << d.findChild<QLabel *>(name)->text();
        return lines;
    }
};

void TestDialogOPI::form()
{
    const Identity id = identity(17, 10, 1, 9, 0, 0, 1);
    DialogOPI d(
        "智能温度(HART)变送器 V1.05 (2017-04-07)", reinterpret_cast<const uchar *>(id.constData()), nullptr);
    QCOMPARE(d.objectName(), QStringLiteral("DialogOPI"));
    QCOMPARE(d.windowTitle(), QStringLiteral("智能温度(HART)变送器 V1.05 (2017-04-07)"));
    // Fixed in size: the form's 418 x 154, grown only where the fonts need more room.
    checkFixedForm<Ui::DialogOPI>(d, QSize(418, 154));
    // checkFixedForm's failures do not return from form(), so form() stops here itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(d.parent() == nullptr);

    // Window icon: the transmitter picture of the bundle.
    QVERIFY(!d.windowIcon().isNull());
    // Both images are converted to one format so the comparison looks at pixels rather than at
    // storage format.
    const QImage shown = d.windowIcon()
                             .pixmap(QSize(128, 128))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage bundled
        = QImage(":/images/images/shouhuiicon_07.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!bundled.isNull());
    QCOMPARE(shown, bundled);

    const char *const labels[]
        = { "label_Type", "label_SoftwareVer", "label_HardwareVer", "label_SerialId", "label_Manufacturer" };
    auto *layout = d.findChild<QVBoxLayout *>("verticalLayout");
    QVERIFY(layout);
    for (int i = 0; i < 5; ++i) {
        auto *label = d.findChild<QLabel *>(labels[i]);
        QVERIFY2(label, labels[i]);
        QCOMPARE(label->minimumSize(), QSize(400, 0));
        QCOMPARE(layout->indexOf(label), i);
    }
    auto *button = d.findChild<QPushButton *>("pushButton");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("确定"));
    auto *row = d.findChild<QHBoxLayout *>("horizontalLayout");
    QVERIFY(row);
    // No spacing, with expanding spacers on both sides, keeps the button centred.
    QCOMPARE(row->spacing(), 0);
    QCOMPARE(row->count(), 3);
    QCOMPARE(row->indexOf(button), 1);
    for (int i : { 0, 2 }) {
        QSpacerItem *spacer = row->itemAt(i)->spacerItem();
        QVERIFY(spacer);
        QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }
}

void TestDialogOPI::labelTexts_data()
{
    QTest::addColumn<Identity>("bytes");
    QTest::addColumn<QStringList>("lines");
    // With all bytes zero, type and maker are unknown, the versions read v0 and v0.0 and the
    // serial reads No.0.
    QTest::newRow("all zero") << Identity(11, '\0')
                              << QStringList { "设备类型: 未知设备类型", "软件版本: v0", "硬件版本: v0.0",
                                     "设备编号: No.0", "制 造 商: 未知制造商" };
    // The rows expect software as a plain decimal, hardware as the upper five bits, a dot and the
    // lower three (0x0B gives v1.3, 0xFF gives v31.7), and the serial as the three id bytes read
    // high byte first (0x00 0x30 0x39 gives 12345); maker 17 leaves the name empty after the
    // prefix.
    QTest::newRow("own transmitter") << identity(17, 10, 3, 0x0B, 0x00, 0x30, 0x39)
                                     << QStringList { "设备类型: HART温度变送器", "软件版本: v3",
                                            "硬件版本: v1.3", "设备编号: No.12345", "制 造 商: " };
    QTest::newRow("largest values") << identity(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)
                                    << QStringList { "设备类型: 未知设备类型", "软件版本: v255",
                                           "硬件版本: v31.7", "设备编号: No.16777215",
                                           "制 造 商: 未知制造商" };
    QTest::newRow("type known, maker not")
        << identity(16, 10, 1, 0x08, 0x01, 0x00, 0x00)
        << QStringList { "设备类型: HART温度变送器", "软件版本: v1", "硬件版本: v1.0", "设备编号: No.65536",
               "制 造 商: 未知制造商" };
    QTest::newRow("maker known, type not") << identity(17, 11, 128, 0x07, 0x80, 0x00, 0x01)
                                           << QStringList { "设备类型: 未知设备类型", "软件版本: v128",
                                                  "硬件版本: v0.7", "设备编号: No.8388609", "制 造 商: " };
}

void TestDialogOPI::labelTexts()
{
    QFETCH(Identity, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(bytes.size(), 11);
    DialogOPI d("title", reinterpret_cast<const uchar *>(bytes.constData()), nullptr);
    // The dialog keeps nothing of the bytes it was given.
    bytes.fill('\x77');
    QCOMPARE(shownLines(d), lines);
}

void TestDialogOPI::repeatedRunsLeaveNothingBehind()
{
    const Identity id = identity(17, 10, 1, 9, 0, 0, 1);
    for (int run = 0; run < 5; ++run) {
        auto *d = new DialogOPI("title", reinterpret_cast<const uchar *>(id.constData()), nullptr);
        // QPointer turns null on destruction, proving that delete destroyed the dialog with
        // nothing deferred.
        QPointer<DialogOPI> guard(d);
        QTimer::singleShot(0, d, [d] {
            QTRY_VERIFY(QApplication::activeModalWidget() == d);
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
        });
        QCOMPARE(d->exec(), int(QDialog::Accepted));
        delete d;
        QVERIFY(guard.isNull());
    }
    // After five runs no top-level widget is left, including hidden ones.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

QTEST_MAIN(TestDialogOPI)
#include "tst_dialogopi.moc"
