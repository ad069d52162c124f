// The link's transactions against a pseudo-terminal whose far end is a small
// scripted peer. The link's timer is stopped; each test drives the ticks itself.
#include "hart_frame.h"
#include "hart_serial.h"
#include "hartreplies.h"
#include "hartserialprobe.h"
#include "portnames.h"
#include "ptypeer.h"
#include "serialline.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace HartReplies;

namespace {

const QString PortName = QStringLiteral("COM7");
const QString Busy = QStringLiteral("系统忙,请等待!");
const QString OpenFailed = QStringLiteral("串行口打开失败!");
const QString Timeout = QStringLiteral("连接超时!");
const QString Received = QStringLiteral("接收完成!");
const int Timeout500ms = 0;
const int Timeout1000ms = 1;
const int Timeout5000ms = 6;

// Command-0 reply from the polling address that the short frame asks.
QByteArray identityReplyTo(const QByteArray &frame, int requestPreambles = 5)
{
    // The address byte is taken from the fourth byte from the end, so the reply names the same
    // polling address the request asked for and passes the link's address check whatever address
    // was polled.
    const int addressByte = uchar(frame.at(frame.size() - 4)); // address, command, byte count, checksum
    return shortReply(0, identity(requestPreambles), 0, 0, addressByte);
}

// A transmitter at long address 11 0A 00 00 2A that answers commands 0, 3 and
// 145; in two-wire mode its answer follows the echo of the request.
PtyPeer::Script transmitter(bool echo = false, int requestPreambles = 5)
{
    // The peer calls this with each frame it receives and its index; the index is ignored, so the
    // transmitter answers every matching request the same way. An empty reply leaves the line
    // silent.
    return [echo, requestPreambles](const QByteArray &frame, int) {
        QByteArray reply;
        switch (PtyPeer::commandOf(frame)) {
        case CmdReadUniqueId:
            reply = identityReplyTo(frame, requestPreambles);
            break;
        case CmdReadDynamicVars:
            // Nineteen data bytes: a float, one byte, then fourteen bytes of 1. The link decodes
            // them as float, byte, float, byte, float, byte, float, which gives the "FBFBFBF"
            // layout checked in chainedCommandZero.
            reply = longReply(3, floatBytes(12.0f) + QByteArray(1, 32) + QByteArray(14, 1));
            break;
        case CmdWriteDeviceData:
            reply = longReply(145, QByteArray::fromHex("FE0901"));
            break;
        default:
            return QByteArray();
        }
        // With echo the request bytes come first, as a two-wire line returns them, and the reply
        // follows in the same write.
        return echo ? frame + reply : reply;
    };
}

// Reduces decoded items to one letter each, F for a float item and B for any other type, so a
// whole decoded layout can be compared as one string.
QString layoutOf(const QVector<HartDataItem> &items)
{
    QString layout;
    for (const HartDataItem &item : items)
        layout += item.type == ItemFloat ? QLatin1Char('F') : QLatin1Char('B');
    return layout;
}

// Builds the long frame the link should send to the test's long address, so tests compare the
// link's output with the frame library's own encoding. Only the n bytes the builder reports are
// kept from the fixed-size buffer.
QByteArray longFrame(int preambleCount, int command, const QVector<HartDataItem> &data = {})
{
    uchar out[HartFrame::MaxFrameLength];
    const int n = HartFrame::buildLongFrame(
        out, preambleCount, reinterpret_cast<const uchar *>(Address.constData()), uchar(command), data);
    return QByteArray(reinterpret_cast<const char *>(out), n);
}

} // namespace

// Each test gets a fresh temporary configuration home, a pseudo-terminal peer linked under
// PortName, a link and a probe into the link's internals. Ticks are driven by hand through the
// probe unless a test builds its own timer-driven link.
class TestHartLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serialSettings_data();
    void serialSettings();
    void probePort();

    void timeoutAfterRetries_data();
    void timeoutAfterRetries();
    void latestRejectionIsReported_data();
    void latestRejectionIsReported();
    void commandWithoutReply();
    void droppedResetDoesNotFakeSuccess();
    void fastProbe_data();
    void fastProbe();
    void chainedCommandZero();
    void chainedCommandWhenPortIsGone();
    void requestSentTellsWhatWentOut();
    void deviceNumberWriteRelearnsAddress();
    void longAddressBelongsToItsPollAddress_data();
    void longAddressBelongsToItsPollAddress();
    void nobodyAtTheOtherPollAddress();
    void longFramePreambles();
    void twoWireEcho_data();
    void twoWireEcho();
    void bytesDuringTransmissionAreKept();
    void silenceEndsReply_data();
    void silenceEndsReply();
    void preSendDelay_data();
    void preSendDelay();
    void tickOnlyWhileTransactionRuns_data();
    void tickOnlyWhileTransactionRuns();

    void refusedWhileBusy();
    void refusedSendSwitchesMode();
    void openFailure_data();
    void openFailure();
    void stopAndFlushDropsTransaction();
    void applySettingsDropsTransaction();
    void flushRunsWhileLineDelivers();
    void flushOnALineThatNeverFallsSilent_data();
    void flushOnALineThatNeverFallsSilent();
    void vanishedDeviceClosesPort();
    void destroyClosesPort();

private:
    // Applies settings with odd parity and 8 data bits, the first-start defaults, while leaving
    // baud and stop bits at their defaults. Only the port, retry and timeout indexes vary between
    // tests.
    void configure(int retryIndex, int timeoutIndex, const QString &portName = PortName);
    bool transmittedOnTick();
    int tickUntilResult(int maxTicks);
    // Records a valid long address with the given preamble count and polling address, so a request
    // at that polling address goes out as a long frame without a command 0 first.
    void knowAddress(int preambles = 5, int pollAddress = 0)
    {
        probe->setLongAddress(Address, true, preambles, pollAddress);
    }

    // Temporary directory used as XDG_CONFIG_HOME, so each test sees its own ports folder and
    // settings.
    std::unique_ptr<QTemporaryDir> home;
    // Scripted far end of the pseudo-terminal; it records every frame it receives and answers
    // through its script.
    std::unique_ptr<PtyPeer> peer;
    // The link under test; it is destroyed before the peer so its port closes while the terminal
    // still exists.
    std::unique_ptr<Hart_serial> link;
    // Holds a reference to *link, so it must be created after the link and destroyed before it.
    std::unique_ptr<HartSerialProbe> probe;
};

