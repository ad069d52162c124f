/*
 * Integration tests that drive Hart_serial against a simulator process serving the port "COM7".
 * init gives each test a fresh temporary config directory and a SimProcess. startSim launches the
 * simulator with test-specific arguments and applies line settings to a new link. Each test sends
 * commands through the link and collects exactly one result per transaction with waitResult. It
 * then checks the decoded item types and values, the raw request frames the simulator recorded,
 * and the simulator's device state. Faults are switched on at runtime with setFaults, and cleanup
 * tears everything down in reverse order.
 */
#include "hart_serial.h"
#include "simlinesettings.h"
#include "simprocess.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const uchar Marker = DeviceDataMarker;
// Upper bound on waiting for one result, far above any line timeout and retry combination used
// here.
const int ResultWaitMs = 30000;

// Short builders keep the data tables below compact.
HartDataItem b(uint v)
{
    return HartDataItem::byte(v);
}

HartDataItem f(float v)
{
    return HartDataItem::real(v);
}

QString text(int code)
{
    // code is used directly as an array index, so it must lie between 0 and 7 and follow the order
    // of the link's error codes.
    static const char *const texts[] = { "连接超时!", "接收到的数据长度错误!", "前导码错误!", "起始位错误!",
        "地址错误!", "校验错误!", "命令错误!", "数据错误!" };
    return QString::fromUtf8(texts[code]);
}

// "BBF": the item types a reply must decode into, in order.
QString typesOf(const QVector<HartDataItem> &items)
{
    QString s;
    for (const HartDataItem &item : items)
        s += item.type == ItemFloat ? QLatin1Char('F') : QLatin1Char('B');
    return s;
}

double valueOf(const HartDataItem &item)
{
    // Byte and float items both become double so a single numeric vector can describe a reply.
    return item.type == ItemFloat ? double(item.toFloat()) : double(item.toByte());
}

} // namespace

// Needed so QVector<HartDataItem> can be a QTest data column.
Q_DECLARE_METATYPE(HartDataItem)

class TestLinkSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandZeroLearnsLongAddress();
    void firstLongCommandFetchesAddressFirst();
    void longFrameCommandsRoundTrip_data();
    void longFrameCommandsRoundTrip();
    void writesAreReadBack();
    void deviceNumberWriteRelearnsAddress();
    void resetAwaitsNoReply();
    void twoWireMode();
    void realisticLineTiming();
    void faultsEndInTheirErrorCode_data();
    void faultsEndInTheirErrorCode();
    void lateReplyTimesOutOnce();
    void commandZeroAnsweredAsAnotherCommand();
    void longFrameGoesToTheTransmitterAtItsPollAddress_data();
    void longFrameGoesToTheTransmitterAtItsPollAddress();

private:
    void startSim(const QStringList &args, int timeoutIndex = 0, int retryIndex = 0);
    HartResult waitResult();
    HartResult command(uchar command, const QVector<HartDataItem> &items, int mode = ModelHart);
    HartResult commandZero(int mode = ModelHart);

    // Temporary config home, recreated for each test.
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Hart_serial> link;
    // Kept so a test can apply the same settings again later.
    SerialSettings settings;
};

void TestLinkSim::init()
{
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
    // Points the config location at the fresh directory, so settings saved during one test cannot
    // reach the next.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path()));
    sim.reset(new SimProcess);
}

void TestLinkSim::cleanup()
{
    // The link goes first, then the simulator, then the directory that the simulator was started
    // in.
    link.reset();
    if (sim->isRunning())
        QVERIFY2(sim->stop(), qPrintable(sim->errorString()));
    sim.reset();
    home.reset();
}

void TestLinkSim::startSim(const QStringList &args, int timeoutIndex, int retryIndex)
{
    QVERIFY2(sim->start(home->path(), QStringLiteral("COM7"), args), qPrintable(sim->errorString()));
    link.reset(new Hart_serial);
    QVERIFY(link->probePort(QStringLiteral("COM7")));
    // timeoutIndex and retryIndex pick a preset from simLineSettings; realisticLineTiming uses
    // index 2 for slow pacing.
    settings = simLineSettings(QStringLiteral("COM7"), timeoutIndex, retryIndex);
    link->applySettings(settings);
}

