// The link against the simulated transmitter on a line that misbehaves: one fault per row,
// each ending in exactly one result, after which the next request must succeed again.
// The frame-level checks of the same faults are in tests/link (scripted peer) and
// tests/sim (the simulator's own bytes); here the real timer and pacing run.
#include "hart_serial.h"
#include "ptytaker.h"
#include "simlinesettings.h"
#include "simprocess.h"
#include "testconfig.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Port = QStringLiteral("COM5");
const QString Received = QStringLiteral("接收完成!");
const QString Timeout = QStringLiteral("连接超时!");
const QString LengthError = QStringLiteral("接收到的数据长度错误!");
const QString PreambleError = QStringLiteral("前导码错误!");
const QString AddressError = QStringLiteral("地址错误!");
const QString ChecksumError = QStringLiteral("校验错误!");
const QString CommandError = QStringLiteral("命令错误!");
const QString OpenFailed = QStringLiteral("串行口打开失败!");

// 1200 baud, odd parity, 8 data bits, one stop bit, 1000 ms per attempt, two transmissions.
const int Timeout1000ms = 1;
const int RetryOnce = 0;
const int TransmissionsPerFailure = 2;
// Far more than two attempts of 1 s with their transmissions: a result later than this is a hang.
const int ResultBoundMs = 10000;
const int QuietAfterResultMs = 300;
const int DynamicVariableItems = 7;

// StaleReply: the next request goes out StaleReplyLeadMs before the late reply of the faulty
// one lands, so that the stale reply meets it: rejected, then the retry is answered.
enum Kind { PlainFault, Unplugged, StaleReply };
const int StaleReplyLateMs = 4000;
const int StaleReplyLeadMs = 500;

struct Outcome
{
    bool taken = false;
    bool ok = false;
    QString text;
    int transmissions = 0;
    qint64 ms = 0;
    int items = 0;
};

} // namespace

class TestFaultCampaign : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void faultThenRecovery_data();
    void faultThenRecovery();

private:
    bool startSim(const QStringList &lineFlags);
    bool send(uchar command, int mode, const QByteArray &data = QByteArray(), bool searching = false,
        QString *refusal = nullptr);
    Outcome waitResult(int framesBefore);
    bool quietAfterResult(int ms);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Hart_serial> link;
    QStringList table;
};

void TestFaultCampaign::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    QVERIFY(TestConfig::isolate(dir->path()));
    sim.reset(new SimProcess);
}

void TestFaultCampaign::cleanup()
{
    link.reset();
    if (sim && sim->isRunning())
        sim->stop();
    sim.reset();
    dir.reset();
}

void TestFaultCampaign::cleanupTestCase()
{
    qInfo("%-40s | %-7s | %-24s | %s", "fault", "mode", "fault result", "next request");
    for (const QString &line : table)
        qInfo("%s", qPrintable(line));
}

bool TestFaultCampaign::startSim(const QStringList &lineFlags)
{
    if (!sim->start(dir->path(), Port, lineFlags)) {
        qWarning("%s", qPrintable(sim->errorString()));
        return false;
    }
    return true;
}

// data: byte items. Command 0 goes to polling address 0, as the address search probes it when searching.
bool TestFaultCampaign::send(
    uchar command, int mode, const QByteArray &data, bool searching, QString *refusal)
{
    QVector<HartDataItem> items;
    for (char c : data)
        items << HartDataItem::byte(uchar(c));
    QString error;
    const bool armed = command == CmdReadUniqueId ? link->sendCommand0(0, &error, mode, searching ? 1 : 0, 0)
                                                  : link->sendCommand(command, items, &error, mode, 0, 0);
    if (refusal)
        *refusal = error;
    return armed;
}

Outcome TestFaultCampaign::waitResult(int framesBefore)
{
    Outcome o;
    QElapsedTimer clock;
    clock.start();
    HartResult result;
    while (clock.elapsed() < ResultBoundMs) {
        if (link->takeResult(&result)) {
            o.taken = true;
            break;
        }
        QTest::qWait(10);
    }
    o.ms = clock.elapsed();
    o.ok = result.ok;
    o.text = result.message;
    o.items = result.data.size();
    o.transmissions = sim->isRunning() ? sim->received().size() - framesBefore : -1;
    return o;
}