void TestHartLink::init()
{
    // The configuration home is pointed at a new temporary directory before the peer links its
    // port name, so the port name lives inside this test's directory.
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
    qputenv("XDG_CONFIG_HOME", home->path().toUtf8());
    peer.reset(new PtyPeer);
    QVERIFY(peer->isOpen());
    QVERIFY(peer->linkAs(PortName));
    link.reset(new Hart_serial);
    probe.reset(new HartSerialProbe(*link));
    // Stopping the timer hands every tick to the test, so tick counts are exact and do not depend
    // on wall-clock time.
    probe->timer()->stop();
}

void TestHartLink::cleanup()
{
    // Reverse order of construction: the probe refers to the link, and the link's port belongs to
    // the peer's terminal.
    probe.reset();
    link.reset();
    peer.reset();
    home.reset();
}

void TestHartLink::configure(int retryIndex, int timeoutIndex, const QString &portName)
{
    SerialSettings settings;
    settings.portName = portName;
    settings.parityIndex = 1;
    settings.dataBitsIndex = 3;
    settings.timeoutIndex = timeoutIndex;
    settings.retryIndex = retryIndex;
    link->applySettings(settings);
}

// One tick, after letting the peer and the port do their work; true when it transmitted.
bool TestHartLink::transmittedOnTick()
{
    // The 1 ms wait runs the event loop, so the peer can answer and the port can read before the
    // tick looks at the receive buffer.
    QTest::qWait(1);
    const bool before = probe->sendPending();
    probe->tick();
    // True only when a send was armed before the tick and the tick left the link waiting for a
    // reply, meaning this tick wrote the frame.
    return before && probe->waitingReply();
}

// Ticks until a result is held; returns the number of ticks, -1 when none came.
int TestHartLink::tickUntilResult(int maxTicks)
{
    // The count includes the tick that produced the result, so a transaction that transmits on
    // tick 1 and finishes on tick 2 returns 2.
    for (int n = 1; n <= maxTicks; ++n) {
        transmittedOnTick();
        if (probe->resultReady())
            return n;
    }
    return -1;
}

void TestHartLink::serialSettings_data()
{
    QTest::addColumn<QList<int>>("indexes"); // baud, parity, data bits, stop bits, timeout, retry
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("timeoutTicks");
    QTest::addColumn<int>("maxAttempts");

    // Across all rows maxAttempts is retryIndex + 1 and the timeout index selects a tick count:
    // index 0 gives 50 ticks, 1 gives 100, 4 gives 300, 5 gives 400 and 6 gives 500, ten
    // milliseconds per tick.
    QTest::newRow("first-start defaults")
        << QList<int> { 0, 1, 3, 0, 1, 3 } << 1200 << int(QSerialPort::OddParity) << 8
        << int(QSerialPort::OneStop) << 100 << 4;
    // Indexes beyond each table fall back to 1200 baud, no parity, 8 data bits and one stop bit,
    // while timeout index 6 is still in range and gives 500 ticks.
    QTest::newRow("out of range") << QList<int> { 4, 3, 4, 2, 6, 0 } << 1200 << int(QSerialPort::NoParity)
                                  << 8 << int(QSerialPort::OneStop) << 500 << 1;
    QTest::newRow("9600 even 7 two") << QList<int> { 3, 2, 2, 1, 0, 9 } << 9600
                                     << int(QSerialPort::EvenParity) << 7 << int(QSerialPort::TwoStop) << 50
                                     << 10;
    QTest::newRow("2400 none 6") << QList<int> { 1, 0, 1, 0, 4, 2 } << 2400 << int(QSerialPort::NoParity) << 6
                                 << int(QSerialPort::OneStop) << 300 << 3;
    // Negative indexes fall back the same way; timeout -1 gives 50 ticks, the same as index 0.
    QTest::newRow("negative") << QList<int> { -1, -1, -1, -1, -1, 0 } << 1200 << int(QSerialPort::NoParity)
                              << 8 << int(QSerialPort::OneStop) << 50 << 1;
    QTest::newRow("4800 odd 5") << QList<int> { 2, 1, 0, 0, 5, 5 } << 4800 << int(QSerialPort::OddParity) << 5
                                << int(QSerialPort::OneStop) << 400 << 6;
}

void TestHartLink::serialSettings()
{
    QFETCH(QList<int>, indexes);
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, timeoutTicks);
    QFETCH(int, maxAttempts);

    SerialSettings settings;
    settings.portName = PortName;
    settings.baudIndex = indexes.at(0);
    settings.parityIndex = indexes.at(1);
    settings.dataBitsIndex = indexes.at(2);
    settings.stopBitsIndex = indexes.at(3);
    settings.timeoutIndex = indexes.at(4);
    settings.retryIndex = indexes.at(5);
    link->applySettings(settings);
    // Applying settings only records them; the port stays closed until something opens it.
    QVERIFY(!probe->port()->isOpen());
    QCOMPARE(probe->timeoutTicks(), timeoutTicks);
    QCOMPARE(probe->maxAttempts(), maxAttempts);

    QCOMPARE(int(SerialLine::baudRate(settings.baudIndex)), baud);
    QCOMPARE(int(SerialLine::parity(settings.parityIndex)), parity);
    QCOMPARE(int(SerialLine::dataBits(settings.dataBitsIndex)), dataBits);
    QCOMPARE(int(SerialLine::stopBits(settings.stopBitsIndex)), stopBits);

    // A pseudo-terminal keeps the baud rate and stop bits (it drops parity and data bits).
    QVERIFY(probe->openPort());
    QSerialPort *port = probe->port();
    QCOMPARE(port->baudRate(), baud);
    QCOMPARE(int(port->stopBits()), stopBits);
    QCOMPARE(port->flowControl(), QSerialPort::NoFlowControl);
    QCOMPARE(port->error(), QSerialPort::NoError);
}

void TestHartLink::probePort()
{
    // Probing opens the port and closes it again, which the next check confirms.
    QVERIFY(link->probePort(PortName));
    QVERIFY(!probe->port()->isOpen());
    QVERIFY(!link->probePort(QStringLiteral("COM200")));
    // A second probe after the failed one still succeeds, so a failure leaves no state behind.
    QVERIFY(link->probePort(PortName));
}