// Exactly one result per transaction, and nothing after it.
HartResult TestLinkSim::waitResult()
{
    HartResult r;
    QElapsedTimer clock;
    clock.start();
    bool taken = false;
    // Polls every 10 ms, letting the event loop run so the link can finish its transaction.
    while (!(taken = link->takeResult(&r)) && clock.elapsed() < ResultWaitMs)
        QTest::qWait(10);
    if (!taken) {
        r.message = QStringLiteral("no result");
        return r;
    }
    HartResult again;
    // After the first result, waits 150 ms; any further result turns the outcome into a failure,
    // because each transaction must produce exactly one.
    QTest::qWait(150);
    if (link->takeResult(&again)) {
        r.ok = false;
        r.message = QStringLiteral("a second result");
    }
    return r;
}

HartResult TestLinkSim::command(uchar cmd, const QVector<HartDataItem> &items, int mode)
{
    QString error;
    // A refused send returns at once with the link's error text and nothing is waited for; the
    // fifth argument is the polling address, here 0.
    if (!link->sendCommand(cmd, items, &error, mode, 0, 0)) {
        HartResult refused;
        refused.message = error;
        return refused;
    }
    return waitResult();
}

HartResult TestLinkSim::commandZero(int mode)
{
    QString error;
    if (!link->sendCommand0(0, &error, mode, 0, 0)) {
        HartResult refused;
        refused.message = error;
        return refused;
    }
    return waitResult();
}

void TestLinkSim::commandZeroLearnsLongAddress()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--device-id"), QStringLiteral("0x123456") });
    const HartResult id = commandZero();
    QVERIFY2(id.ok, qPrintable(id.message));
    QCOMPARE(id.message, QStringLiteral("接收完成!"));
    QVector<int> identity;
    for (const HartDataItem &item : id.data)
        identity << item.toByte();
    // The last three identity bytes are the --device-id value 0x123456.
    QCOMPARE(identity, QVector<int>({ 17, 10, 5, 5, 1, 1, 1, 0, 0x12, 0x34, 0x56 }));

    const HartResult r = command(CmdReadDynamicVars, {});
    QVERIFY2(r.ok, qPrintable(r.message));
    const QList<QByteArray> frames = sim->received();
    QCOMPARE(frames.size(), 2);
    QByteArray expected = QByteArray::fromHex("FFFFFFFFFF82110A1234560300");
    // The check byte is the XOR of delimiter, address, command and count; the 00 count adds
    // nothing to it.
    expected.append(char(0x82 ^ 0x11 ^ 0x0A ^ 0x12 ^ 0x34 ^ 0x56 ^ 0x03));
    // Only two frames are recorded, so the learned long address was reused without a second
    // command 0.
    QCOMPARE(frames.at(1).toHex(' '), expected.toHex(' ')); // no second command 0 before it
}

void TestLinkSim::firstLongCommandFetchesAddressFirst()
{
    startSim({ QStringLiteral("--fast") });
    const HartResult r = command(CmdReadDynamicVars, {});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(typesOf(r.data), QStringLiteral("FBFBFBF"));
    const QList<QByteArray> frames = sim->received();
    QCOMPARE(frames.size(), 2);
    // With no address learned yet, the link first sends a short command 0 and only then the long
    // command 3.
    QCOMPARE(frames.at(0), QByteArray::fromHex("FFFFFFFFFF0280000082"));
    QCOMPARE(frames.at(1), QByteArray::fromHex("FFFFFFFFFF82110A00002A0300B0"));
}

