/*
 * Drives the main window's download of a stored initial-value set to a simulated transmitter, and
 * its saving and reading of sets in the store. init gives every test its own temporary
 * configuration and a BoxAnswerer whose prepareDialog hook copies each report dialog's lines into
 * reportTexts and reportStyles and counts the reports. A test writes a store with storeWith,
 * starts the simulator and the window, presses the download button and waits for the report, then
 * compares the report lines, the message boxes, the stored counter, the frames the simulator
 * received and its memory. Some tests stop the window's own timer and call onTimerTimeout
 * themselves, so they decide when the window moves to its next step; cleanup deletes the window
 * before stopping the simulator and dropping the directory.
 */
#include "boxanswerer.h"
#include "reportlines.h"
#include "simprocess.h"
#include "testconfig.h"
#include "windowchild.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

const QString Port = QStringLiteral("COM3");
const QString Ready = QStringLiteral(" 准备就绪...");
const QString BadAddress = QStringLiteral("工位号无效,请检查!          ");
const QString LinkBusy = QStringLiteral("系统忙,请等待!");
const QString ProductInfoStatus = QStringLiteral(" 产品信息读取中...");
const QString SerialIdStepStatus = QStringLiteral(" 设备序列号修改中,请等待...");
// A whole download with its per-step delays takes many seconds, so waits for the report use a long
// limit.
const int DownloadTimeoutMs = 120000;
// The counter written to the store; a successful device-number step sends this value and stores it
// plus one.
const quint32 StartCounter = 0x123456;
// The largest value that fits the 24 bits used for device and final-assembly numbers.
const quint32 MaxUint24Value = 0xFFFFFF;


// One numbered set of initial values in the store, field for field as the window keeps it under
// keys ending in the set's index.
struct StoredSet
{
    int sensorType = 0;
    float zero = 0, full = 0, offset = 0;
    int unit = 0, wiring = 0;
    float damping = 0, alarm = 0;
    int currDir = 0, year = 0, month = 0, day = 0;
    QString tag, descriptor, message;
    int finalId = 0;
    float r0Ohm = 0, r200Ohm = 0, r400Ohm = 0, rZero = 0, vMinus10mV = 0, v75mV = 0, cjcZero = 0;

    // Writes every field under its key with i appended, for example SensorType2 for set 2;
    // existing keys with those names are replaced.
    void store(QVariantMap *m, int i) const
    {
        // arg(i) fills the %1 at the end of each key name with the set's index.
        auto put = [&](const char *key, const QVariant &v) { m->insert(QString::fromLatin1(key).arg(i), v); };
        put("SensorType%1", sensorType);
        put("SensorZero%1", zero);
        put("SensorFull%1", full);
        put("SensorOffset%1", offset);
        put("SensorUnit%1", unit);
        put("SensorLine%1", wiring);
        put("SensorDump%1", damping);
        put("Alarm%1", alarm);
        put("CurrDir%1", currDir);
        put("Year%1", year);
        put("Month%1", month);
        put("Date%1", day);
        put("InfoTag%1", tag);
        put("InitDepict%1", descriptor);
        put("InfoMsg%1", message);
        put("FinalId%1", finalId);
        put("A1_0ohm%1", r0Ohm);
        put("A1_200ohm%1", r200Ohm);
        put("A1_400ohm%1", r400Ohm);
        put("A1_Zero%1", rZero);
        put("A2_N10mA%1", vMinus10mV);
        put("A2_P75mA%1", v75mV);
        put("CjcZero%1", cjcZero);
    }
};

StoredSet productionSet()
{
    StoredSet s;
    s.sensorType = 4; // Type J
    s.zero = -50.5f;
    s.full = 750.25f;
    s.offset = 1.125f;
    s.unit = 1; // F
    s.wiring = 2;
    s.damping = 2.5f;
    s.alarm = 3.9f;
    s.currDir = 1;
    s.year = 2017;
    s.month = 4;
    s.day = 7;
    s.tag = QStringLiteral("tt-2024a-and-more-text"); // 22 characters: only 8 go out
    s.descriptor = QStringLiteral("Oven zone 3");
    s.message = QStringLiteral("LINE 4 FURNACE OUTLET SENSOR NO 17 EXTRA");
    s.finalId = 654321;
    s.r0Ohm = 0.12f;
    s.r200Ohm = 199.95f;
    s.r400Ohm = 400.07f;
    s.rZero = 0.37f;
    s.vMinus10mV = -9.87f;
    s.v75mV = 75.31f;
    s.cjcZero = -0.6f;
    return s;
}

StoredSet otherSet()
{
    StoredSet s;
    s.sensorType = 1; // Pt100
    s.zero = -100.0f;
    s.full = 300.0f;
    s.unit = 0;
    s.wiring = 1;
    s.damping = 1.0f;
    s.alarm = 21.0f;
    s.currDir = 0;
    s.year = 2020;
    s.month = 12;
    s.day = 31;
    s.tag = QStringLiteral("OTHER");
    s.descriptor = QStringLiteral("SECOND SET");
    s.message = QStringLiteral("NOT THE FIRST");
    s.finalId = 11;
    s.r0Ohm = 1.5f;
    s.r200Ohm = 201.5f;
    s.r400Ohm = 402.5f;
    s.rZero = 0.5f;
    s.vMinus10mV = -10.5f;
    s.v75mV = 76.5f;
    s.cjcZero = 1.5f;
    return s;
}

// A store of an earlier run: the simulator's port, 500 ms timeout, two tries per transaction.
QVariantMap storeWith(const QVector<QPair<int, StoredSet>> &sets)
{
    // earlierRun supplies the port and link settings the window reads at start.
    QVariantMap m = TestConfig::earlierRun(Port, 0, 0);
    m.insert(QStringLiteral("SerialId"), StartCounter);
    // All five sets are first written as zeros so that every key exists; the chosen sets then
    // overwrite their own keys.
    for (int i = 0; i < 5; ++i)
        StoredSet().store(&m, i);
    for (const auto &s : sets)
        s.second.store(&m, s.first);
    return m;
}

bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

float jsonFloat(const QJsonObject &o, const char *key)
{
    // The simulator reports numbers in JSON as doubles; converting back to float lets sameFloat
    // compare them with the set's single-precision values.
    return float(o.value(QLatin1String(key)).toDouble());
}

QString jsonText(const QJsonObject &o, const char *key)
{
    // Text fields are padded to a fixed width, so trailing spaces are dropped before comparing.
    return o.value(QLatin1String(key)).toString().trimmed();
}

// "145/4/1": the command, for 144 and 145 the sub-command, for calibration data the set.
QString frameName(const WireFrame &frame)
{
    // For example, command 145 with data bytes 0xFE, 4, 1 gives "145/4/1"; a device-data frame
    // with fewer than two data bytes gives only the command.
    QString name = QString::number(frame.command);
    const bool device = frame.command == CmdReadDeviceData || frame.command == CmdWriteDeviceData;
    if (device && frame.data.size() >= 2) {
        const uchar sub = uchar(frame.data.at(1));
        name += QLatin1Char('/') + QString::number(sub);
        if (sub == SubCalibrationData && frame.data.size() >= 3)
            name += QLatin1Char('/') + QString::number(uchar(frame.data.at(2)));
    }
    return name;
}

} // namespace

class TestInitValues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fullDownloadRoundTrip();
    void silentTransmitter();
    void sensorStepRefusedByStatus();
    void setChosenBetweenSteps();
    void invalidAddressEndsWithoutReport();
    void armedAgainWhileStepZeroRuns();
    void productInformationBetweenSteps();
    void productInformationRefusesSerialIdStepThenStop();
    void stopCommunicationDuringStep_data();
    void stopCommunicationDuringStep();
    void deviceNumberReplyLost_data();
    void deviceNumberReplyLost();
    void armedAgainOverDeviceNumberStep();
    void saveAndReadThroughRestart();
    void firstStartAllZeroSet();

private:
    void startSim(const QStringList &args = {});
    void startWindow();
    void download(int set);
    QTimer *mainTimer();
    bool transact(Hart_serial *link, uchar command, const QVector<HartDataItem> &items, HartResult *result);
    // Object lookups go through windowChild by object name on the current window.
    template<typename T> T *child(const char *name) { return windowChild<T>(window, name); }
    QString text(const char *edit) { return child<QLineEdit>(edit)->text(); }
    void setText(const char *edit, const QString &t) { child<QLineEdit>(edit)->setText(t); }
    QString status() { return child<QLabel>("label_Status")->text(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<SimProcess> sim;
    MainWindow *window = nullptr;
    // The report as it was shown: text and style sheet per line, from the top.
    QStringList reportTexts;
    QStringList reportStyles;
    // Number of report dialogs shown since init; waits use it to detect the end of a download.
    int reports = 0;
};

void TestInitValues::init()
{
    // A new temporary directory for each test, so no store or setting carries over between tests.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    QVERIFY(TestConfig::isolate(dir->path()));
    boxes.reset(new BoxAnswerer);
    reportTexts.clear();
    reportStyles.clear();
    reports = 0;
    // The hook runs for every dialog BoxAnswerer handles; only report dialogs are counted and
    // read.
    boxes->prepareDialog = [this](QWidget *dialog) {
        if (QString::fromLatin1(dialog->metaObject()->className()) != QLatin1String("DialogInitReport"))
            return;
        ++reports;
        readReport(dialog, &reportTexts, &reportStyles);
    };
}

void TestInitValues::cleanup()
{
    // The window is deleted first, since its destructor saves the store and needs the directory to
    // still exist.
    delete window;
    window = nullptr;
    boxes.reset();
    // Tests that never call startSim leave sim empty.
    if (sim)
        sim->stop();
    sim.reset();
    dir.reset();
}

void TestInitValues::startSim(const QStringList &args)
{
    sim.reset(new SimProcess);
    // Every simulator starts with --fast; the test's own arguments follow.
    QStringList all { QStringLiteral("--fast") };
    all << args;
    QVERIFY2(sim->start(dir->path(), Port, all), qPrintable(sim->errorString()));
}

void TestInitValues::startWindow()
{
    window = new MainWindow;
    // The window is watched before any use, so no box it raises escapes BoxAnswerer.
    boxes->watch(window);
    // Address 0 is the simulator's poll address; tests that need a bad address overwrite it.
    child<QLineEdit>("lineEdit_NowGongWei")->setText(QStringLiteral("0"));
}

// Chooses the set, presses the download button and waits for the report.
void TestInitValues::download(int set)
{
    // The set is chosen before the click; setChosenBetweenSteps shows that each step reads the
    // combo when the step is built.
    child<QComboBox>("comboBox_Init")->setCurrentIndex(set);
    child<QPushButton>("pushButton_DownInitialization")->click();
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);
}

// The window's own 10 ms tick; the link's timer is a child of the link, not of the window.
QTimer *TestInitValues::mainTimer()
{
    // Only direct children count, which leaves out the link's timer; any count other than one
    // gives null, and the tests check for null.
    const QList<QTimer *> timers = window->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    return timers.size() == 1 ? timers.first() : nullptr;
}

bool TestInitValues::transact(
    Hart_serial *link, uchar command, const QVector<HartDataItem> &items, HartResult *result)
{
    QString error;
    // Command 0 goes out through sendCommand0 as a short frame; every other command goes through
    // sendCommand.
    const bool sent = command == CmdReadUniqueId ? link->sendCommand0(0, &error, ModelHart, 0, 0)
                                                 : link->sendCommand(command, items, &error, ModelHart, 0, 0);
    if (!sent)
        return false;
    QElapsedTimer clock;
    clock.start();
    // Polls for the result every 10 ms for up to 20 s; qWait keeps the event loop running so the
    // link can receive and finish.
    while (clock.elapsed() < 20000) {
        if (link->takeResult(result))
            return result->ok;
        QTest::qWait(10);
    }
    // A send that never produces a result within the limit counts as a failure.
    return false;
}