void TestHartLink::timeoutAfterRetries_data()
{
    QTest::addColumn<int>("retryIndex");
    QTest::addColumn<int>("transmissions");

    QTest::newRow("retry 0") << 0 << 2;
    QTest::newRow("retry 3") << 3 << 5;
}

void TestHartLink::timeoutAfterRetries()
{
    QFETCH(int, retryIndex);
    QFETCH(int, transmissions);

    configure(retryIndex, Timeout500ms);
    // An accepted send leaves the caller's text as it was; only a refused send writes a message
    // into it.
    QString text = QStringLiteral("untouched");
    QVERIFY(link->sendCommand0(1, &text, ModelHart, 0, 0));
    QCOMPARE(text, QStringLiteral("untouched"));

    // Each attempt: a transmitting tick and 51 waiting ticks; then the failing tick.
    QCOMPARE(tickUntilResult(2000), transmissions * 52 + 1);
    QTRY_COMPARE(peer->frames().size(), transmissions);
    QCOMPARE(peer->frames().first().toHex(' '), QByteArray::fromHex("FFFFFFFFFF0281000083").toHex(' '));
    QCOMPARE(probe->port()->error(), QSerialPort::NoError); // RTS/DTR refused by the terminal, not kept

    // While a result is held and not yet taken, the link refuses new sends and reports Busy.
    QVERIFY(!link->sendCommand0(1, &text, ModelHart, 0, 0));
    QCOMPARE(text, Busy);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(!result.ok);
    QCOMPARE(result.message, Timeout);
    // Taking the result is what frees the link for the next transaction.
    QVERIFY(!probe->busy());
}

void TestHartLink::latestRejectionIsReported_data()
{
    QTest::addColumn<QByteArray>("firstReply");
    QTest::addColumn<QString>("message");

    QByteArray badChecksum = shortReply(0, identity());
    // Flipping bit 0x20 of the last byte spoils the checksum while the length and every other byte
    // stay intact.
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 0x20);
    QTest::newRow("checksum") << badChecksum << QStringLiteral("校验错误!");
    QTest::newRow("command") << shortReply(14, QByteArray(16, 1)) << QStringLiteral("命令错误!");
    // Twenty bytes cut off the end of the command-0 reply, so its byte count no longer matches.
    QTest::newRow("truncated") << shortReply(0, identity()).left(20)
                               << QStringLiteral("接收到的数据长度错误!");
    QTest::newRow("preamble") << QByteArray::fromHex("FF00FFFFFF0680000E00") << QStringLiteral("前导码错误!");
}

void TestHartLink::latestRejectionIsReported()
{
    QFETCH(QByteArray, firstReply);
    QFETCH(QString, message);

    // The first reply is rejected, the retry meets silence: the rejection is what is reported.
    peer->setScript(
        [firstReply](const QByteArray &, int index) { return index == 0 ? firstReply : QByteArray(); });
    // Retry index 0 still produces two transmissions of command 0, as the two expected frames
    // confirm; Timeout1000ms gives 100 ticks per wait.
    configure(0, Timeout1000ms);
    QString text;
    QVERIFY(link->sendCommand0(0, &text, ModelHart, 0, 0));
    QVERIFY(tickUntilResult(2000) > 0);
    QCOMPARE(peer->frames().size(), 2);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(!result.ok);
    QCOMPARE(result.message, message);
}

void TestHartLink::commandWithoutReply()
{
    // Ten bytes of junk come back for any request; a reset expects no reply, so they must not be
    // decoded into the result.
    peer->setScript([](const QByteArray &, int) { return QByteArray::fromHex("0102030405060708090A"); });
    configure(3, Timeout500ms);
    knowAddress();
    const QVector<HartDataItem> earlier { HartDataItem::byte(0x55) };
    // Data placed in the result beforehand lets the test see that a command without a reply
    // decodes nothing.
    probe->setResultData(earlier);
    QString text;
    QVERIFY(link->sendCommand(CmdDeviceReset, {}, &text, ModelHart, 0, 0));
    QVERIFY(probe->noReplyPending());

    // Tick 1 transmits, tick 2 ends the transaction as received, without waiting out the timeout
    // or retrying despite retry index 3.
    QCOMPARE(tickUntilResult(10), 2);
    QVERIFY(!probe->noReplyPending());
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    QCOMPARE(result.message, Received);
    // The single item is the one set beforehand, not anything decoded from the junk bytes.
    QCOMPARE(result.data.size(), 1); // nothing decoded
    QTRY_COMPARE(peer->frames().size(), 1);
    QCOMPARE(PtyPeer::commandOf(peer->frames().first()), int(CmdDeviceReset));
}

void TestHartLink::droppedResetDoesNotFakeSuccess()
{
    // A reset armed and dropped before it went out must not make the next command succeed unanswered.
    configure(0, Timeout500ms);
    knowAddress();
    QString text;
    QVERIFY(link->sendCommand(CmdDeviceReset, {}, &text, ModelHart, 0, 0));
    // The flush drops the armed reset before any tick has sent it, so its no-reply handling must
    // not carry over.
    link->stopAndFlush();
    // The peer has no script here, so the command 3 meets silence and has to end in Timeout.
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 0));
    QVERIFY(tickUntilResult(2000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(!result.ok);
    QCOMPARE(result.message, Timeout);
}

void TestHartLink::fastProbe_data()
{
    QTest::addColumn<int>("retryIndex");

    QTest::newRow("retry 0") << 0;
    QTest::newRow("retry 9") << 9;
}

void TestHartLink::fastProbe()
{
    QFETCH(int, retryIndex);

    configure(retryIndex, Timeout500ms);
    QString text;
    // Whatever the retry index, this command 0 goes out exactly twice and ends on tick 105, as
    // shown below.
    QVERIFY(link->sendCommand0(4, &text, ModelHart, 1, 0));
    QCOMPARE(tickUntilResult(2000), 2 * 52 + 1);
    QTRY_COMPARE(peer->frames().size(), 2);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QCOMPARE(result.message, Timeout);
}

void TestHartLink::chainedCommandZero()
{
    // The command-0 reply asks for 7 preambles, and the kept command 3 must go out with that
    // count.
    peer->setScript(transmitter(false, 7));
    configure(0, Timeout5000ms);
    QString text = QStringLiteral("caller's text");
    // No long address is known yet, so the link arms a command 0 at polling address 2 first and
    // keeps the command 3 to send after it.
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 2, 0));
    QCOMPARE(text, QStringLiteral("caller's text"));
    QVERIFY(probe->chainPending());

    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    QCOMPARE(result.message, Received);
    // Only the command 3's decoded data reaches the result; the command 0 that came before it adds
    // nothing.
    QCOMPARE(layoutOf(result.data), QStringLiteral("FBFBFBF"));
    QCOMPARE(result.data.first().toFloat(), 12.0f);

    const QList<QByteArray> frames = peer->frames();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).toHex(' '), QByteArray::fromHex("FFFFFFFFFF0282000080").toHex(' '));
    QCOMPARE(frames.at(1).toHex(' '), longFrame(7, CmdReadDynamicVars).toHex(' '));

    // One result only.
    for (int i = 0; i < 20; ++i)
        transmittedOnTick();
    QVERIFY(!link->takeResult(&result));
}