void TestLinkSim::longFrameCommandsRoundTrip_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QVector<HartDataItem>>("items");
    QTest::addColumn<QString>("types");
    // values may be shorter than types; only the leading items listed are compared.
    QTest::addColumn<QVector<double>>("values"); // NAN: not compared
    const double x = NAN;
    QTest::newRow("3") << int(CmdReadDynamicVars) << QVector<HartDataItem> {} << "FBFBFBF"
                       << QVector<double> { x, 32, x, 32, x, 57, x };
    QTest::newRow("6") << int(CmdWritePollAddress) << QVector<HartDataItem> { b(0) } << "B"
                       << QVector<double> { 0 };
    QTest::newRow("12") << int(CmdReadMessage) << QVector<HartDataItem> {} << QString(24, 'B')
                        << QVector<double> {};
    QTest::newRow("13") << int(CmdReadTagDescDate) << QVector<HartDataItem> {} << QString(21, 'B')
                        << QVector<double> { x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, 7, 4,
                               117 };
    QTest::newRow("16") << int(CmdReadFinalAssembly) << QVector<HartDataItem> {} << "BBB"
                        << QVector<double> { 0x01, 0xE2, 0x40 };
    QVector<HartDataItem> msg;
    for (int i = 0; i < 24; ++i)
        msg << b(uint(0x82 + i));
    QTest::newRow("17") << int(CmdWriteMessage) << msg << QString(24, 'B')
                        << QVector<double> { 0x82, 0x83, 0x84 };
    QVector<HartDataItem> info;
    for (int i = 0; i < 18; ++i)
        info << b(0x20);
    info << b(6) << b(5) << b(117);
    QTest::newRow("18") << int(CmdWriteTagDescDate) << info << QString(21, 'B') << QVector<double> {};
    QTest::newRow("19") << int(CmdWriteFinalAssembly) << QVector<HartDataItem> { b(1), b(2), b(3) } << "BBB"
                        << QVector<double> { 1, 2, 3 };
    // 36 and 37 are checked separately in the test, so their type and value columns stay empty.
    QTest::newRow("36") << int(CmdSetUpperRange) << QVector<HartDataItem> {} << QString()
                        << QVector<double> {};
    QTest::newRow("37") << int(CmdSetLowerRange) << QVector<HartDataItem> {} << QString()
                        << QVector<double> {};
    QTest::newRow("40") << int(CmdFixedCurrent) << QVector<HartDataItem> { f(12.0f) } << "F"
                        << QVector<double> { 12.0 };
    // Outside fixed-current mode the trim replies carry a second byte of 9; writesAreReadBack sees
    // 0x08 inside that mode.
    QTest::newRow("45 outside fixed current") << int(CmdTrimCurrentZero) << QVector<HartDataItem> { f(4.02f) }
                                              << "FB" << QVector<double> { double(4.02f), 9 };
    QTest::newRow("46 outside fixed current") << int(CmdTrimCurrentGain) << QVector<HartDataItem> { f(19.9f) }
                                              << "FB" << QVector<double> { double(19.9f), 9 };
    QTest::newRow("144/1") << int(CmdReadDeviceData) << QVector<HartDataItem> { b(Marker), b(SubSensor) }
                           << "BBFFFBF" << QVector<double> { 1, 32, 600, 0, 0, 1, 1 };
    QTest::newRow("144/3") << int(CmdReadDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubInputCalibration), b(0) } << "FF"
                           << QVector<double> { -10, 0 };
    QTest::newRow("144/4 voltage") << int(CmdReadDeviceData)
                                   << QVector<HartDataItem> { b(Marker), b(SubCalibrationData), b(0) }
                                   << "BFF" << QVector<double> { 0, -10, 75 };
    QTest::newRow("144/4 resistance")
        << int(CmdReadDeviceData) << QVector<HartDataItem> { b(Marker), b(SubCalibrationData), b(1) }
        << "BFFFF" << QVector<double> { 1, 0, 0, 200, 400 };
    QTest::newRow("144/5") << int(CmdReadDeviceData) << QVector<HartDataItem> { b(Marker), b(SubCjc) } << "FF"
                           << QVector<double> { x, 0 };
    QTest::newRow("144/6") << int(CmdReadDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubProcessValues) } << "FFFFFF"
                           << QVector<double> {};
    QTest::newRow("144/8") << int(CmdReadDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubAlarmCurrent) } << "F"
                           << QVector<double> { 21 };
    QTest::newRow("144/10") << int(CmdReadDeviceData)
                            << QVector<HartDataItem> { b(Marker), b(SubOutputDirection) } << "B"
                            << QVector<double> { 0 };
    QTest::newRow("145/1") << int(CmdWriteDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubSensor), b(5), b(32), f(1000), f(0),
                                  f(0), b(1), f(1) }
                           << "BBB" << QVector<double> { Marker, 1, 1 };
    QTest::newRow("145/3") << int(CmdWriteDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubInputCalibration), b(1) } << "BBB"
                           << QVector<double> { Marker, 3, 1 };
    QTest::newRow("145/4 voltage") << int(
        CmdWriteDeviceData) << QVector<HartDataItem> { b(Marker), b(SubCalibrationData), b(0), f(-10), f(75) }
                                   << "BBB" << QVector<double> { Marker, 4, 1 };
    QTest::newRow("145/5") << int(CmdWriteDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubCjc), f(0.5f) } << "BBB"
                           << QVector<double> { Marker, 5, 1 };
    QTest::newRow("145/7") << int(CmdWriteDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubCurrentCalibrationReset) } << "BBB"
                           << QVector<double> { Marker, 7, 1 };
    QTest::newRow("145/8") << int(CmdWriteDeviceData)
                           << QVector<HartDataItem> { b(Marker), b(SubAlarmCurrent), f(3.8f) } << "BBB"
                           << QVector<double> { Marker, 8, 1 };
    QTest::newRow("145/10") << int(CmdWriteDeviceData)
                            << QVector<HartDataItem> { b(Marker), b(SubOutputDirection), b(1) } << "BBB"
                            << QVector<double> { Marker, 10, 1 };
}

