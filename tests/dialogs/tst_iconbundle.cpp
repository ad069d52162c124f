#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QtTest>

class TestIconBundle : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
};

void TestIconBundle::pictures_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("shouhuiicon_07.png") << 128;
    for (const char *name : { "Exit.png", "Synchronize.png", "report_magnify.png", "Reset.png",
             "report_disk.png", "About.png", "Stop.png", "contact.png" })
        QTest::newRow(name) << 32;
}

void TestIconBundle::pictures()
{
    QFETCH(int, pixels);
    const QString path = QStringLiteral(":/images/images/") + QTest::currentDataTag();

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray png = file.readAll();
    // PNG signature, then IHDR: width, height, bit depth 8, colour type 6 (RGBA), not interlaced.
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), quint32(pixels));
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), quint32(pixels));
    QCOMPARE(int(png[24]), 8);
    QCOMPARE(int(png[25]), 6);
    QCOMPARE(int(png[28]), 0);

    const QImage image(path);
    QCOMPARE(image.size(), QSize(pixels, pixels));
    QVERIFY(image.hasAlphaChannel());
    // A drawn picture on a transparent background: clear corners, something opaque inside.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    int opaque = 0;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255;
    QVERIFY2(opaque > pixels * pixels / 8, qPrintable(QString::number(opaque)));

    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize> { QSize(pixels, pixels) });
}

QTEST_MAIN(TestIconBundle)
#include "tst_iconbundle.moc"