void TestHartLink::chainedCommandWhenPortIsGone()
{
    // The command-0 reply is in, then the device vanishes: the kept command cannot
    // go out, and the transaction ends with the open failure rather than with nothing.
    peer->setScript(transmitter());
    configure(0, Timeout5000ms);
    QString text;
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 0));
    QVERIFY(transmittedOnTick());
    // Waiting until the whole command-0 reply has been read ensures the port is gone only after
    // the reply is in.
    QTRY_COMPARE(probe->rxLen(), shortReply(0, identity()).size());
    // Removing the port name and hanging up the terminal means the link can neither keep using nor
    // reopen the port.
    QVERIFY(QFile::remove(PortNames::portsFolder() + "/" + PortName));
    peer->hangUp();
    QTRY_VERIFY(!probe->port()->isOpen());

    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(!result.ok);
    QCOMPARE(result.message, OpenFailed);
    QVERIFY(!probe->busy());
}

// Whether the owner's own request went out: not its command 0, and known after a drop.
void TestHartLink::requestSentTellsWhatWentOut()
{
    peer->setScript(transmitter(false, 7));
    configure(0, Timeout5000ms);
    QString text;
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 2, 0));
    QVERIFY(!link->requestSent());
    QVERIFY(transmittedOnTick()); // the command 0 that fetches the long address
    QVERIFY(!link->requestSent());
    // The loop runs until the command-0 reply has been handled and the kept command is armed, or
    // at most 3000 ticks.
    for (int i = 0; i < 3000 && probe->chainPending(); ++i)
        transmittedOnTick();
    QVERIFY(!link->requestSent()); // the kept command 3 is armed
    QVERIFY(transmittedOnTick());
    QVERIFY(link->requestSent());
    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    // The flag survives taking the result; it describes the last transaction until a new send
    // starts one.
    QVERIFY(link->requestSent());

    // The next request, in its pre-send delay when the owner drops it: it never went out.
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 2, 1000));
    QVERIFY(!link->requestSent());
    transmittedOnTick();
    link->stopAndFlush();
    QVERIFY(!link->requestSent());

    // Sent once, then dropped while its reply is awaited: it did go out.
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 2, 0));
    QVERIFY(transmittedOnTick());
    QVERIFY(link->requestSent());
    link->stopAndFlush();
    QVERIFY(link->requestSent());

    // A refused send changes nothing.
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 2, 0));
    // The second send is refused because the first is still armed; the flag still describes the
    // armed, unsent first request.
    QVERIFY(!link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 2, 0));
    QVERIFY(!link->requestSent());
}

void TestHartLink::deviceNumberWriteRelearnsAddress()
{
    peer->setScript(transmitter());
    configure(0, Timeout5000ms);
    // The long address is recorded as learnt at polling address 5, so the write goes out at once
    // as a long frame.
    knowAddress(5, 5);
    const QVector<HartDataItem> write { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubDeviceNumber), HartDataItem::byte(0), HartDataItem::byte(0),
        HartDataItem::byte(0x2B) };
    QString text;
    // A write carrying this marker and the sub-device number changes the device's identity, so the
    // link drops its long address as soon as the send is accepted.
    QVERIFY(link->sendCommand(CmdWriteDeviceData, write, &text, ModelHart, 5, 0));
    QVERIFY(!probe->longAddressValid());
    QVERIFY(tickUntilResult(3000) > 0); // the reply still comes from the old address
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);

    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 5, 0));
    QVERIFY(tickUntilResult(3000) > 0);
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    QList<int> commands;
    for (const QByteArray &frame : peer->frames())
        commands << PtyPeer::commandOf(frame);
    // Write, then the command 0 that learns the address again at polling address 5, then the
    // command 3 that needed it.
    QCOMPARE(commands, (QList<int> { 145, 0, 3 }));
    QCOMPARE(peer->frames().at(1).toHex(' '), QByteArray::fromHex("FFFFFFFFFF0285000087").toHex(' '));
}

void TestHartLink::longAddressBelongsToItsPollAddress_data()
{
    QTest::addColumn<int>("learntAt");
    QTest::addColumn<int>("sentAt");
    QTest::addColumn<bool>("fetchedFirst");

    // A long address is used only at the polling address where it was learnt; any other polling
    // address, 0 included, first fetches a new one with a short command 0.
    QTest::newRow("learnt at 3, sent at 3") << 3 << 3 << false;
    QTest::newRow("learnt at 3, sent at 5") << 3 << 5 << true;
    QTest::newRow("learnt at 0, sent at 15") << 0 << 15 << true;
    QTest::newRow("learnt at 15, sent at 0") << 15 << 0 << true;
    QTest::newRow("learnt at 0, sent at 0") << 0 << 0 << false;
}

void TestHartLink::longAddressBelongsToItsPollAddress()
{
    QFETCH(int, learntAt);
    QFETCH(int, sentAt);
    QFETCH(bool, fetchedFirst);

    configure(0, Timeout500ms);
    knowAddress(5, learntAt);
    QString text;
    const QVector<HartDataItem> data { HartDataItem::real(12.0f) };
    QVERIFY(link->sendCommand(CmdFixedCurrent, data, &text, ModelHart, uchar(sentAt), 0));
    QCOMPARE(probe->chainPending(), fetchedFirst);
    // Arming a command 0 at another polling address does not yet discard the known long address.
    QVERIFY(probe->longAddressValid());
    QCOMPARE(probe->txFrame().toHex(' '),
        (fetchedFirst ? shortRequest(sentAt) : longFrame(5, CmdFixedCurrent, data)).toHex(' '));
}