void TestLinkSim::longFrameCommandsRoundTrip()
{
    QFETCH(int, cmd);
    QFETCH(QVector<HartDataItem>, items);
    QFETCH(QString, types);
    QFETCH(QVector<double>, values);
    startSim({ QStringLiteral("--fast") });
    // Command 0 runs first, so the compared request is always frame 1.
    const HartResult id = commandZero();
    QVERIFY2(id.ok, qPrintable(id.message));
    const HartResult r = command(uchar(cmd), items);
    QVERIFY2(r.ok, qPrintable(r.message));
    if (cmd == CmdSetUpperRange || cmd == CmdSetLowerRange) {
        QCOMPARE(r.data.size(), id.data.size()); // nothing decoded: the identity items stay
        return;
    }
    QCOMPARE(typesOf(r.data), types);
    for (int i = 0; i < values.size(); ++i) {
        if (std::isnan(values.at(i)))
            continue;
        QVERIFY2(std::fabs(valueOf(r.data.at(i)) - values.at(i)) < 1e-4,
            qPrintable(QStringLiteral("item %1: %2").arg(i).arg(valueOf(r.data.at(i)))));
    }
    const QByteArray request = sim->received().value(1);
    // Byte 11 is the command: 5 preambles, the delimiter, then 5 address bytes (5+1+5=11).
    QCOMPARE(int(uchar(request.at(11))), cmd);
}

void TestLinkSim::writesAreReadBack()
{
    startSim({ QStringLiteral("--fast") });
    // The floats used are exact in binary, so the read-back can be compared exactly as doubles.
    QVERIFY(command(
        CmdWriteDeviceData, { b(Marker), b(SubSensor), b(10), b(36), f(350), f(20), f(0.25f), b(2), f(2) })
                .ok);
    HartResult r = command(CmdReadDeviceData, { b(Marker), b(SubSensor) });
    QVERIFY(r.ok);
    QVector<double> got;
    for (const HartDataItem &item : r.data)
        got << valueOf(item);
    QCOMPARE(got, QVector<double>({ 10, 36, 350, 20, 0.25, 2, 2 }));

    QVERIFY(command(CmdWriteDeviceData,
        { b(Marker), b(SubCalibrationData), b(1), f(0.5f), f(0.25f), f(200.5f), f(400.25f) })
                .ok);
    r = command(CmdReadDeviceData, { b(Marker), b(SubCalibrationData), b(1) });
    got.clear();
    for (const HartDataItem &item : r.data)
        got << valueOf(item);
    QCOMPARE(got, QVector<double>({ 1, 0.5, 0.25, 200.5, 400.25 }));

    QVERIFY(command(CmdFixedCurrent, { f(4.0f) }).ok);
    r = command(CmdTrimCurrentZero, { f(4.01f) });
    QCOMPARE(typesOf(r.data), QStringLiteral("FB"));
    QCOMPARE(int(r.data.at(1).toByte()), 0x08); // in fixed-current mode: no refusal
    r = command(CmdReadDynamicVars, {});
    // The first dynamic item reports the fixed current of 4.0 that was just set.
    QCOMPARE(r.data.at(0).toFloat(), 4.0f);
    QVERIFY(command(CmdFixedCurrent, { f(0.0f) }).ok);
}

