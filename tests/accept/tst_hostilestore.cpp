// The window on a settings store that someone else has written: every key of a wrong type,
// too large, negative or very long. The window must start, bound the serial indexes and the
// link mode, read every set into the form and download a hostile set in fields of their size.
// The ordinary store cases (first start, missing keys, out-of-range indexes) are in
// tests/window/tst_windowstartup.cpp.
#include "boxanswerer.h"
#include "ptypeer.h"
#include "simprocess.h"
#include "testconfig.h"

#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The window saves this name back as SerialPort at exit whatever text the hostile store held
// there, as startsAndBounds checks.
const QString Port = QStringLiteral("COM3");
// The hostile Model value is only bounded, so the window may start in either mode and either title
// is accepted.
const QString HartTitle = QStringLiteral("智能温度(HART)变送器 V1.05 (2017-04-07)");
const QString TwoWireTitle = QStringLiteral("智能温度(二线制)变送器 V1.05 (2017-04-07)");
const QString Ready = QStringLiteral(" 准备就绪...");
// Per-set keys carry a suffix 0 to Records-1, so the store holds sets 0 to 4.
const int Records = 5;
// Length of the very long texts, and of the padding added to the texts of the downloaded set.
const int LongText = 100000;
// The download of one set must reach its report dialog within this time.
const int DownloadTimeoutMs = 120000;

// Keys without a set suffix; each gets the row's int value.
const char *const IntKeys[] = { "Model", "SerialBaud", "SerialParity", "SerialDataBit", "SerialStopBit",
    "SerialTimeOut", "SerialRetry", "SerialId" };
// %1 is replaced by the set index; each of these keys gets the row's int value.
const char *const RecordIntKeys[] = { "SensorType%1", "SensorUnit%1", "SensorLine%1", "CurrDir%1", "Year%1",
    "Month%1", "Date%1", "FinalId%1" };
// Each of these gets the row's float value in every set.
const char *const RecordFloatKeys[]
    = { "SensorZero%1", "SensorFull%1", "SensorOffset%1", "SensorDump%1", "Alarm%1", "A1_0ohm%1",
          "A1_200ohm%1", "A1_400ohm%1", "A1_Zero%1", "A2_N10mA%1", "A2_P75mA%1", "CjcZero%1" };
// Each of these gets the row's text value in every set, as SerialPort does.
const char *const RecordTextKeys[] = { "InfoTag%1", "InitDepict%1", "InfoMsg%1" };

// Float values as the store writes them (a QVariant of type float in the native format).
const char FloatInf[] = "@Variant(\\0\\0\\0\\x87\\x7f\\x80\\0\\0)";
const char FloatMinusInf[] = "@Variant(\\0\\0\\0\\x87\\xff\\x80\\0\\0)";
const char FloatNan[] = "@Variant(\\0\\0\\0\\x87\\x7f\\xc0\\0\\0)";
const char FloatMax[] = "@Variant(\\0\\0\\0\\x87\\x7f\\x7f\\xff\\xff)";

// Bounds that the window puts on what it reads: the serial indexes and the link mode.
struct Bound
{
    // Store key whose value read back at exit must lie in 0 to last, inclusive.
    const char *key;
    int last;
};
const Bound Bounds[] = { { "SerialBaud", 3 }, { "SerialParity", 2 }, { "SerialDataBit", 3 },
    { "SerialStopBit", 1 }, { "SerialTimeOut", 6 }, { "SerialRetry", 9 }, { "Model", 1 } };

// One value per kind of key; every key of that kind gets it.
struct Hostile
{
    // Written verbatim for every key of its kind by hostileStore; no row changes one key alone.
    QByteArray intValue;
    QByteArray floatValue;
    QByteArray textValue;
};

// The store file exactly as given: a program-written store goes through QSettings, a hostile
// one need not.
void writeRawStore(const QByteArray &lines)
{
    // A failed open records the failure but only returns from this helper, not from the calling
    // test.
    QFile f(TestConfig::storeFileName());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The section header is needed for QSettings to read the keys as top-level ones.
    f.write("[General]\n" + lines);
}