// No second result turns up for the same transaction.
bool TestFaultCampaign::quietAfterResult(int ms)
{
    QElapsedTimer clock;
    clock.start();
    HartResult extra;
    while (clock.elapsed() < ms) {
        if (link->takeResult(&extra))
            return false;
        QTest::qWait(10);
    }
    return true;
}

void TestFaultCampaign::faultThenRecovery_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lineFlags");
    QTest::addColumn<QStringList>("faultFlags");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("command"); // the request that meets the fault
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("transmissions");

    const QStringList hart;
    const QStringList twoWire { QStringLiteral("--two-wire") };
    const int retried = TransmissionsPerFailure;
    const int read3 = CmdReadDynamicVars;
    const QByteArray none;

    QTest::newRow("silence") << int(PlainFault) << hart << QStringList { "--silent" } << int(ModelHart)
                             << read3 << none << false << Timeout << retried;
    QTest::newRow("bad checksum") << int(PlainFault) << hart << QStringList { "--bad-checksum", "1" }
                                  << int(ModelHart) << read3 << none << false << ChecksumError << retried;
    QTest::newRow("wrong long address")
        << int(PlainFault) << hart << QStringList { "--wrong-address" } << int(ModelHart) << read3 << none
        << false << AddressError << retried;
    // The address search probes polling address 0; the answer comes from polling address 1.
    QTest::newRow("search: command 0 answered from another polling address")
        << int(PlainFault) << hart << QStringList { "--wrong-address" } << int(ModelHart)
        << int(CmdReadUniqueId) << none << false << AddressError << retried;
    QTest::newRow("144/8 answered as 144/10")
        << int(PlainFault) << hart << QStringList { "--answer-as", "144/10" } << int(ModelHart)
        << int(CmdReadDeviceData) << QByteArray::fromHex("FE08") << false << CommandError << retried;
    // Nothing past the received bytes is read: a cut reply is too short, not a checksum error.
    QTest::newRow("truncated reply") << int(PlainFault) << hart << QStringList { "--truncate", "20" }
                                     << int(ModelHart) << read3 << none << false << LengthError << retried;
    QTest::newRow("chunks 40 ms apart (< 100 ms silence)")
        << int(PlainFault) << hart << QStringList { "--chunk", "8", "--chunk-gap", "40" } << int(ModelHart)
        << read3 << none << true << Received << 1;
    // The first 34 bytes end the reply; the last byte lands in the second attempt, which is
    // not answered because the simulator is still sending.
    QTest::newRow("chunks 300 ms apart (> 100 ms silence)")
        << int(PlainFault) << hart << QStringList { "--chunk", "34", "--chunk-gap", "300" } << int(ModelHart)
        << read3 << none << false << LengthError << retried;
    // The first byte of a reply is not examined.
    QTest::newRow("1 noise byte before the preambles")
        << int(PlainFault) << hart << QStringList { "--noise", "1" } << int(ModelHart) << read3 << none
        << true << Received << 1;
    QTest::newRow("3 noise bytes before the preambles")
        << int(PlainFault) << hart << QStringList { "--noise", "3" } << int(ModelHart) << read3 << none
        << false << PreambleError << retried;
    // After the echo the reply is looked for at the next 0xFF.
    QTest::newRow("3 noise bytes, two-wire") << int(PlainFault) << twoWire << QStringList { "--noise", "3" }
                                             << int(ModelTwoWire) << read3 << none << true << Received << 1;
    QTest::newRow("echo only, two-wire") << int(PlainFault) << twoWire << QStringList { "--silent" }
                                         << int(ModelTwoWire) << read3 << none << false << Timeout << retried;
    // The read of the final assembly number times out; its reply comes so late that it lands in
    // the first attempt of the next request, whose first frame met the busy simulator.
    QTest::newRow("command-16 reply 4 s late, in the next request")
        << int(StaleReply) << hart << QStringList { "--late", QString::number(StaleReplyLateMs) }
        << int(ModelHart) << int(CmdReadFinalAssembly) << none << false << Timeout << retried;
    QTest::newRow("device unplugged mid-transaction, back on the same name")
        << int(Unplugged) << hart << QStringList { "--late", "3000" } << int(ModelHart) << read3 << none
        << false << Timeout << -1;
}