void TestLinkSim::deviceNumberWriteRelearnsAddress()
{
    startSim({ QStringLiteral("--fast") });
    QVERIFY(commandZero().ok);
    const HartResult w = command(CmdWriteDeviceData, { b(Marker), b(SubDeviceNumber), b(0), b(1), b(0) });
    QVERIFY2(w.ok, qPrintable(w.message));
    const HartResult r = command(CmdReadDynamicVars, {});
    QVERIFY2(r.ok, qPrintable(r.message));
    const QList<QByteArray> frames = sim->received();
    // Frames: the command 0, the write, a fresh command 0 caused by the write, and command 3 to
    // the new address.
    QCOMPARE(frames.size(), 4);
    // mid(6, 5) skips 5 preambles and the delimiter to reach the 5-byte long address.
    QCOMPARE(frames.at(1).mid(6, 5), QByteArray::fromHex("110A00002A")); // the write goes to the old address
    QCOMPARE(frames.at(2), QByteArray::fromHex("FFFFFFFFFF0280000082"));
    QCOMPARE(frames.at(3).mid(6, 5), QByteArray::fromHex("110A000100"));
    const HartResult id = commandZero();
    // Identity item 9 is the middle device-id byte, which the write set to 1.
    QCOMPARE(int(id.data.at(9).toByte()), 1);
}

void TestLinkSim::resetAwaitsNoReply()
{
    startSim({ QStringLiteral("--fast") });
    QVERIFY(commandZero().ok);
    QVERIFY(command(CmdFixedCurrent, { f(20.0f) }).ok);
    const HartResult r = command(CmdDeviceReset, {});
    QVERIFY(r.ok);
    // Waiting for the log line makes sure the simulator has handled the reset before the next
    // request goes out.
    QVERIFY(sim->waitForLog(QStringLiteral("device reset")));
    const HartResult v = command(CmdReadDynamicVars, {});
    QVERIFY(v.ok);
    // The fixed current of 20 mA no longer shows in the first dynamic item.
    QVERIFY(v.data.at(0).toFloat() < 5.0f); // reset left fixed-current mode
}

void TestLinkSim::twoWireMode()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--two-wire") }, 1);
    const HartResult id = commandZero(ModelTwoWire);
    QVERIFY2(id.ok, qPrintable(id.message));
    const HartResult r = command(CmdReadDeviceData, { b(Marker), b(SubProcessValues) }, ModelTwoWire);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(typesOf(r.data), QStringLiteral("FFFFFF"));
    const QList<QByteArray> frames = sim->received();
    QCOMPARE(frames.size(), 2);
    for (const QByteArray &frame : frames)
        QVERIFY(frame.startsWith(QByteArray(20, char(0xFF))) && uchar(frame.at(20)) != 0xFF);
}

void TestLinkSim::realisticLineTiming()
{
    // Without --fast, both the implicit command 0 and the command itself run at paced timing.
    startSim({}, 2); // 1200 baud pacing, 1500 ms timeout
    const HartResult r = command(CmdReadDeviceData, { b(Marker), b(SubProcessValues) });
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(typesOf(r.data), QStringLiteral("FFFFFF"));
}