void TestInitValues::fullDownloadRoundTrip()
{
    const StoredSet set = productionSet();
    TestConfig::writeStore(storeWith({ { 2, set } }));
    startSim();
    startWindow();

    download(2);

    // Every report line shows its success text in black.
    for (int i = 0; i < LineCount; ++i) {
        QCOMPARE(reportTexts.value(i), QString::fromUtf8(Lines[i].ok));
        QCOMPARE(reportStyles.value(i), Black);
    }
    // The report is the only box, and it came up after the status had returned to ready.
    QCOMPARE(boxes->boxes.size(), 1); // the report alone
    QCOMPARE(boxes->boxes.first().statusAtShow, Ready);
    QCOMPARE(status(), Ready);
    // The counter moved on by one, in the edit and in the store.
    QCOMPARE(text("lineEdit_SerialId_Ini"), QString::number(StartCounter + 1));
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter + 1);

    // The fourteen steps in order, after the command 0 that learns the long address.
    QStringList names;
    for (const WireFrame &frame : sim->requests())
        names << frameName(frame);
    // Fifteen frames: thirteen long frames, one per step from 0 to 12, between the two short
    // command 0 frames.
    QCOMPARE(names,
        QStringList({ "0", "145/7", "40", "145/1", "18", "17", "19", "145/4/0", "145/4/1", "145/5", "145/8",
            "145/10", "40", "145/9", "0" }));
    // Steps 0 to 12, the long frames, each wait at least 1000 ms in the link after the reply before them.
    QList<double> replies; // simulator clock of each reply, from the frame log "<seconds> tx <bytes>"
    // Each reply line of the simulator's log begins with its time in seconds followed by tx.
    for (const QString &line : sim->logLines()) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 2 && words.at(1) == QLatin1String("tx"))
            replies << words.at(0).toDouble();
    }
    int delayed = 0;
    for (const WireFrame &frame : sim->requests()) {
        if (!frame.longFrame)
            continue;
        // Finds the latest reply logged before the frame; a frame with no earlier reply fails the
        // check.
        double replyBefore = -1;
        for (double at : replies) {
            if (at < frame.seconds)
                replyBefore = at;
        }
        QVERIFY2(replyBefore >= 0 && frame.seconds - replyBefore >= 1.0,
            qPrintable(frameName(frame) + QStringLiteral(" %1 s after").arg(frame.seconds - replyBefore)));
        ++delayed;
    }
    // Thirteen long frames were checked, matching steps 0 to 12.
    QCOMPARE(delayed, 13);

    // The simulator's own memory holds every value of the set.
    const QJsonObject s = sim->state();
    QCOMPARE(s.value(QLatin1String("sensorType")).toInt(), set.sensorType);
    // The unit is stored as 0-based and sent with 32 added: unit 1 becomes code 33.
    QCOMPARE(s.value(QLatin1String("unitCode")).toInt(), set.unit + 32);
    QVERIFY(sameFloat(jsonFloat(s, "zero"), set.zero));
    QVERIFY(sameFloat(jsonFloat(s, "full"), set.full));
    QVERIFY(sameFloat(jsonFloat(s, "offset"), set.offset));
    QCOMPARE(s.value(QLatin1String("wiring")).toInt(), set.wiring);
    QVERIFY(sameFloat(jsonFloat(s, "damping"), set.damping));
    QVERIFY(sameFloat(jsonFloat(s, "alarmCurrent"), set.alarm));
    QCOMPARE(s.value(QLatin1String("outputDirection")).toInt(), set.currDir);
    // The tag arrives upper-cased and cut to 8 characters: "tt-2024a-and-more-text" becomes
    // "TT-2024A".
    QCOMPARE(jsonText(s, "tag"), QStringLiteral("TT-2024A"));
    QCOMPARE(jsonText(s, "descriptor"), QStringLiteral("OVEN ZONE 3"));
    // The message is cut to its first 32 characters before sending.
    QCOMPARE(jsonText(s, "message"), set.message.left(32).trimmed());
    QCOMPARE(s.value(QLatin1String("day")).toInt(), 7);
    QCOMPARE(s.value(QLatin1String("month")).toInt(), 4);
    QCOMPARE(s.value(QLatin1String("year")).toInt(), 2017);
    QCOMPARE(s.value(QLatin1String("finalAssembly")).toInt(), set.finalId);
    QVERIFY(sameFloat(jsonFloat(s, "vMinus10mV"), set.vMinus10mV));
    QVERIFY(sameFloat(jsonFloat(s, "v75mV"), set.v75mV));
    QVERIFY(sameFloat(jsonFloat(s, "rZero"), set.rZero));
    QVERIFY(sameFloat(jsonFloat(s, "r0Ohm"), set.r0Ohm));
    QVERIFY(sameFloat(jsonFloat(s, "r200Ohm"), set.r200Ohm));
    QVERIFY(sameFloat(jsonFloat(s, "r400Ohm"), set.r400Ohm));
    QVERIFY(sameFloat(jsonFloat(s, "cjcZero"), set.cjcZero));
    // The device got StartCounter itself, the value before the counter was incremented.
    QCOMPARE(quint32(s.value(QLatin1String("deviceId")).toInt()), StartCounter);
    QVERIFY(sameFloat(jsonFloat(s, "fixedCurrent"), 0.0f)); // step 11 left fixed-current mode

    // And reading it back through the link, as the tool's read operations do.
    delete window;
    window = nullptr;
    Hart_serial link;
    link.applySettings({ Port, 0, 1, 3, 0, 0, 0 });
    HartResult r;

    QVERIFY(transact(&link, CmdReadUniqueId, {}, &r));
    quint32 deviceNumber = 0;
    // The device number sits as 24 bits in command 0's reply, starting at item
    // DeviceNumberFirstItem.
    QVERIFY(decodeUint24(r.data, DeviceNumberFirstItem, &deviceNumber));
    QCOMPARE(deviceNumber, StartCounter);

    QVERIFY(transact(&link, CmdReadDeviceData,
        { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubSensor) }, &r));
    // The sensor reply has seven items: type, unit code, full, zero, offset, wiring and damping,
    // with full ahead of zero.
    QCOMPARE(r.data.size(), 7);
    QCOMPARE(int(r.data.at(0).toByte()), set.sensorType);
    QCOMPARE(int(r.data.at(1).toByte()), set.unit + 32);
    QVERIFY(sameFloat(r.data.at(2).toFloat(), set.full));
    QVERIFY(sameFloat(r.data.at(3).toFloat(), set.zero));
    QVERIFY(sameFloat(r.data.at(4).toFloat(), set.offset));
    QCOMPARE(int(r.data.at(5).toByte()), set.wiring);
    QVERIFY(sameFloat(r.data.at(6).toFloat(), set.damping));

    QVERIFY(transact(&link, CmdReadTagDescDate, {}, &r));
    QString tag, descriptor;
    QDate date;
    QVERIFY(decodeTagDescriptorDate(r.data, &tag, &descriptor, &date));
    QCOMPARE(tag, QStringLiteral("TT-2024A"));
    QCOMPARE(descriptor, QStringLiteral("OVEN ZONE 3"));
    QCOMPARE(date, QDate(2017, 4, 7));

    QVERIFY(transact(&link, CmdReadMessage, {}, &r));
    QString message;
    QVERIFY(decodeMessage(r.data, &message));
    QCOMPARE(message, set.message.left(32).trimmed());

    QVERIFY(transact(&link, CmdReadFinalAssembly, {}, &r));
    quint32 finalId = 0;
    QVERIFY(decodeUint24(r.data, 0, &finalId));
    QCOMPARE(finalId, quint32(set.finalId));

    QVERIFY(transact(&link, CmdReadDeviceData,
        { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubCalibrationData),
            HartDataItem::byte(0) },
        &r));
    // Calibration set 0 replies with three items, the two voltage points after the first one.
    QCOMPARE(r.data.size(), 3);
    QVERIFY(sameFloat(r.data.at(1).toFloat(), set.vMinus10mV));
    QVERIFY(sameFloat(r.data.at(2).toFloat(), set.v75mV));

    QVERIFY(transact(&link, CmdReadDeviceData,
        { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubCalibrationData),
            HartDataItem::byte(1) },
        &r));
    // Calibration set 1 replies with five items, the four resistance values after the first one.
    QCOMPARE(r.data.size(), 5);
    QVERIFY(sameFloat(r.data.at(1).toFloat(), set.rZero));
    QVERIFY(sameFloat(r.data.at(2).toFloat(), set.r0Ohm));
    QVERIFY(sameFloat(r.data.at(3).toFloat(), set.r200Ohm));
    QVERIFY(sameFloat(r.data.at(4).toFloat(), set.r400Ohm));

    QVERIFY(transact(
        &link, CmdReadDeviceData, { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubCjc) }, &r));
    QCOMPARE(r.data.size(), 2);
    QVERIFY(sameFloat(r.data.at(1).toFloat(), set.cjcZero));

    QVERIFY(transact(&link, CmdReadDeviceData,
        { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubAlarmCurrent) }, &r));
    QCOMPARE(r.data.size(), 1);
    QVERIFY(sameFloat(r.data.at(0).toFloat(), set.alarm));

    QVERIFY(transact(&link, CmdReadDeviceData,
        { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubOutputDirection) }, &r));
    QCOMPARE(r.data.size(), 1);
    QCOMPARE(int(r.data.at(0).toByte()), set.currDir);
}