// The value bytes are written without any escaping, so a hostile value reaches the file exactly as
// given.
QByteArray line(const QString &key, const QByteArray &value)
{
    return key.toLatin1() + '=' + value + '\n';
}

// Initialization is fixed at 12345 and must survive the window's save. With 8 global keys, 23 per
// set and 5 sets, the store holds 2 + 8 + 115 = 125 keys.
QByteArray hostileStore(const Hostile &h)
{
    QByteArray lines = line(QStringLiteral("Initialization"), "12345");
    lines += line(QStringLiteral("SerialPort"), h.textValue);
    for (const char *key : IntKeys)
        lines += line(QString::fromLatin1(key), h.intValue);
    for (int i = 0; i < Records; ++i) {
        for (const char *key : RecordIntKeys)
            lines += line(QString::fromLatin1(key).arg(i), h.intValue);
        for (const char *key : RecordFloatKeys)
            lines += line(QString::fromLatin1(key).arg(i), h.floatValue);
        for (const char *key : RecordTextKeys)
            lines += line(QString::fromLatin1(key).arg(i), h.textValue);
    }
    return lines;
}

} // namespace

class TestHostileStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAndBounds_data();
    void startsAndBounds();
    void hostileSetDownload();

private:
    void startWindow();
    // A missing widget aborts the whole run with qFatal instead of failing one test function.
    template<typename T> T *child(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<PtyPeer> peer;
    // Only hostileSetDownload starts the simulator; startsAndBounds uses the pty peer.
    std::unique_ptr<SimProcess> sim;
    // Owned here and deleted in cleanup, or mid-test to make the window save its store.
    MainWindow *window = nullptr;
    // Count of DialogInitReport dialogs seen, reset by each init.
    int reports = 0;
};

void TestHostileStore::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    // Each test function gets its own empty store directory.
    QVERIFY(TestConfig::isolate(dir->path()));
    boxes.reset(new BoxAnswerer);
    reports = 0;
    // Counts report dialogs as they are prepared, so a test can wait for the end of a download.
    boxes->prepareDialog = [this](QWidget *dialog) {
        if (QLatin1String(dialog->metaObject()->className()) == QLatin1String("DialogInitReport"))
            ++reports;
    };
}

void TestHostileStore::cleanup()
{
    // The window goes first, before the answerer that watches it and the port peer and simulator
    // behind its port.
    delete window;
    window = nullptr;
    boxes.reset();
    peer.reset();
    if (sim)
        sim->stop();
    sim.reset();
    dir.reset();
}

void TestHostileStore::startWindow()
{
    window = new MainWindow;
    // Boxes the window opens are then answered and recorded in boxes->boxes.
    boxes->watch(window);
}