void TestLinkSim::faultsEndInTheirErrorCode_data()
{
    QTest::addColumn<QStringList>("faults");
    // The remaining rows pair each fault with the error the link must end in.
    QTest::addColumn<int>("error"); // -1: the reply is still accepted
    QTest::newRow("silent") << QStringList { "--silent" } << int(ErrTimeout);
    QTest::newRow("bad checksum") << QStringList { "--bad-checksum", "1" } << int(ErrChecksum);
    QTest::newRow("wrong address") << QStringList { "--wrong-address" } << int(ErrAddress);
    QTest::newRow("truncated below 8 bytes") << QStringList { "--truncate", "7" } << int(ErrLength);
    QTest::newRow("truncated inside the data") << QStringList { "--truncate", "20" } << int(ErrLength);
    // Noise at position 3 ends in a preamble error, while a single noise byte is tolerated.
    QTest::newRow("noise in the second byte") << QStringList { "--noise", "3" } << int(ErrPreamble);
    QTest::newRow("one noise byte") << QStringList { "--noise", "1" } << -1;
    // 7-byte chunks with 300 ms gaps end in a length error; 10-byte chunks with 20 ms gaps are
    // reassembled.
    QTest::newRow("chunks with long gaps")
        << QStringList { "--chunk", "7", "--chunk-gap", "300" } << int(ErrLength);
    QTest::newRow("chunks with short gaps") << QStringList { "--chunk", "10", "--chunk-gap", "20" } << -1;
}

void TestLinkSim::faultsEndInTheirErrorCode()
{
    QFETCH(QStringList, faults);
    QFETCH(int, error);
    startSim({ QStringLiteral("--fast") });
    // Command 0 is sent before the faults so only the command-3 exchange is spoilt.
    QVERIFY(commandZero().ok); // learn the address while the line is clean
    QVERIFY(sim->setFaults(faults));
    const HartResult r = command(CmdReadDynamicVars, {});
    if (error < 0) {
        QVERIFY2(r.ok, qPrintable(r.message));
    } else {
        QVERIFY(!r.ok);
        QCOMPARE(r.message, text(error));
        QVERIFY(sim->logText().contains(QStringLiteral("fault: ")));
    }
    // the link is free again and the clean line works
    QVERIFY(sim->setFaults({}));
    // Without this pause, a late spoilt reply could be taken as the answer to the clean command
    // below.
    QTest::qWait(1500); // let a spoilt reply still on its way drain
    const HartResult after = command(CmdReadDynamicVars, {});
    QVERIFY2(after.ok, qPrintable(after.message));
}

void TestLinkSim::lateReplyTimesOutOnce()
{
    startSim({ QStringLiteral("--fast") });
    QVERIFY(commandZero().ok);
    // Only the first reply is delayed by 3 s, so the link times out and its retry arrives while
    // the device is still busy.
    QVERIFY(sim->setFaults({ QStringLiteral("--late"), QStringLiteral("3000"),
        QStringLiteral("--fault-limit"), QStringLiteral("1") }));
    const HartResult r = command(CmdReadDynamicVars, {});
    QVERIFY(!r.ok);
    QCOMPARE(r.message, text(ErrTimeout));
    QVERIFY(sim->waitForLog(QStringLiteral("request dropped"), 10000)); // the retry met a busy device
    // Two frames sent means the command 0 reply plus the single late reply.
    QTRY_COMPARE_WITH_TIMEOUT(sim->sent().size(), 2, 10000);
    QTest::qWait(3500); // the late reply has gone out by now
    const HartResult after = command(CmdReadDynamicVars, {});
    // The late reply must not be mistaken for this answer, and the link must work again.
    QVERIFY2(after.ok, qPrintable(after.message));
}

void TestLinkSim::commandZeroAnsweredAsAnotherCommand()
{
    // New settings forget the long address but keep its bytes, so the long command-3 reply
    // of this device to command 0 passes the address test.
    startSim({ QStringLiteral("--fast") });
    QVERIFY(commandZero().ok);
    // Reapplying the settings drops the learned long address, so the next long command must start
    // with command 0.
    link->applySettings(settings);
    // The fault affects only command 0, which the device answers as command 3.
    QVERIFY(sim->setFaults({ QStringLiteral("--answer-as"), QStringLiteral("3"),
        QStringLiteral("--fault-only"), QStringLiteral("0") }));
    const int before = sim->received().size();
    const HartResult r = command(CmdReadFinalAssembly, {});
    QVERIFY(!r.ok);
    QCOMPARE(r.message, text(ErrCommand));
    QList<int> commands;
    for (const WireFrame &frame : sim->requests().mid(before))
        commands << frame.command;
    // Two command 0 frames and no command 16: the error ends the transaction.
    QCOMPARE(commands, (QList<int> { 0, 0 })); // the kept command never goes out
}