void TestInitValues::silentTransmitter()
{
    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim({ QStringLiteral("--silent") });
    startWindow();

    download(0);

    for (int i = 0; i < LineCount; ++i) {
        // With a silent simulator every step fails and every line shows its failure text in red.
        QCOMPARE(reportTexts.value(i), QString::fromUtf8(Lines[i].failed));
        QCOMPARE(reportStyles.value(i), Red);
    }
    QCOMPARE(boxes->boxes.size(), 1); // failed steps raise no warning
    QCOMPARE(boxes->boxes.first().statusAtShow, Ready);
    QCOMPARE(status(), Ready);
    // The device-number step never succeeded, so the counter is left unchanged.
    QCOMPARE(text("lineEdit_SerialId_Ini"), QString::number(StartCounter));
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter);
}

void TestInitValues::sensorStepRefusedByStatus()
{
    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim({ QStringLiteral("--sensor-status"), QStringLiteral("2") });
    startWindow();

    download(0);

    for (int i = 0; i < LineCount; ++i) {
        const bool sensorLine = i == 1;
        QCOMPARE(reportTexts.value(i), QString::fromUtf8(sensorLine ? Lines[i].failed : Lines[i].ok));
        QCOMPARE(reportStyles.value(i), sensorLine ? Red : Black);
    }
    // The counter still advances, since the device-number step succeeded.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter + 1);
}

void TestInitValues::setChosenBetweenSteps()
{
    StoredSet first = productionSet();
    // 20000000 exceeds 24 bits, so it is limited to 0xFFFFFF rather than cut to its low bits.
    first.finalId = 20000000; // beyond 24 bits: FF FF FF
    const StoredSet second = otherSet();
    TestConfig::writeStore(storeWith({ { 0, first }, { 1, second } }));
    startSim();
    startWindow();

    QComboBox *sets = child<QComboBox>("comboBox_Init");
    sets->setCurrentIndex(0);
    child<QPushButton>("pushButton_DownInitialization")->click();
    // Step 5 has been built from the first set and waits in its pre-send delay.
    QTRY_COMPARE_WITH_TIMEOUT(
        status(), QStringLiteral(" HART信息-最终装配号修改中,请等待..."), DownloadTimeoutMs);
    // Switching to set 1 while the download is under way changes what the remaining steps send.
    sets->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);

    const QJsonObject s = sim->state();
    // Steps 0 to 5: the first set.
    QCOMPARE(s.value(QLatin1String("sensorType")).toInt(), first.sensorType);
    QVERIFY(sameFloat(jsonFloat(s, "full"), first.full));
    QCOMPARE(jsonText(s, "tag"), QStringLiteral("TT-2024A"));
    QCOMPARE(jsonText(s, "message"), first.message.left(32).trimmed());
    // The clamped value: 0xFFFFFF, which is 16777215.
    QCOMPARE(quint32(s.value(QLatin1String("finalAssembly")).toInt()), MaxUint24Value);
    // Steps 6 to 10: the second set.
    QVERIFY(sameFloat(jsonFloat(s, "vMinus10mV"), second.vMinus10mV));
    QVERIFY(sameFloat(jsonFloat(s, "v75mV"), second.v75mV));
    QVERIFY(sameFloat(jsonFloat(s, "rZero"), second.rZero));
    QVERIFY(sameFloat(jsonFloat(s, "r400Ohm"), second.r400Ohm));
    QVERIFY(sameFloat(jsonFloat(s, "cjcZero"), second.cjcZero));
    QVERIFY(sameFloat(jsonFloat(s, "alarmCurrent"), second.alarm));
    QCOMPARE(s.value(QLatin1String("outputDirection")).toInt(), second.currDir);
    QCOMPARE(quint32(s.value(QLatin1String("deviceId")).toInt()), StartCounter);
}