void TestFaultCampaign::faultThenRecovery()
{
    QFETCH(int, kind);
    QFETCH(QStringList, lineFlags);
    QFETCH(QStringList, faultFlags);
    QFETCH(int, mode);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(int, transmissions);

    QVERIFY(startSim(lineFlags));
    link.reset(new Hart_serial);
    link->applySettings(simLineSettings(Port, Timeout1000ms, RetryOnce));

    // Learn the long address on a clean line first.
    QVERIFY(send(CmdReadUniqueId, mode));
    const Outcome learnt = waitResult(0);
    QVERIFY(learnt.taken);
    QVERIFY2(learnt.ok, qPrintable(learnt.text));

    QVERIFY(sim->setFaults(lineFlags + faultFlags));
    int before = sim->received().size();
    QElapsedTimer sinceFault;
    sinceFault.start();
    QVERIFY(send(uchar(command), mode, data, true));
    // Another program that takes the unplugged transmitter's pty number as soon as it is free.
    PtyTaker stranger;
    if (kind == Unplugged) {
        QTRY_VERIFY(sim->received().size() > before);
        QTest::qWait(50);
        QVERIFY(stranger.start(sim->ptyPath()));
        QVERIFY(sim->kill());
        // An unplugged device leaves no device file behind.
        QVERIFY(QFileInfo(sim->portEntry()).isSymLink());
        QVERIFY(!QFileInfo(sim->portEntry()).exists());
    }
    const Outcome fault = waitResult(before);
    QVERIFY2(fault.taken, "no result: the link hangs");
    QCOMPARE(fault.text, text);
    QCOMPARE(fault.ok, ok);
    if (ok && command == CmdReadDynamicVars)
        QCOMPARE(fault.items, DynamicVariableItems);
    if (transmissions >= 0)
        QCOMPARE(fault.transmissions, transmissions);
    QVERIFY2(quietAfterResult(QuietAfterResultMs), "a second result for one transaction");

    QString gone;
    if (kind == Unplugged) {
        QString refusal;
        // The link has let go of the old pty and the stranger holds its number: still nothing opens.
        QTRY_VERIFY(stranger.taken().contains(PtyTaker::ptyNumber(sim->ptyPath())));
        QVERIFY(!send(CmdReadDynamicVars, mode, QByteArray(), false, &refusal));
        QCOMPARE(refusal, OpenFailed);
        gone = QStringLiteral(", then ") + refusal;
        QVERIFY(startSim(lineFlags));
    } else {
        QVERIFY(sim->setFaults(lineFlags));
    }

    if (kind == StaleReply) {
        const int nextAt = StaleReplyLateMs - StaleReplyLeadMs;
        QVERIFY2(sinceFault.elapsed() < nextAt, "the line was too slow to meet the stale reply");
        while (sinceFault.elapsed() < nextAt)
            QTest::qWait(5);
    }
    before = sim->received().size();
    QVERIFY(send(CmdReadDynamicVars, mode));
    const Outcome next = waitResult(before);
    QVERIFY2(next.taken, "no result for the request after the fault");
    QCOMPARE(next.text, Received);
    QVERIFY(next.ok);
    QCOMPARE(next.items, DynamicVariableItems);
    QCOMPARE(next.transmissions, kind == StaleReply ? 2 : 1);
    QCOMPARE(stranger.bytesReceived(), 0);

    const QString row = QString::fromUtf8(QTest::currentDataTag());
    table << QStringLiteral("%1 | %2 | %3 | %4")
                 .arg(row, -40)
                 .arg(mode == ModelTwoWire ? QStringLiteral("2-wire") : QStringLiteral("HART"), -7)
                 .arg(QStringLiteral("%1 (%2 tx, %3 ms)%4")
                          .arg(fault.text)
                          .arg(fault.transmissions < 0 ? QStringLiteral("?")
                                                       : QString::number(fault.transmissions))
                          .arg(fault.ms)
                          .arg(gone),
                     -24)
                 .arg(QStringLiteral("%1 (%2 ms)").arg(next.text).arg(next.ms));
    qInfo("%s", qPrintable(table.last()));
}

QTEST_GUILESS_MAIN(TestFaultCampaign)
#include "tst_faultcampaign.moc"