void TestLinkSim::longFrameGoesToTheTransmitterAtItsPollAddress_data()
{
    // Transmitter A at polling address 3 (long address ...2A), B at 5 (...2B), nobody at 7.
    // Step i writes a fixed current of 4 + i mA at polling address steps[i]. Frames on the wire:
    // "0@n" command 0 to polling address n, "40@A" command 40 to A's long address.
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<double>("currentA");
    QTest::addColumn<double>("currentB");

    const QString ok = QStringLiteral("接收完成!");
    const QString timeout = QStringLiteral("连接超时!");
    QTest::newRow("same address: no further command 0")
        << QList<int> { 3, 3 } << QStringList { ok, ok } << QStringList { "0@3", "40@A", "40@A" } << 5.0
        << 0.0;
    QTest::newRow("another address, nobody there")
        << QList<int> { 3, 7, 7 } << QStringList { ok, timeout, timeout }
        << QStringList { "0@3", "40@A", "0@7", "0@7", "0@7", "0@7" } << 4.0 << 0.0;
    QTest::newRow("another address with the second transmitter")
        << QList<int> { 3, 5 } << QStringList { ok, ok } << QStringList { "0@3", "40@A", "0@5", "40@B" }
        << 4.0 << 5.0;
    QTest::newRow("back to the first address")
        << QList<int> { 3, 5, 3 } << QStringList { ok, ok, ok }
        << QStringList { "0@3", "40@A", "0@5", "40@B", "0@3", "40@A" } << 6.0 << 5.0;
    QTest::newRow("nobody there, then back to the first address")
        << QList<int> { 3, 7, 3 } << QStringList { ok, timeout, ok }
        << QStringList { "0@3", "40@A", "0@7", "0@7", "40@A" } << 6.0 << 0.0;
}

void TestLinkSim::longFrameGoesToTheTransmitterAtItsPollAddress()
{
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, results);
    QFETCH(QStringList, frames);
    QFETCH(double, currentA);
    QFETCH(double, currentB);

    const QByteArray addressA = QByteArray::fromHex("110A00002A");
    const QByteArray addressB = QByteArray::fromHex("110A00002B");
    startSim({ QStringLiteral("--fast"), QStringLiteral("--address"), QStringLiteral("3"),
        QStringLiteral("--add-device"), QStringLiteral("5:0x2B") });
    QStringList got;
    for (int i = 0; i < steps.size(); ++i) {
        QString error;
        QVERIFY(
            link->sendCommand(CmdFixedCurrent, { f(4.0f + i) }, &error, ModelHart, uchar(steps.at(i)), 0));
        got << waitResult().message;
    }
    QCOMPARE(got, results);

    QStringList wire;
    for (const WireFrame &frame : sim->requests()) {
        // Short frames are named by polling address and long frames by matching long address, with
        // ? for any other address.
        if (!frame.longFrame)
            wire << QStringLiteral("%1@%2").arg(frame.command).arg(frame.pollAddress);
        else
            wire << QStringLiteral("%1@%2")
                        .arg(frame.command)
                        .arg(frame.longAddress == addressA      ? "A"
                                : frame.longAddress == addressB ? "B"
                                                                : "?");
    }
    QCOMPARE(wire, frames);
    QCOMPARE(sim->state().value("fixedCurrent").toDouble(), currentA);
    // Transmitter B's state is read separately through the simulator's added device at address 5.
    QCOMPARE(sim->addedDeviceState(5).value("fixedCurrent").toDouble(), currentB);
}

QTEST_MAIN(TestLinkSim)
#include "tst_linksim.moc"