void TestHartLink::nobodyAtTheOtherPollAddress()
{
    // Only the transmitter at polling address 3 answers.
    peer->setScript([](const QByteArray &frame, int index) {
        // Only command-0 requests to polling address 3 are answered; requests with any other
        // command reach the transmitter script whatever their address.
        const bool atThree = PtyPeer::commandOf(frame) != CmdReadUniqueId
            || uchar(frame.at(frame.size() - 4)) == HartFrame::PollAddressBase + 3;
        return atThree ? transmitter()(frame, index) : QByteArray();
    });
    configure(0, Timeout500ms);
    QString text;
    QVERIFY(link->sendCommand0(3, &text, ModelHart, 0, 0));
    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    // The probe records the polling address where the long address was learnt.
    QCOMPARE(probe->learntPollAddress(), 3);

    // At 5 the command 0 fails and its failure ends the request; twice, so a later request at
    // the same address does not fall back on the address learnt at 3.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 5, 0));
        QVERIFY(tickUntilResult(3000) > 0);
        QVERIFY(link->takeResult(&result));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, Timeout);
    }
    // One frame at address 3, then two rounds of two command-0 transmissions at address 5.
    QTRY_COMPARE(peer->frames().size(), 5);
    for (const QByteArray &frame : peer->frames().mid(1))
        QCOMPARE(frame.toHex(' '), shortRequest(5).toHex(' '));

    // Back at 3 the address learnt there is used at once.
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 3, 0));
    QVERIFY(tickUntilResult(3000) > 0);
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    QTRY_COMPARE(peer->frames().size(), 6);
    // No command 0 precedes this request: the address learnt at 3 is still held, and the frame
    // carries 5 preambles.
    QCOMPARE(peer->frames().last().toHex(' '), longFrame(5, CmdReadDynamicVars).toHex(' '));
}

void TestHartLink::longFramePreambles()
{
    configure(0, Timeout500ms);
    // Three preambles are recorded with the address, yet the HART-mode frame below carries 5.
    knowAddress(3);
    QString text;
    const QVector<HartDataItem> data { HartDataItem::real(12.0f) };

    QVERIFY(link->sendCommand(CmdFixedCurrent, data, &text, ModelHart, 0, 0));
    QCOMPARE(probe->txFrame().toHex(' '), longFrame(5, CmdFixedCurrent, data).toHex(' '));
    link->stopAndFlush();

    QVERIFY(link->sendCommand(CmdFixedCurrent, data, &text, ModelTwoWire, 0, 0));
    // Two-wire mode uses 20 preambles for the same frame.
    QCOMPARE(probe->txFrame().toHex(' '), longFrame(20, CmdFixedCurrent, data).toHex(' '));
    link->stopAndFlush();

    // The two-wire count stays for HART-mode frames until a command-0 reply sets it.
    QVERIFY(link->sendCommand(CmdFixedCurrent, data, &text, ModelHart, 0, 0));
    // Twenty preambles plus the 13 remaining bytes of a long frame carrying one float, which gives
    // 33 bytes.
    QCOMPARE(probe->txFrame().size(), 20 + 13);
    link->stopAndFlush();

    QVERIFY(link->sendCommand0(3, &text, ModelTwoWire, 0, 0));
    QCOMPARE(probe->txFrame().toHex(' '), (preambles(20) + QByteArray::fromHex("0283000081")).toHex(' '));
}

void TestHartLink::twoWireEcho_data()
{
    QTest::addColumn<QByteArray>("afterEcho"); // "reply" stands for the command-0 reply
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("transmissions");

    // The echo is followed directly by the command-0 reply.
    QTest::newRow("reply") << QByteArray("reply") << true << Received << 1;
    // Bytes between the echo and the reply are skipped, and the reply is still found.
    QTest::newRow("junk, then the reply") << QByteArray::fromHex("0001") + "reply" << true << Received << 1;
    // The echo alone is not taken as a reply, so the attempt times out and the frame goes out a
    // second time.
    QTest::newRow("echo only") << QByteArray() << false << Timeout << 2;
    // Junk after the echo without a preamble is reported as a length error after the retry.
    QTest::newRow("junk without preamble") << QByteArray::fromHex("00010203040506070809") << false
                                           << QStringLiteral("接收到的数据长度错误!") << 2;
}

void TestHartLink::twoWireEcho()
{
    QFETCH(QByteArray, afterEcho);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(int, transmissions);

    peer->setScript([afterEcho](const QByteArray &frame, int) {
        // The placeholder "reply" is swapped for a command-0 reply that carries the request's own
        // polling address.
        return frame + QByteArray(afterEcho).replace("reply", identityReplyTo(frame));
    });
    configure(0, Timeout1000ms);
    QString text;
    QVERIFY(link->sendCommand0(3, &text, ModelTwoWire, 0, 0));
    // Twenty preambles plus the five remaining bytes of a short command-0 frame.
    QCOMPARE(probe->txFrame().size(), 25);
    QVERIFY(tickUntilResult(3000) > 0);

    HartResult result;
    QVERIFY(link->takeResult(&result));
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.message, message);
    if (ok)
        QCOMPARE(result.data.size(), 11);
    const QList<QByteArray> frames = peer->frames();
    QCOMPARE(frames.size(), transmissions);
    for (const QByteArray &frame : frames)
        QCOMPARE(frame.toHex(' '), (preambles(20) + QByteArray::fromHex("0283000081")).toHex(' '));
}

void TestHartLink::bytesDuringTransmissionAreKept()
{
    // Echo and reply are already waiting when the frame goes out: the write picks them
    // up at once, and they must land at the start of the receive buffer.
    configure(0, Timeout1000ms);
    QString text;
    QVERIFY(link->sendCommand0(3, &text, ModelTwoWire, 0, 0));
    const QByteArray early = probe->txFrame() + identityReplyTo(probe->txFrame());
    // The bytes are written into the terminal before the link transmits, so they are already
    // waiting when the tick writes the frame.
    QCOMPARE(int(::write(peer->masterFd(), early.constData(), size_t(early.size()))), early.size());
    // A plain sleep keeps the event loop from running, so the port does not read the early bytes
    // before the tick.
    QThread::msleep(50);
    probe->tick();
    QVERIFY(probe->waitingReply());
    // The receive buffer holds exactly the early bytes; clearing it for the new transmission did
    // not discard them.
    QCOMPARE(probe->rxBytes().toHex(' '), early.toHex(' '));

    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    QCOMPARE(peer->frames().size(), 1);
}