void TestInitValues::invalidAddressEndsWithoutReport()
{
    TestConfig::writeStore(storeWith({}));
    startSim();
    startWindow();
    setText("lineEdit_NowGongWei", QStringLiteral("16"));

    child<QPushButton>("pushButton_DownInitialization")->click();
    QTRY_COMPARE(boxes->boxes.size(), 1);
    // The address is refused with the status still ready, before any step starts.
    QCOMPARE(boxes->statusAndTexts(), QStringList { Ready + QStringLiteral(" | ") + BadAddress });
    QTest::qWait(300);
    QCOMPARE(reports, 0);
    // Not one byte reached the simulator.
    QCOMPARE(sim->received().size(), 0);

    // Not left running: with a valid address the button starts a new download at once.
    setText("lineEdit_NowGongWei", QStringLiteral("0"));
    child<QPushButton>("pushButton_DownInitialization")->click();
    // The first step's status appears, so the refused attempt did not leave a download running.
    QTRY_COMPARE(status(), QStringLiteral(" 电流输出校准参数复位中,请等待..."));
}

void TestInitValues::armedAgainWhileStepZeroRuns()
{
    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim();
    startWindow();

    QPushButton *down = child<QPushButton>("pushButton_DownInitialization");
    down->click();
    // Step 0 leaves the request code at 0, so the button arms again.
    QTRY_COMPARE(status(), QStringLiteral(" 电流输出校准参数复位中,请等待..."));
    down->click();
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);

    // The repeated step 0 met the busy link; the first one's result moved the download on.
    QCOMPARE(boxes->texts().size(), 2);
    QCOMPARE(boxes->texts().first(), QStringLiteral("系统忙,请等待!"));
    for (int i = 0; i < LineCount; ++i)
        QCOMPARE(reportStyles.value(i), Black);
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter + 1);
}

void TestInitValues::productInformationBetweenSteps()
{
    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim();
    startWindow();
    QTimer *tick = mainTimer();
    QVERIFY(tick);
    // The tick is idle before a download and is started by the download button.
    QVERIFY(!tick->isActive());

    child<QPushButton>("pushButton_DownInitialization")->click();
    QVERIFY(tick->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(status(), SerialIdStepStatus, DownloadTimeoutMs);
    // From here the test runs the window's tick, so that nothing is issued behind its back.
    tick->stop();
    // The device-number step's result is handled when its tick writes the ready text.
    QElapsedTimer clock;
    clock.start();
    while (status() != Ready && clock.elapsed() < DownloadTimeoutMs) {
        QTest::qWait(10);
        // invokeMethod calls onTimerTimeout by name, so the slot must stay invokable through the
        // meta-object system.
        QVERIFY(QMetaObject::invokeMethod(window, "onTimerTimeout"));
    }
    QCOMPARE(status(), Ready);
    // The device-number step was handled on this manual tick, so the counter already moved on.
    QCOMPARE(text("lineEdit_SerialId_Ini"), QString::number(StartCounter + 1));
    // Frame count at the point between step 12 and step 13.
    const int framesBefore = sim->requests().size();

    // Between step 12 and step 13: the link is free, so the request goes out.
    child<QAction>("actionProductInformation")->trigger();
    // The product-information read sets its status at once, while the window's tick is still
    // stopped.
    QCOMPARE(status(), ProductInfoStatus);
    // With the tick running again, step 13 tries the link that the product-information read holds.
    tick->start();
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);

    // Step 13 met the busy link; the product-information reply ended the download instead.
    QCOMPARE(boxes->boxes.size(), 2);
    QCOMPARE(boxes->boxes.at(0).text, LinkBusy);
    // The busy warning appeared while the product-information read was still in progress.
    QCOMPARE(boxes->boxes.at(0).statusAtShow, ProductInfoStatus);
    QCOMPARE(boxes->boxes.at(1).className, QStringLiteral("DialogInitReport"));
    QCOMPARE(boxes->boxes.at(1).statusAtShow, Ready);
    QCOMPARE(status(), Ready);
    for (int i = 0; i < LineCount; ++i)
        QCOMPARE(reportStyles.value(i), Black);

    // Only the product-information command 0 went out after step 12.
    const QList<WireFrame> frames = sim->requests();
    // Exactly one frame went out after the manual ticks: the short command 0 of the
    // product-information read.
    QCOMPARE(frames.size(), framesBefore + 1);
    QCOMPARE(frames.last().command, int(CmdReadUniqueId));
    QVERIFY(!frames.last().longFrame);

    // The window is idle again and no dialog follows.
    QTest::qWait(300);
    QCOMPARE(boxes->boxes.size(), 2);
    QCOMPARE(reports, 1);
    QCOMPARE(sim->requests().size(), framesBefore + 1);
}