void TestHostileStore::startsAndBounds_data()
{
    QTest::addColumn<QByteArray>("intValue");
    QTest::addColumn<QByteArray>("floatValue");
    QTest::addColumn<QByteArray>("textValue");
    QTest::addColumn<QVariantMap>("atExit");

    // Unsigned comparison: a negative index is out of range like a large one.
    const QVariantMap clamped { { QStringLiteral("SerialBaud"), 0 }, { QStringLiteral("SerialParity"), 1 },
        { QStringLiteral("SerialDataBit"), 3 }, { QStringLiteral("SerialStopBit"), 0 },
        { QStringLiteral("SerialTimeOut"), 1 }, { QStringLiteral("SerialRetry"), 3 },
        { QStringLiteral("Model"), 0 } };
    // What does not convert reads as 0, which every index accepts.
    const QVariantMap zeros { { QStringLiteral("SerialBaud"), 0 }, { QStringLiteral("SerialParity"), 0 },
        { QStringLiteral("SerialDataBit"), 0 }, { QStringLiteral("SerialStopBit"), 0 },
        { QStringLiteral("SerialTimeOut"), 0 }, { QStringLiteral("SerialRetry"), 0 },
        { QStringLiteral("Model"), 0 }, { QStringLiteral("SerialId"), 0 } };

    QVariantMap huge = clamped;
    // SerialId is compared as text, so the unsigned and signed forms of 2147483647 match; the set
    // value SensorType4 passes through unchanged.
    huge.insert(QStringLiteral("SerialId"), 2147483647u);
    huge.insert(QStringLiteral("SensorType4"), 2147483647);
    QTest::newRow("largest int, largest float")
        << QByteArray("2147483647") << QByteArray(FloatMax) << QByteArray("COM3COM3") << huge;
    // Twenty-digit numbers do not convert to int, so every index and the counter read 0.
    QTest::newRow("beyond int, float overflow") << QByteArray("99999999999999999999") << QByteArray("1e39")
                                                << QByteArray("99999999999999999999") << zeros;
    QVariantMap negative = clamped;
    // The counter reads -7 as unsigned: 4294967296 - 7 = 4294967289.
    negative.insert(QStringLiteral("SerialId"), 4294967289u); // the counter is unsigned
    negative.insert(QStringLiteral("SensorLine0"), -7);
    QTest::newRow("negative") << QByteArray("-7") << QByteArray(FloatMinusInf) << QByteArray("-7")
                              << negative;
    QTest::newRow("texts where numbers belong")
        << QByteArray("abc") << QByteArray("x1.5") << QByteArray("@Invalid()") << zeros;
    // Qt converts non-finite floats to ints its own way: only the bounds are checked.
    QTest::newRow("floats where ints and texts belong")
        << QByteArray(FloatInf) << QByteArray(FloatNan) << QByteArray(FloatMinusInf) << QVariantMap();
    QVariantMap longText = zeros;
    // The text reaches the saved store at its full 100000 characters.
    longText.insert(QStringLiteral("InfoTag2"), QString(LongText, QLatin1Char('T')));
    QTest::newRow("very long texts everywhere")
        << QByteArray(LongText, 'T') << QByteArray(LongText, '9') << QByteArray(LongText, 'T') << longText;
}