void TestHartLink::silenceEndsReply_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("gapTicks"); // silence between the two parts of the reply
    QTest::addColumn<bool>("joined");

    // A reply ends after 10 silent ticks in HART mode, after 48 in two-wire mode.
    QTest::newRow("HART, 80 ms apart") << int(ModelHart) << 8 << true;
    QTest::newRow("HART, 130 ms apart") << int(ModelHart) << 13 << false;
    // Two-wire mode waits 48 silent ticks, so a 30-tick gap still joins and a 60-tick gap splits.
    QTest::newRow("two-wire, 300 ms apart") << int(ModelTwoWire) << 30 << true;
    QTest::newRow("two-wire, 600 ms apart") << int(ModelTwoWire) << 60 << false;
}

void TestHartLink::silenceEndsReply()
{
    QFETCH(int, mode);
    QFETCH(int, gapTicks);
    QFETCH(bool, joined);

    // The first frame is answered with the head of the reply; the test sends its tail after
    // gapTicks ticks. Ticks are counted, not timed.
    const int headLength = 12;
    const bool twoWire = mode == ModelTwoWire;
    peer->setScript([twoWire](const QByteArray &frame, int index) {
        if (index > 0)
            return QByteArray();
        const QByteArray head = identityReplyTo(frame).left(headLength);
        return twoWire ? frame + head : head;
    });
    configure(0, Timeout5000ms);
    QString text;
    QVERIFY(link->sendCommand0(3, &text, mode, 0, 0));
    QVERIFY(transmittedOnTick());
    const int echo = twoWire ? probe->txFrame().size() : 0;
    // Echo plus head must be in the buffer before the silent ticks begin counting.
    QTRY_COMPARE(probe->rxLen(), echo + headLength);
    for (int i = 0; i < gapTicks; ++i)
        probe->tick();

    const QByteArray reply = identityReplyTo(probe->txFrame());
    const QByteArray tail = reply.mid(headLength);
    QCOMPARE(int(::write(peer->masterFd(), tail.constData(), size_t(tail.size()))), tail.size());
    // Split: the head was rejected and the frame sent again, so the tail stands alone.
    QTRY_COMPARE(probe->rxLen(), joined ? echo + reply.size() : tail.size());
    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QCOMPARE(result.ok, joined);
    QCOMPARE(peer->frames().size(), joined ? 1 : 2);
}

void TestHartLink::preSendDelay_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("delayTicks");

    QTest::newRow("none") << 0 << 0;
    QTest::newRow("50 ms") << 50 << 5;
    QTest::newRow("1005 ms") << 1005 << 100;
}

void TestHartLink::preSendDelay()
{
    QFETCH(int, delayMs);
    QFETCH(int, delayTicks);

    // The first reply is rejected: the retransmission follows on the next tick, without the delay.
    peer->setScript([](const QByteArray &, int index) {
        // A long command-3 reply whose address bytes are all zero does not match the known long
        // address, so it is rejected with ErrAddress.
        return index == 0 ? longReply(3, QByteArray(19, 1), QByteArray::fromHex("0000000000")) : QByteArray();
    });
    configure(1, Timeout5000ms);
    knowAddress();
    QString text;
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, delayMs));
    // The delay becomes ticks of 10 ms: 50 ms gives 5 and 1005 ms gives 100, so the fraction is
    // dropped.
    QCOMPARE(probe->delayTicks(), delayTicks);

    int silentTicks = 0;
    while (!transmittedOnTick())
        ++silentTicks;
    // The link stays silent for exactly the delay ticks before the first transmission.
    QCOMPARE(silentTicks, delayTicks);
    while (probe->waitingReply())
        transmittedOnTick();
    QCOMPARE(probe->errorCode(), int(ErrAddress));
    // After the rejection the retransmission goes out on the very next tick; the pre-send delay is
    // not applied again.
    QVERIFY(transmittedOnTick());
}

void TestHartLink::tickOnlyWhileTransactionRuns_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("transmittingTick");

    QTest::newRow("no delay") << 0 << 1;
    // Five delay ticks and then the transmission, which comes on tick 6; with no delay it comes on
    // tick 1.
    QTest::newRow("50 ms") << 50 << 6;
}

void TestHartLink::tickOnlyWhileTransactionRuns()
{
    QFETCH(int, delayMs);
    QFETCH(int, transmittingTick);

    // A link of its own whose ticks come from its timer.
    peer->setScript(transmitter());
    Hart_serial own;
    // This probe lets the link's own timer drive the ticks, unlike the probe built in init.
    HartSerialProbe real(own, HartSerialProbe::TimerTicks);
    QTimer *timer = real.timer();
    QVERIFY(!timer->isActive());
    SerialSettings settings;
    settings.portName = PortName;
    settings.timeoutIndex = Timeout5000ms;
    own.applySettings(settings);
    real.setLongAddress(Address, true, 5);
    // Neither applying settings nor recording an address starts the timer; only an accepted send
    // does.
    QVERIFY(!timer->isActive());

    // Counted after the link's own handling of each tick.
    int ticks = 0;
    int transmittedOn = 0;
    // Connected after the link's own handler, so each count sees the state that tick left behind.
    QObject::connect(timer, &QTimer::timeout, [&] {
        ++ticks;
        if (transmittedOn == 0 && real.waitingReply())
            transmittedOn = ticks;
    });

    QString text;
    QVERIFY(own.sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, delayMs));
    QVERIFY(timer->isActive());
    // The timer runs at 10 ms, the tick length behind every tick count in these tests.
    QCOMPARE(timer->interval(), 10);
    QTRY_VERIFY_WITH_TIMEOUT(real.resultReady(), 5000);
    QCOMPARE(transmittedOn, transmittingTick);

    // The result waits untimed; sends stay refused until it is taken.
    QVERIFY(!timer->isActive());
    QVERIFY(!own.sendCommand0(0, &text, ModelHart, 0, 0));
    QCOMPARE(text, Busy);
    QVERIFY(!timer->isActive());
    HartResult result;
    QVERIFY(own.takeResult(&result));
    QVERIFY(result.ok);
    QVERIFY(!own.isBusy());
    const int ticksWhenIdle = ticks;

    // Bytes that arrive while idle are still read, and dropped by the next transmission.
    const QByteArray stray = QByteArray::fromHex("0102030405");
    const int before = real.rxLen();
    QCOMPARE(int(::write(peer->masterFd(), stray.constData(), size_t(stray.size()))), stray.size());
    // Bytes written while idle are read from the port even though no tick runs.
    QTRY_COMPARE(real.rxLen(), before + stray.size());
    QTest::qWait(50);
    // The stray bytes do not restart the timer: no tick ran while they arrived.
    QCOMPARE(ticks, ticksWhenIdle);
    QVERIFY(!timer->isActive());
    QVERIFY(own.sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(real.resultReady(), 5000);
    QVERIFY(own.takeResult(&result));
    QVERIFY(result.ok);
    QVERIFY(!timer->isActive());

    // A flush and new settings return the link to idle, its tick stopped.
    QVERIFY(own.sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 2000));
    QVERIFY(timer->isActive());
    own.stopAndFlush();
    QVERIFY(!timer->isActive());
    QVERIFY(own.sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 2000));
    own.applySettings(settings);
    QVERIFY(!timer->isActive());
    QVERIFY(!own.isBusy());
}