// The device-number step is refused while a product-information read holds the link, and stop
// communication is pressed over the refusal: the read's reply that follows is no device-number
// reply, so the counter stays and the step counts as failed.
void TestInitValues::productInformationRefusesSerialIdStepThenStop()
{
    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim();
    startWindow();
    QTimer *tick = mainTimer();
    QVERIFY(tick);
    // The window owns a single link object, found by type.
    Hart_serial *link = window->findChild<Hart_serial *>();
    QVERIFY(link);

    child<QPushButton>("pushButton_DownInitialization")->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral(" 常值电流退出中,请等待..."), DownloadTimeoutMs);
    // The test runs the window's tick until the step before the device number is taken.
    tick->stop();
    QElapsedTimer clock;
    clock.start();
    // Runs the window's tick until the link is free, which happens once the step before the device
    // number has been handled.
    while (link->isBusy() && clock.elapsed() < DownloadTimeoutMs) {
        QTest::qWait(10);
        QVERIFY(QMetaObject::invokeMethod(window, "onTimerTimeout"));
    }
    QVERIFY(!link->isBusy());
    const int framesBefore = sim->requests().size();
    const QJsonValue deviceIdBefore = sim->state().value(QLatin1String("deviceId"));

    // When the busy warning is about to be answered, stop communication is triggered from inside
    // the box's handling.
    boxes->beforeMessageAnswer = [this](const QString &text) {
        if (text == LinkBusy)
            child<QAction>("actionStopConnect")->trigger();
    };
    child<QAction>("actionProductInformation")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);

    QCOMPARE(boxes->texts().first(), LinkBusy);
    for (int i = 0; i < LineCount; ++i)
        QCOMPARE(reportStyles.value(i), i == LineCount - 1 ? Red : Black);
    // No device-number write went out, so nothing was handed out.
    for (const WireFrame &frame : sim->requests().mid(framesBefore))
        QVERIFY(frame.command != int(CmdWriteDeviceData));
    // The simulator's device number is unchanged from before the read.
    QCOMPARE(sim->state().value(QLatin1String("deviceId")), deviceIdBefore);
    QCOMPARE(text("lineEdit_SerialId_Ini"), QString::number(StartCounter));
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter);
}

void TestInitValues::stopCommunicationDuringStep_data()
{
    QTest::addColumn<QString>("stepStatus");
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<int>("redLine"); // -1: every line black

    QTest::newRow("device number") << SerialIdStepStatus << QStringList() << -1;
    QTest::newRow("sensor status 2") << QStringLiteral(" 传感器设置修改中,请等待...")
                                     << QStringList { QStringLiteral("--sensor-status"), QStringLiteral("2") }
                                     << 1;
}

// Stop communication clears the request code of the step in flight; its reply is still judged as
// that step's reply.
void TestInitValues::stopCommunicationDuringStep()
{
    QFETCH(QString, stepStatus);
    QFETCH(QStringList, simArguments);
    QFETCH(int, redLine);

    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim(simArguments);
    startWindow();

    child<QPushButton>("pushButton_DownInitialization")->click();
    // The step waits 1000 ms in the link before its frame goes out.
    QTRY_COMPARE_WITH_TIMEOUT(status(), stepStatus, DownloadTimeoutMs);
    child<QAction>("actionStopConnect")->trigger();
    // Stop communication resets the status to ready at once.
    QCOMPARE(status(), Ready);
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);

    for (int i = 0; i < LineCount; ++i)
        QCOMPARE(reportStyles.value(i), i == redLine ? Red : Black);
    // In both rows the device-number write went out, so the simulator holds StartCounter and the
    // counter advanced by one.
    QCOMPARE(quint32(sim->state().value(QLatin1String("deviceId")).toInt()), StartCounter);
    QCOMPARE(text("lineEdit_SerialId_Ini"), QString::number(StartCounter + 1));
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter + 1);
}

void TestInitValues::deviceNumberReplyLost_data()
{
    QTest::addColumn<QStringList>("simArguments");

    // The fault applies only to frames named 145/9, so every other step succeeds normally.
    const QStringList onlyDeviceNumber { QStringLiteral("--fault-only"), QStringLiteral("145/9") };
    QTest::newRow("no reply") << (QStringList { QStringLiteral("--silent") } + onlyDeviceNumber);
    QTest::newRow("reply cut short")
        << (QStringList { QStringLiteral("--truncate"), QStringLiteral("12") } + onlyDeviceNumber);
}

// The transmitter takes the device number but its reply never arrives whole: the number went
// out, so the counter moves on and the next transmitter gets another one.
void TestInitValues::deviceNumberReplyLost()
{
    QFETCH(QStringList, simArguments);

    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim(simArguments);
    startWindow();

    download(0);

    for (int i = 0; i < LineCount; ++i)
        QCOMPARE(reportStyles.value(i), i == LineCount - 1 ? Red : Black);
    // The simulator took the number even though its reply was lost or cut short.
    QCOMPARE(quint32(sim->state().value(QLatin1String("deviceId")).toInt()), StartCounter);
    QCOMPARE(text("lineEdit_SerialId_Ini"), QString::number(StartCounter + 1));
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter + 1);
}

// Stop communication while the device-number step waits, then the download is armed again at
// once: the new step 0 meets the busy link and never goes out, so the old step's reply is not
// taken as its own. Both device-number writes went out, and each used a number of its own.
void TestInitValues::armedAgainOverDeviceNumberStep()
{
    TestConfig::writeStore(storeWith({ { 0, productionSet() } }));
    startSim();
    startWindow();

    QPushButton *down = child<QPushButton>("pushButton_DownInitialization");
    down->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), SerialIdStepStatus, DownloadTimeoutMs);
    // Frames before this point belong to the first download up to the device-number step.
    const int framesBefore = sim->requests().size();
    child<QAction>("actionStopConnect")->trigger();
    down->click();
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, DownloadTimeoutMs);

    QCOMPARE(boxes->texts().first(), LinkBusy);
    for (int i = 0; i < LineCount; ++i)
        QCOMPARE(reportStyles.value(i), i == 0 ? Red : Black);
    QStringList sent;
    for (const WireFrame &frame : sim->requests().mid(framesBefore))
        sent << frameName(frame);
    // The first frame after the stop is the first download's device-number write, still going out
    // after the stop.
    QCOMPARE(sent.first(), QStringLiteral("145/9"));
    // The new step 0 never reached the wire.
    QCOMPARE(sent.count(QStringLiteral("145/7")), 0);
    QCOMPARE(sent.count(QStringLiteral("145/9")), 2);
    // Two writes went out: StartCounter from the first download, then StartCounter + 1, which the
    // device now holds.
    QCOMPARE(quint32(sim->state().value(QLatin1String("deviceId")).toInt()), StartCounter + 1);
    QCOMPARE(text("lineEdit_SerialId_Ini"), QString::number(StartCounter + 2));
    // Each write took a number of its own, so the counter moved on twice.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), StartCounter + 2);
}