void TestHostileStore::startsAndBounds()
{
    QFETCH(QByteArray, intValue);
    QFETCH(QByteArray, floatValue);
    QFETCH(QByteArray, textValue);
    QFETCH(QVariantMap, atExit);

    peer.reset(new PtyPeer);
    QVERIFY(peer->isOpen());
    // The window then finds COM3 as a port backed by the peer's pty.
    QVERIFY(TestConfig::registerPort(Port, peer->slavePath()));
    writeRawStore(hostileStore({ intValue, floatValue, textValue }));

    startWindow();
    // Any box at start fails the row and lists its texts.
    QVERIFY2(boxes->boxes.isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
    QVERIFY(window->windowTitle() == HartTitle || window->windowTitle() == TwoWireTitle);
    QCOMPARE(child<QLabel>("label_Status")->text(), Ready);
    QCOMPARE(child<QComboBox>("comboBox_SerialPort")->currentText(), Port);
    QCOMPARE(child<QComboBox>("comboBox_SensorType")->currentIndex(), 1);

    // Every set goes into the form; each of its combos shows an item or none.
    QComboBox *sets = child<QComboBox>("comboBox_Init");
    for (int i = 0; i < Records; ++i) {
        sets->setCurrentIndex(i);
        // Reading a set puts its hostile values into the form; the combos must then show a valid
        // item or none.
        child<QPushButton>("pushButton_ReadInitialization")->click();
        for (const char *name :
            { "comboBox_SensorType", "comboBox_SensorUnit", "comboBox_SensorLine", "comboBox_Curr_Dir" }) {
            QComboBox *combo = child<QComboBox>(name);
            QVERIFY2(combo->currentIndex() >= -1 && combo->currentIndex() < combo->count(), name);
        }
    }
    // A value the unit change cannot convert is the operator's to fix: a warning, answered.
    for (const BoxAnswerer::Box &box : boxes->boxes)
        QCOMPARE(box.title, window->windowTitle());
    QCOMPARE(child<QLabel>("label_Status")->text(), Ready);

    // Deleting the window makes it save the store, which is then read back from the file.
    delete window;
    window = nullptr;

    const QVariantMap after = TestConfig::readStore();
    for (const Bound &b : Bounds) {
        const int v = after.value(QString::fromLatin1(b.key)).toInt();
        QVERIFY2(v >= 0 && v <= b.last, qPrintable(QStringLiteral("%1 = %2").arg(b.key).arg(v)));
    }
    QCOMPARE(after.value(QStringLiteral("SerialPort")).toString(), Port);
    QCOMPARE(after.value(QStringLiteral("Initialization")).toInt(), 12345);
    // Compared as strings, so an expected number matches a saved number or text of the same
    // digits; an empty map checks nothing beyond the bounds.
    for (auto it = atExit.constBegin(); it != atExit.constEnd(); ++it) {
        const QString actual = after.value(it.key()).toString();
        QVERIFY2(actual == it.value().toString(),
            qPrintable(QStringLiteral("%1 = %2").arg(it.key(), actual.left(40))));
    }
}

// One set as hostile as the store allows goes out in fields of their own size; the
// transmitter keeps only the first 8, 16 and 32 characters of the texts.
void TestHostileStore::hostileSetDownload()
{
    QByteArray tag;
    // Repeated ten-letter groups make the kept first 8 characters a known prefix.
    while (tag.size() < LongText)
        tag += "ABCDEFGHIJ";
    const QByteArray descriptor = QByteArray("DESCRIPTOR-") + QByteArray(LongText, 'D');
    const QByteArray message = QByteArray("MESSAGE ") + QByteArray(LongText, 'M');

    QByteArray lines = line(QStringLiteral("Initialization"), "12345");
    lines += line(QStringLiteral("SerialPort"), Port.toLatin1());
    lines += line(QStringLiteral("SerialTimeOut"), "0");
    lines += line(QStringLiteral("SerialRetry"), "0");
    lines += line(QStringLiteral("SerialParity"), "1");
    lines += line(QStringLiteral("SerialDataBit"), "3");
    // The counter reads -1 as 4294967295, as the form shows below.
    lines += line(QStringLiteral("SerialId"), "-1");
    lines += line(QStringLiteral("SensorType0"), "2147483647");
    lines += line(QStringLiteral("SensorUnit0"), "2147483647");
    lines += line(QStringLiteral("SensorLine0"), "-2147483648");
    lines += line(QStringLiteral("CurrDir0"), "-1");
    lines += line(QStringLiteral("Year0"), "-2147483648");
    lines += line(QStringLiteral("Month0"), "2147483647");
    lines += line(QStringLiteral("Date0"), "-400");
    lines += line(QStringLiteral("FinalId0"), "-1");
    lines += line(QStringLiteral("SensorZero0"), FloatInf);
    lines += line(QStringLiteral("SensorFull0"), FloatNan);
    lines += line(QStringLiteral("SensorOffset0"), FloatMinusInf);
    lines += line(QStringLiteral("SensorDump0"), FloatMax);
    lines += line(QStringLiteral("Alarm0"), "1e39");
    lines += line(QStringLiteral("A2_N10mA0"), "-3.4e38");
    lines += line(QStringLiteral("InfoTag0"), tag);
    lines += line(QStringLiteral("InitDepict0"), descriptor);
    lines += line(QStringLiteral("InfoMsg0"), message);
    writeRawStore(lines);

    sim.reset(new SimProcess);
    QVERIFY2(sim->start(dir->path(), Port, { QStringLiteral("--fast") }), qPrintable(sim->errorString()));
    startWindow();
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(child<QLineEdit>("lineEdit_SerialId_Ini")->text(), QStringLiteral("4294967295"));
    // Set to 0 before the download starts.
    child<QLineEdit>("lineEdit_NowGongWei")->setText(QStringLiteral("0"));
    child<QComboBox>("comboBox_Init")->setCurrentIndex(0);
    child<QPushButton>("pushButton_DownInitialization")->click();
    // The download ends with a report dialog, counted by the init hook.
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);

    // Byte count of every long request: exactly the size of its fields.
    const QMap<QString, int> sizes { { QStringLiteral("145/7"), 2 }, { QStringLiteral("40"), 4 },
        { QStringLiteral("145/1"), 21 }, { QStringLiteral("18"), 21 }, { QStringLiteral("17"), 24 },
        { QStringLiteral("19"), 3 }, { QStringLiteral("145/4"), -1 }, { QStringLiteral("145/5"), 6 },
        { QStringLiteral("145/8"), 6 }, { QStringLiteral("145/10"), 3 }, { QStringLiteral("145/9"), 5 } };
    QStringList seen;
    for (const QByteArray &frame : sim->received()) {
        int d = 0;
        // Skip the 0xFF preambles; d then points at the delimiter.
        while (d < frame.size() && uchar(frame[d]) == 0xFF)
            ++d;
        // Only delimiters with the high bit set are counted; other frames are skipped.
        if (d >= frame.size() || !(uchar(frame[d]) & 0x80))
            continue;
        QVERIFY(frame.size() > d + 7);
        // Delimiter plus five address bytes put the command at d+6 and the byte count at d+7.
        const int command = uchar(frame[d + 6]);
        const int count = uchar(frame[d + 7]);
        // The frame ends exactly after the data and one checksum byte.
        QCOMPARE(frame.size(), d + 8 + count + 1);
        QString name = QString::number(command);
        if ((command == 144 || command == 145) && count >= 2)
            name += QLatin1Char('/') + QString::number(uchar(frame[d + 9]));
        seen << name;
        if (name == QLatin1String("145/1")) {
            // Type, unit code and wiring are bytes whatever the store held.
            QCOMPARE(uchar(frame[d + 10]), uchar(0xFF));
            // Unit code is the store value plus 32, cut to a byte: 0x7FFFFFFF + 0x20 = 0x8000001F,
            // low byte 0x1F.
            QCOMPARE(uchar(frame[d + 11]), uchar((0x7FFFFFFFu + 32u) & 0xFF));
            // -2147483648 is 0x80000000, whose low byte is 0.
            QCOMPARE(uchar(frame[d + 24]), uchar(0));
        }
        // A name missing from the map must carry no data bytes at all.
        const int expected = sizes.value(name, 0);
        if (name == QLatin1String("145/4"))
            QVERIFY2(count == 11 || count == 19, qPrintable(QString::number(count)));
        else
            QVERIFY2(count == expected, qPrintable(name + QStringLiteral(": %1 bytes").arg(count)));
    }
    QCOMPARE(seen.size(), 13); // steps 0 to 12; step 13 is command 0
    QVERIFY(seen.contains(QStringLiteral("145/9")));

    const QJsonObject s = sim->state();
    // The simulator keeps the first 8, 16 and 32 characters of tag, descriptor and message.
    QCOMPARE(s.value(QLatin1String("tag")).toString(), QString::fromLatin1(tag.left(8)));
    QCOMPARE(s.value(QLatin1String("descriptor")).toString(), QString::fromLatin1(descriptor.left(16)));
    QCOMPARE(s.value(QLatin1String("message")).toString(), QString::fromLatin1(message.left(32)));
    // FinalId -1 and counter 4294967295 are both cut to three bytes, 0xFFFFFF.
    QCOMPARE(s.value(QLatin1String("finalAssembly")).toInt(), 0xFFFFFF);
    QCOMPARE(s.value(QLatin1String("deviceId")).toInt(), 0xFFFFFF);
    // The counter wraps from 4294967295 to 0 after the device-number step.
    QCOMPARE(child<QLineEdit>("lineEdit_SerialId_Ini")->text(), QStringLiteral("0"));
}

QTEST_MAIN(TestHostileStore)
#include "tst_hostilestore.moc"