void TestHartLink::refusedWhileBusy()
{
    configure(0, Timeout500ms);
    QString text;
    QVERIFY(link->sendCommand0(1, &text, ModelHart, 0, 0));
    const QByteArray armed = probe->txFrame();

    // Each pass checks the refusal in one state: step 0 with the frame armed, step 1 after it was
    // sent, step 2 with the result held.
    for (int step = 0; step < 3; ++step) {
        // armed, then in flight, then finished but not taken
        text.clear();
        QVERIFY(!link->sendCommand0(2, &text, ModelHart, 0, 0));
        QCOMPARE(text, Busy);
        text.clear();
        QVERIFY(!link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 2, 0));
        QCOMPARE(text, Busy);
        // A refused send leaves the armed frame as it was.
        QCOMPARE(probe->txFrame(), armed);
        if (step == 0)
            QVERIFY(transmittedOnTick());
        else if (step == 1)
            QVERIFY(tickUntilResult(2000) > 0);
    }

    HartResult result;
    result.message = QStringLiteral("kept");
    QVERIFY(link->takeResult(&result));
    result.message = QStringLiteral("kept");
    // With no result held, takeResult returns false and leaves the passed result untouched.
    QVERIFY(!link->takeResult(&result));
    QCOMPARE(result.message, QStringLiteral("kept"));
    QVERIFY(link->sendCommand0(2, &text, ModelHart, 0, 0));
}

void TestHartLink::refusedSendSwitchesMode()
{
    // The device answers as on a two-wire line, after the echo; only the refused
    // two-wire send makes the HART-mode transaction skip that echo.
    peer->setScript(transmitter(true));
    configure(0, Timeout5000ms);
    QString text;
    QVERIFY(link->sendCommand0(1, &text, ModelHart, 0, 0));
    QVERIFY(transmittedOnTick());
    // The refused send still switches the link to two-wire mode, while the frame already sent
    // keeps its 5 preambles and 10 bytes.
    QVERIFY(!link->sendCommand0(1, &text, ModelTwoWire, 0, 0));
    QCOMPARE(text, Busy);
    QCOMPARE(probe->mode(), int(ModelTwoWire));
    QCOMPARE(probe->txFrame().size(), 10);

    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    // After the switch the running transaction skips the echo and accepts the reply behind it
    // without a retransmission.
    QCOMPARE(peer->frames().size(), 1);
}

void TestHartLink::openFailure_data()
{
    QTest::addColumn<QString>("portName");

    // With an empty port name, no settings are applied at all.
    QTest::newRow("no settings yet") << QString();
    QTest::newRow("COM200 maps to nothing") << QStringLiteral("COM200");
    QTest::newRow("link to a missing device") << QStringLiteral("COM8");
}

void TestHartLink::openFailure()
{
    QFETCH(QString, portName);

    // COM8 is made a link to a file that does not exist, so the name resolves but opening it
    // fails.
    QVERIFY(QFile::link(home->path() + "/missing", PortNames::portsFolder() + "/COM8"));
    if (!portName.isEmpty())
        configure(0, Timeout500ms, portName);
    QString text;
    // A send that cannot open the port is refused at once with OpenFailed, in two-wire and HART
    // mode alike.
    QVERIFY(!link->sendCommand0(0, &text, ModelTwoWire, 0, 0));
    QCOMPARE(text, OpenFailed);
    text.clear();
    QVERIFY(!link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 0));
    QCOMPARE(text, OpenFailed);
    QVERIFY(!probe->port()->isOpen());
    QVERIFY(!probe->busy());
    QVERIFY(!probe->sendPending());
    // Probing the same name fails as well, and the port stays closed.
    QVERIFY(!link->probePort(portName));
}

void TestHartLink::stopAndFlushDropsTransaction()
{
    // The automatic command 0 meets silence; the flush drops it with its kept command.
    peer->setScript(
        [](const QByteArray &, int index) { return index == 0 ? QByteArray() : shortReply(0, identity()); });
    configure(0, Timeout5000ms);
    QString text;
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 0));
    QVERIFY(transmittedOnTick());
    link->stopAndFlush();
    QVERIFY(!probe->busy());
    QVERIFY(!probe->sendPending());
    QVERIFY(!probe->waitingReply());
    QVERIFY(!probe->resultReady());
    // The flush also empties the receive buffer.
    QCOMPARE(probe->rxLen(), 0);
    for (int i = 0; i < 30; ++i)
        transmittedOnTick();
    QVERIFY(!probe->resultReady());
    QCOMPARE(peer->frames().size(), 1);

    // A fresh command 0 runs alone: no kept command follows it.
    QVERIFY(link->sendCommand0(0, &text, ModelHart, 0, 0));
    QVERIFY(!probe->chainPending());
    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    for (int i = 0; i < 30; ++i)
        transmittedOnTick();
    // The second frame is the fresh command 0; nothing chained followed it.
    QCOMPARE(peer->frames().size(), 2);
}