void TestInitValues::saveAndReadThroughRestart()
{
    TestConfig::writeStore(storeWith({}));
    // No simulator is needed: saving and reading only touch the store.
    startWindow();

    child<QComboBox>("comboBox_SensorType")->setCurrentIndex(1); // Pt100
    child<QComboBox>("comboBox_SensorUnit")->setCurrentIndex(1); // F
    child<QComboBox>("comboBox_SensorLine")->setCurrentIndex(2);
    child<QComboBox>("comboBox_Curr_Dir")->setCurrentIndex(1);
    setText("lineEdit_SensorZero", QStringLiteral("32"));
    setText("lineEdit_SensorFull", QStringLiteral("212.7"));
    setText("lineEdit_SensorOffset", QStringLiteral("-0.125"));
    setText("lineEdit_SensorDump", QStringLiteral("1.5"));
    setText("lineEdit_Alarm", QStringLiteral("3.9"));
    child<QDateEdit>("dateEdit_InfoDate")->setDate(QDate(2017, 4, 7));
    setText("lineEdit_InfoType", QStringLiteral("tag-one"));
    setText("lineEdit_InfoDepict", QStringLiteral("a descriptor"));
    setText("lineEdit_Information", QStringLiteral("a message of the set"));
    setText("lineEdit_FinalId", QStringLiteral("777"));
    setText("lineEdit_A1_0ohm", QStringLiteral("0.37"));
    setText("lineEdit_A1_200ohm", QStringLiteral("200.13"));
    setText("lineEdit_A1_400ohm", QStringLiteral("399.91"));
    setText("lineEdit_A1_Zero", QStringLiteral("0.1"));
    setText("lineEdit_A2_N10mA", QStringLiteral("-10.03"));
    setText("lineEdit_A2_P75mA", QStringLiteral("75.07"));
    setText("lineEdit_CjcZero", QStringLiteral("-1.3"));
    // Set 3 is saved, so only keys ending in 3 change.
    child<QComboBox>("comboBox_Init")->setCurrentIndex(3);
    child<QPushButton>("pushButton_SaveInitialization")->click();

    // Written at once, under the keys ending in 3.
    const QVariantMap saved = TestConfig::readStore();
    QCOMPARE(saved.value(QStringLiteral("SensorType3")).toInt(), 1);
    QCOMPARE(saved.value(QStringLiteral("SensorUnit3")).toInt(), 1);
    QCOMPARE(saved.value(QStringLiteral("SensorLine3")).toInt(), 2);
    QCOMPARE(saved.value(QStringLiteral("Year3")).toInt(), 2017);
    QCOMPARE(saved.value(QStringLiteral("Month3")).toInt(), 4);
    QCOMPARE(saved.value(QStringLiteral("Date3")).toInt(), 7);
    QCOMPARE(saved.value(QStringLiteral("InfoTag3")).toString(), QStringLiteral("tag-one"));
    QCOMPARE(saved.value(QStringLiteral("FinalId3")).toInt(), 777);
    QVERIFY(sameFloat(saved.value(QStringLiteral("A1_0ohm3")).toFloat(), 0.37f));
    QVERIFY(sameFloat(saved.value(QStringLiteral("SensorFull3")).toFloat(), 212.7f));
    // Set 0 is still all zeros, as storeWith wrote it.
    QCOMPARE(saved.value(QStringLiteral("SensorType0")).toInt(), 0); // other sets untouched

    delete window; // saves the store again
    window = nullptr;
    startWindow();

    // The restarted window holds the same single-precision values: its own save writes them back unchanged.
    delete window;
    window = nullptr;
    const QVariantMap again = TestConfig::readStore();
    for (const char *key : { "SensorZero3", "SensorFull3", "SensorOffset3", "SensorDump3", "Alarm3",
             "A1_0ohm3", "A1_200ohm3", "A1_400ohm3", "A1_Zero3", "A2_N10mA3", "A2_P75mA3", "CjcZero3" }) {
        const QString k = QString::fromLatin1(key);
        // Each value is stored as a float, not as a double or a string.
        QVERIFY2(again.value(k).userType() == QMetaType::Float, key);
        QVERIFY2(sameFloat(again.value(k).toFloat(), saved.value(k).toFloat()), key);
    }
    startWindow();

    // Read into a form showing other values: the set's values, in its own unit, nothing converted.
    child<QComboBox>("comboBox_SensorUnit")->setCurrentIndex(0);
    setText("lineEdit_SensorZero", QStringLiteral("999"));
    setText("lineEdit_A1_0ohm", QStringLiteral("999"));
    setText("lineEdit_InfoType", QString());
    child<QComboBox>("comboBox_Init")->setCurrentIndex(3);
    child<QPushButton>("pushButton_ReadInitialization")->click();

    QCOMPARE(child<QComboBox>("comboBox_SensorType")->currentIndex(), 1);
    // The read restores the set's own unit and leaves its numbers unconverted.
    QCOMPARE(child<QComboBox>("comboBox_SensorUnit")->currentText(), QStringLiteral("F"));
    // Whole numbers are shown with one decimal: 32 becomes "32.0".
    QCOMPARE(text("lineEdit_SensorZero"), QStringLiteral("32.0"));
    QCOMPARE(text("lineEdit_SensorFull"), QStringLiteral("212.7"));
    // The offset is shown with three decimals.
    QCOMPARE(text("lineEdit_SensorOffset"), QStringLiteral("-0.125"));
    QCOMPARE(child<QComboBox>("comboBox_SensorLine")->currentIndex(), 2);
    QCOMPARE(text("lineEdit_SensorDump"), QStringLiteral("1.5"));
    QCOMPARE(text("lineEdit_Alarm"), QStringLiteral("3.9"));
    QCOMPARE(child<QComboBox>("comboBox_Curr_Dir")->currentIndex(), 1);
    QCOMPARE(child<QDateEdit>("dateEdit_InfoDate")->date(), QDate(2017, 4, 7));
    QCOMPARE(text("lineEdit_InfoType"), QStringLiteral("tag-one"));
    QCOMPARE(text("lineEdit_InfoDepict"), QStringLiteral("a descriptor"));
    QCOMPARE(text("lineEdit_Information"), QStringLiteral("a message of the set"));
    QCOMPARE(text("lineEdit_FinalId"), QStringLiteral("777"));
    // Calibration values are shown with one decimal: 0.37 appears as "0.4" and 75.07 as "75.1".
    QCOMPARE(text("lineEdit_A1_0ohm"), QStringLiteral("0.4"));
    QCOMPARE(text("lineEdit_A1_200ohm"), QStringLiteral("200.1"));
    QCOMPARE(text("lineEdit_A1_400ohm"), QStringLiteral("399.9"));
    QCOMPARE(text("lineEdit_A1_Zero"), QStringLiteral("0.1"));
    QCOMPARE(text("lineEdit_A2_N10mA"), QStringLiteral("-10.0"));
    QCOMPARE(text("lineEdit_A2_P75mA"), QStringLiteral("75.1"));
    QCOMPARE(text("lineEdit_CjcZero"), QStringLiteral("-1.3"));
}

