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
    void programIcon();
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

// The program file's icon for the Windows shell: the transmitter picture, one 128 x 128 image of
// 32 bits per pixel with a transparency mask (set where the picture is clear).
void TestIconBundle::programIcon()
{
    const int Pixels = 128;
    QFile file(QStringLiteral(HART_PROGRAM_ICON));
    QVERIFY2(file.open(QIODevice::ReadOnly), HART_PROGRAM_ICON);
    const QByteArray ico = file.readAll();
    const auto u16 = [&ico](int at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
    const auto u32 = [&ico](int at) { return qFromLittleEndian<quint32>(ico.constData() + at); };
    QVERIFY(ico.size() > 22 + 40);
    QCOMPARE(u16(0), quint16(0));
    QCOMPARE(u16(2), quint16(1)); // an icon, not a cursor
    QCOMPARE(u16(4), quint16(1)); // one image
    QCOMPARE(int(uchar(ico[6])), Pixels);
    QCOMPARE(int(uchar(ico[7])), Pixels);
    QCOMPARE(u16(12), quint16(32));
    const int offset = int(u32(18));
    const int maskStride = Pixels / 8;
    const int colourBytes = Pixels * Pixels * 4;
    QCOMPARE(int(u32(14)), 40 + colourBytes + Pixels * maskStride);
    QCOMPARE(ico.size(), offset + int(u32(14)));
    // Bitmap header: width, twice the height (colours and mask), 32 bits, uncompressed.
    QCOMPARE(u32(offset), quint32(40));
    QCOMPARE(u32(offset + 4), quint32(Pixels));
    QCOMPARE(u32(offset + 8), quint32(2 * Pixels));
    QCOMPARE(u16(offset + 14), quint16(32));
    QCOMPARE(u32(offset + 16), quint32(0));

    const QImage picture
        = QImage(QStringLiteral(":/images/images/shouhuiicon_07.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(Pixels, Pixels));
    const char *mask = ico.constData() + offset + 40 + colourBytes;
    int clear = 0;
    for (int y = 0; y < Pixels; ++y) {
        const char *row = mask + (Pixels - 1 - y) * maskStride; // bottom-up
        for (int x = 0; x < Pixels; ++x) {
            const bool masked = uchar(row[x / 8]) & (0x80 >> (x % 8));
            clear += masked;
            QVERIFY2(masked == (qAlpha(picture.pixel(x, y)) < 128),
                qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY(clear > 0 && clear < Pixels * Pixels / 2);

    // Read as any icon reader does, it is the bundle's transmitter picture.
    QImageReader reader(QStringLiteral(HART_PROGRAM_ICON), "ico");
    QCOMPARE(reader.imageCount(), 1);
    const QImage read = reader.read();
    QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
    // The reader hands out premultiplied pixels; compare both that way.
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QTEST_MAIN(TestIconBundle)
#include "tst_iconbundle.moc"