void TestHartLink::applySettingsDropsTransaction()
{
    peer->setScript(transmitter());
    configure(0, Timeout5000ms);
    knowAddress();
    QString text;
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 0, 0));
    QVERIFY(transmittedOnTick());
    // Applying settings again, even the same ones, closes the port, drops the transaction and
    // forgets the long address.
    configure(0, Timeout5000ms);
    QVERIFY(!probe->port()->isOpen());
    QVERIFY(!probe->busy());
    QVERIFY(!probe->waitingReply());
    QVERIFY(!probe->resultReady());
    QVERIFY(!probe->longAddressValid());

    // The next send opens the port again and fetches the address first.
    QVERIFY(link->sendCommand(CmdReadDynamicVars, {}, &text, ModelHart, 6, 0));
    QVERIFY(probe->port()->isOpen());
    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
    QList<int> commands;
    for (const QByteArray &frame : peer->frames())
        commands << PtyPeer::commandOf(frame);
    // The first command 3 was sent with the address set by knowAddress; the next two come after
    // reconfiguring.
    QCOMPARE(commands, (QList<int> { 3, 0, 3 }));
}

void TestHartLink::flushRunsWhileLineDelivers()
{
    configure(0, Timeout500ms);
    QVERIFY(probe->openPort());

    QElapsedTimer elapsed;
    elapsed.start();
    // Even on a silent line the flush takes at least 190 ms.
    link->stopAndFlush();
    QVERIFY2(elapsed.elapsed() >= 190, qPrintable(QString::number(elapsed.elapsed())));

    // A byte every 150 ms keeps the flush going; it ends 20 empty reads after the last one.
    const int fd = peer->masterFd();
    // Bytes arrive at 0, 150, 300 and 450 ms; each one keeps the flush reading.
    std::thread writer([fd]() {
        for (int i = 0; i < 4; ++i) {
            const char byte = char(0x40 + i);
            if (::write(fd, &byte, 1) != 1)
                return;
            ::usleep(150 * 1000);
        }
    });
    elapsed.restart();
    link->stopAndFlush();
    const qint64 took = elapsed.elapsed();
    writer.join();
    // The last byte comes 450 ms in, and the flush must run at least 150 ms past it, so at least
    // 600 ms in total.
    QVERIFY2(took >= 3 * 150 + 150, qPrintable(QString::number(took)));
    // Every byte read during the flush is discarded.
    QCOMPARE(probe->rxLen(), 0);
}

void TestHartLink::flushOnALineThatNeverFallsSilent_data()
{
    QTest::addColumn<int>("byteEveryMs");

    QTest::newRow("a byte every 50 ms") << 50;
    QTest::newRow("a byte every 180 ms") << 180;
}

void TestHartLink::flushOnALineThatNeverFallsSilent()
{
    QFETCH(int, byteEveryMs);

    peer->setScript(transmitter());
    configure(0, Timeout1000ms);
    QString text;
    QVERIFY(link->sendCommand0(0, &text, ModelHart, 0, 0));
    QVERIFY(transmittedOnTick());

    // The line delivers for 10 s unless stopped.
    const int lineRunsMs = 10000;
    const int fd = peer->masterFd();
    // quiet tells the writer to stop; running records whether it ended on its own after
    // lineRunsMs.
    std::atomic<bool> quiet { false };
    std::atomic<bool> running { true };
    std::thread writer([&]() {
        QElapsedTimer clock;
        clock.start();
        while (!quiet && clock.elapsed() < lineRunsMs) {
            const char byte = 0x55;
            if (::write(fd, &byte, 1) != 1)
                break;
            ::usleep(useconds_t(byteEveryMs) * 1000);
        }
        running = false;
    });
    // The writer gets 100 ms to start before the flush begins.
    QTest::qWait(100);
    QElapsedTimer elapsed;
    elapsed.start();
    link->stopAndFlush();
    const qint64 took = elapsed.elapsed();
    // Read before quiet is set, so it shows the line was still delivering when the flush returned.
    const bool lineStillRunning = running;
    quiet = true;
    writer.join();
    qInfo("flush against a byte every %d ms: %lld ms", byteEveryMs, took);
    QVERIFY2(took >= 190, qPrintable(QString::number(took)));
    // The flush must end within 3000 ms even though the line never falls silent.
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QVERIFY(lineStillRunning);
    QCOMPARE(probe->rxLen(), 0);
    QVERIFY(!probe->busy());

    // Once the line is quiet the next transaction goes through.
    QTest::qWait(300);
    QVERIFY(link->sendCommand0(0, &text, ModelHart, 0, 0));
    QVERIFY(tickUntilResult(3000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    QVERIFY2(result.ok, qPrintable(result.message));
}

void TestHartLink::vanishedDeviceClosesPort()
{
    configure(0, Timeout500ms);
    QString text;
    QVERIFY(link->sendCommand0(0, &text, ModelHart, 0, 0));
    QVERIFY(transmittedOnTick());
    QVERIFY(probe->port()->isOpen());

    peer->hangUp();
    // The hang-up alone closes the port; no tick is needed for that.
    QTRY_VERIFY(!probe->port()->isOpen());
    QVERIFY(tickUntilResult(2000) > 0);
    HartResult result;
    QVERIFY(link->takeResult(&result));
    // The transaction already in flight ends in Timeout, not OpenFailed, because it never had to
    // open the port again.
    QCOMPARE(result.message, Timeout);

    // The device is back under the same name: the next send reopens the port.
    peer.reset(new PtyPeer);
    QVERIFY(peer->linkAs(PortName));
    peer->setScript(transmitter());
    QVERIFY(link->sendCommand0(0, &text, ModelHart, 0, 0));
    // The send reopens the port straight away, before any tick.
    QVERIFY(probe->port()->isOpen());
    QVERIFY(tickUntilResult(3000) > 0);
    QVERIFY(link->takeResult(&result));
    QVERIFY(result.ok);
}

void TestHartLink::destroyClosesPort()
{
    configure(0, Timeout500ms);
    QString text;
    QVERIFY(link->sendCommand0(0, &text, ModelHart, 0, 0));
    QVERIFY(probe->port()->isOpen());

    QSerialPort other(PortNames::portsFolder() + "/" + PortName);
    // A second open of the same device fails while the link holds the port.
    QVERIFY(!other.open(QIODevice::ReadWrite));
    probe.reset();
    link.reset();
    // After the probe and link are destroyed the device opens, so destruction released the port.
    QVERIFY(other.open(QIODevice::ReadWrite));
}

QTEST_MAIN(TestHartLink)

#include "tst_hartlink.moc"