void TestInitValues::firstStartAllZeroSet()
{
    // No store was written, so the window starts as on a first run.
    startWindow(); // empty store: first start
    // The window writes 12345 under Initialization on a first start.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("Initialization")).toInt(), 12345);

    const QDate shown(2019, 6, 15);
    child<QComboBox>("comboBox_SensorType")->setCurrentIndex(1);
    child<QComboBox>("comboBox_SensorLine")->setCurrentIndex(1);
    child<QComboBox>("comboBox_Curr_Dir")->setCurrentIndex(1);
    child<QDateEdit>("dateEdit_InfoDate")->setDate(shown);
    for (const char *edit :
        { "lineEdit_SensorZero", "lineEdit_SensorFull", "lineEdit_SensorOffset", "lineEdit_SensorDump",
            "lineEdit_Alarm", "lineEdit_InfoType", "lineEdit_InfoDepict", "lineEdit_Information",
            "lineEdit_FinalId", "lineEdit_A1_0ohm", "lineEdit_A1_200ohm", "lineEdit_A1_400ohm",
            "lineEdit_A1_Zero", "lineEdit_A2_N10mA", "lineEdit_A2_P75mA", "lineEdit_CjcZero" })
        setText(edit, QStringLiteral("5"));

    child<QComboBox>("comboBox_Init")->setCurrentIndex(0);
    child<QPushButton>("pushButton_ReadInitialization")->click();

    // An all-zero set selects the first entry of each combo box.
    QCOMPARE(child<QComboBox>("comboBox_SensorType")->currentText(), QStringLiteral("Cu50"));
    QCOMPARE(child<QComboBox>("comboBox_SensorUnit")->currentText(), QStringLiteral("℃"));
    QCOMPARE(text("lineEdit_SensorZero"), QStringLiteral("0.0"));
    QCOMPARE(text("lineEdit_SensorFull"), QStringLiteral("0.0"));
    QCOMPARE(text("lineEdit_SensorOffset"), QStringLiteral("0.000"));
    QCOMPARE(child<QComboBox>("comboBox_SensorLine")->currentText(), QStringLiteral("2线"));
    QCOMPARE(text("lineEdit_SensorDump"), QStringLiteral("0.0"));
    QCOMPARE(text("lineEdit_Alarm"), QStringLiteral("0.0"));
    QCOMPARE(child<QComboBox>("comboBox_Curr_Dir")->currentText(), QStringLiteral("正向"));
    QCOMPARE(child<QDateEdit>("dateEdit_InfoDate")->date(), shown); // 0-0-0 is no date
    QCOMPARE(text("lineEdit_InfoType"), QString());
    QCOMPARE(text("lineEdit_InfoDepict"), QString());
    QCOMPARE(text("lineEdit_Information"), QString());
    // A final-assembly number of zero is shown without decimals.
    QCOMPARE(text("lineEdit_FinalId"), QStringLiteral("0"));
    for (const char *edit : { "lineEdit_A1_0ohm", "lineEdit_A1_200ohm", "lineEdit_A1_400ohm",
             "lineEdit_A1_Zero", "lineEdit_A2_N10mA", "lineEdit_A2_P75mA", "lineEdit_CjcZero" })
        QCOMPARE(text(edit), QStringLiteral("0.0"));

    // Saved again: a number whose float is not finite is stored as 0, as a text that is no number.
    setText("lineEdit_SensorOffset", QStringLiteral("1e39"));
    setText("lineEdit_Alarm", QStringLiteral("inf"));
    setText("lineEdit_CjcZero", QStringLiteral("nan"));
    setText("lineEdit_SensorFull", QStringLiteral("-1e39"));
    setText("lineEdit_SensorZero", QStringLiteral("x"));
    child<QPushButton>("pushButton_SaveInitialization")->click();
    const QVariantMap saved = TestConfig::readStore();
    for (const char *key : { "SensorOffset0", "Alarm0", "CjcZero0", "SensorFull0", "SensorZero0" })
        QVERIFY2(sameFloat(saved.value(QString::fromLatin1(key)).toFloat(), 0.0f), key);
}

QTEST_MAIN(TestInitValues)
#include "tst_initvalues.moc"
