/*
 * Tests a transmitter simulator that runs as a separate process. Each test starts it through
 * SimProcess in a fresh temporary home, opens its port entry with RawPort, writes hand-built
 * request frames and takes the replies apart with a local parser. The frame builders (shortFrame,
 * longFrame) and parse encode the test's own reading of the byte layout, independently of the
 * simulator. Besides the bytes on the line, tests check the simulator's log, its received and sent
 * records and its saved state, and they drive faults, restarts and signals through SimProcess.
 * init and cleanup bracket every test function and every data row, so no process, port or state
 * carries over between them.
 */
#include "rawport.h"
#include "simprocess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

// Long address the tests expect by default. Its last three bytes are the default device number 42
// (0x2A), as the command-0 checks and the "first device's long address" refusal row show. The
// leading two bytes stay the same when the number changes, as in
// deviceNumberWriteChangesLongAddressAfterReply.
const QByteArray DefaultLongAddress = QByteArray::fromHex("110A00002A");
// Command numbers for device-specific reads and writes. Their request data and their reply data
// both begin with Marker and a sub-command byte.
const uchar ReadDeviceData = 144;
const uchar WriteDeviceData = 145;
const uchar Marker = 0xFE;

// XOR of every byte, used as the frame checksum both when building requests and when checking
// replies. Example: 02 83 00 00 gives 0x02^0x83 = 0x81. An empty array gives 0.
uchar xorOf(const QByteArray &b)
{
    uchar x = 0;
    for (char c : b)
        x ^= uchar(c);
    return x;
}

// Builds a request with a one-byte address whose bit 0x80 is set. Example: shortFrame(3) is FF FF
// FF FF FF 02 83 00 00 81, which is 10 bytes.
QByteArray shortFrame(int pollAddress, int preambles = 5)
{
    QByteArray f;
    f.append(char(0x02));
    f.append(char(0x80 | pollAddress));
    f.append(char(0));
    f.append(char(0));
    // The checksum is taken before the preambles are prepended, so it covers only the frame from
    // the delimiter on.
    f.append(char(xorOf(f)));
    return QByteArray(preambles, char(0xFF)) + f;
}

// Builds a request with delimiter 0x82, five address bytes, the command, the data length, the data
// and the checksum. With empty data and 5 preambles it is 14 bytes. The length goes into a single
// byte, so callers keep data under 256 bytes.
QByteArray longFrame(uchar command, const QByteArray &data = {},
    const QByteArray &address = DefaultLongAddress, int preambles = 5)
{
    QByteArray f;
    f.append(char(0x82));
    f.append(address);
    f.append(char(command));
    f.append(char(data.size()));
    f.append(data);
    f.append(char(xorOf(f)));
    return QByteArray(preambles, char(0xFF)) + f;
}

// The char conversion keeps only the low 8 bits of each value, so Marker passed as an int comes
// out as 0xFE.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// Big-endian IEEE single bits, most significant byte first. Example: be(12.0f) gives 41 40 00 00.
// memcpy copies the bit pattern without reinterpreting the pointer.
QByteArray be(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return bytes({ int(bits >> 24) & 0xFF, int(bits >> 16) & 0xFF, int(bits >> 8) & 0xFF, int(bits) & 0xFF });
}

// Inverse of be: it reads four bytes starting at `at`. There is no bounds check, so callers pass
// offsets that lie within the reply data.
float floatAt(const QByteArray &b, int at)
{
    const quint32 bits = (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16)
        | (quint32(uchar(b[at + 2])) << 8) | uchar(b[at + 3]);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// One slave frame taken apart by the test's own reading of the layout.
struct Reply
{
    // True only when the length matches the count byte and the checksum fits. When false, the
    // fields may be partly filled or left at their defaults.
    bool valid = false;
    int preambles = 0;
    // 0x86 means a long reply with five address bytes. Any other value is read as a one-byte
    // address.
    uchar delimiter = 0;
    QByteArray address;
    uchar command = 0;
    // The response code and status are the first two bytes counted by the count byte; data holds
    // only what follows them.
    uchar responseCode = 0;
    uchar status = 0;
    QByteArray data;
};

// Skips the 0xFF preambles, reads the delimiter, then locates the count byte after the address and
// command. Example: a long reply with 5 preambles and 19 data bytes has countAt = 5+1+5+1 = 12 and
// count = 21, so it must be exactly 12+1+21+1 = 35 bytes.
Reply parse(const QByteArray &raw)
{
    Reply r;
    int d = 0;
    while (d < raw.size() && uchar(raw[d]) == 0xFF)
        ++d;
    r.preambles = d;
    // Empty input, or input made only of preambles, stays invalid with just the preamble count
    // set.
    if (d >= raw.size())
        return r;
    r.delimiter = uchar(raw[d]);
    const int addressLength = r.delimiter == 0x86 ? 5 : 1;
    const int countAt = d + 1 + addressLength + 1;
    if (countAt >= raw.size())
        return r;
    const int count = uchar(raw[countAt]);
    // A count below 2 cannot hold the response code and status. The exact length is demanded, so
    // any leading echo or trailing bytes make the reply invalid; twoWireEchoesRequestFirst cuts
    // the echo off before parsing for this reason.
    if (count < 2 || raw.size() != countAt + 1 + count + 1)
        return r;
    r.address = raw.mid(d + 1, addressLength);
    // The command byte sits right before the count byte.
    r.command = uchar(raw[countAt - 1]);
    r.responseCode = uchar(raw[countAt + 1]);
    r.status = uchar(raw[countAt + 2]);
    r.data = raw.mid(countAt + 3, count - 2);
    // The checksum runs from the delimiter through the last data byte, leaving out the preambles
    // and the checksum byte itself.
    r.valid = xorOf(raw.mid(d, countAt + 1 + count - d)) == uchar(raw[raw.size() - 1]);
    return r;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name, and QtTest runs init before and cleanup after every test and every row.
class TestTransmitterSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandZeroAnswersInShortFrame_data();
    void commandZeroAnswersInShortFrame();
    void otherPollingAddressGetsNoAnswer();
    void otherLongAddressGetsNoAnswer();
    void replyLayouts_data();
    void replyLayouts();
    void writeThenRead_data();
    void writeThenRead();
    void deviceNumberWriteChangesLongAddressAfterReply();
    void pollingAddressWrite();
    void fixedCurrentDrivesLoopCurrent();
    void trimNeedsMatchingFixedCurrent();
    void resetSendsNoReplyAndLeavesFixedCurrent();
    void rangeFromAppliedInput();
    void processValueMoves();
    void twoWireEchoesRequestFirst();
    void badChecksumEveryNthReply();
    void faultsSpoilReplies_data();
    void faultsSpoilReplies();
    void lateReplyDropsRequestsMeanwhile();
    void faultLimitAndRuntimeControl();
    void realisticPacing();
    void registrationAndState();
    void twoTransmittersOnOneLine();
    void addedDeviceKeepsItsStateAcrossRestart();
    void addedDeviceRefused_data();
    void addedDeviceRefused();
    void signalDuringStartUp_data();
    void signalDuringStartUp();

private:
    void startSim(const QStringList &args);
    Reply transact(const QByteArray &request);

    // Held by unique_ptr so that init and cleanup can replace them with fresh objects for every
    // test.
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<SimProcess> sim;
    // A plain member reused by all tests; cleanup closes it each time.
    RawPort port;
};

void TestTransmitterSim::init()
{
    // A new directory for every test and row, so state files the simulator writes into its home
    // never carry over.
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
    sim.reset(new SimProcess);
}

void TestTransmitterSim::cleanup()
{
    // The port is closed first, then a still-running simulator is stopped with its error reported.
    // The simulator is destroyed before the directory it worked in.
    port.close();
    if (sim->isRunning())
        QVERIFY2(sim->stop(), qPrintable(sim->errorString()));
    sim.reset();
    home.reset();
}

void TestTransmitterSim::startSim(const QStringList &args)
{
    // The port name is always COM7 under the temporary home. Set-up that must happen before the
    // process starts, such as setInitialState, is done before this call.
    QVERIFY2(sim->start(home->path(), QStringLiteral("COM7"), args), qPrintable(sim->errorString()));
    // Opens whatever entry path SimProcess reports for the started simulator.
    QVERIFY(port.open(sim->portEntry()));
}

Reply TestTransmitterSim::transact(const QByteArray &request)
{
    // Sends one request and parses the reply read back. Tests that expect no reply write to the
    // port directly and wait on a log line instead.
    port.write(request);
    return parse(port.readReply());
}

void TestTransmitterSim::commandZeroAnswersInShortFrame_data()
{
    // Each row gives the polling address, the device number (-1 keeps the default), and the
    // complete reply bytes expected.
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("address 0, default number")
        << 0 << -1 << QByteArray::fromHex("FFFFFFFFFF0680000E0000FE110A05050101010000002A46");
    // The expected frame is completed by appending its own XOR and prepending 5 preambles, the
    // same way shortFrame builds requests.
    QByteArray a3 = QByteArray::fromHex("0683000E0000FE110A050501010100123456");
    a3.append(char(xorOf(a3)));
    QTest::newRow("address 3, number 123456h") << 3 << 0x123456 << QByteArray(5, char(0xFF)) + a3;
    QByteArray a15 = QByteArray::fromHex("068F000E0000FE110A050501010100FFFFFF");
    a15.append(char(xorOf(a15)));
    QTest::newRow("address 15, number FFFFFFh") << 15 << 0xFFFFFF << QByteArray(5, char(0xFF)) + a15;
}

void TestTransmitterSim::commandZeroAnswersInShortFrame()
{
    QFETCH(int, address);
    QFETCH(int, deviceId);
    QFETCH(QByteArray, expected);
    QStringList args = { QStringLiteral("--fast"), QStringLiteral("--address"), QString::number(address) };
    // A deviceId of -1 leaves --device-id off, so the default number is used.
    if (deviceId >= 0)
        args << QStringLiteral("--device-id") << QString::number(deviceId);
    startSim(args);
    port.write(shortFrame(address));
    // Comparing hex strings makes a mismatch print readable bytes. The next two checks confirm
    // that the simulator's own records of the first frame in and out agree with the line.
    QCOMPARE(port.readReply().toHex(' '), expected.toHex(' '));
    QCOMPARE(sim->received().value(0), shortFrame(address));
    QCOMPARE(sim->sent().value(0), expected);
}

void TestTransmitterSim::otherPollingAddressGetsNoAnswer()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--address"), QStringLiteral("3") });
    port.write(shortFrame(2));
    // Waiting for the log line makes sure the frame for address 2 was handled before the next
    // request goes out.
    QVERIFY(sim->waitForLog(QStringLiteral("not mine")));
    // whatever comes first must be the answer to the second request
    const Reply r = transact(shortFrame(3));
    QVERIFY(r.valid);
    // 0x83 is polling address 3 with bit 0x80 set, as shortFrame builds it.
    QCOMPARE(r.address, bytes({ 0x83 }));
    QCOMPARE(sim->sent().size(), 1);
}

void TestTransmitterSim::otherLongAddressGetsNoAnswer()
{
    startSim({ QStringLiteral("--fast") });
    // These frames differ from the default address in the last byte and in the first byte. Neither
    // is answered, so sent() ends up holding only the reply to the third request.
    port.write(longFrame(3, {}, QByteArray::fromHex("110A00002B")));
    port.write(longFrame(3, {}, QByteArray::fromHex("120A00002A")));
    QVERIFY(sim->waitForLog(QStringLiteral("12 0A 00 00 2A, not mine")));
    const Reply r = transact(longFrame(3));
    QVERIFY(r.valid);
    QCOMPARE(r.delimiter, uchar(0x86));
    QCOMPARE(r.address, DefaultLongAddress);
    QCOMPARE(sim->sent().size(), 1);
    // a master bit in the first address byte still addresses the device
    QByteArray withMasterBit = DefaultLongAddress;
    // 0x91 is the default first byte 0x11 with bit 0x80 set.
    withMasterBit[0] = char(0x91);
    QVERIFY(transact(longFrame(3, {}, withMasterBit)).valid);
}

void TestTransmitterSim::replyLayouts_data()
{
    // Each row gives the command, the request data, the expected response code, and the expected
    // length of the data after the response code and status.
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("responseCode");
    QTest::addColumn<int>("dataLength");
    const int mk = Marker;
    // In this table the test expects 64 for commands the simulator leaves unimplemented, 5 for
    // requests that are too short, and 2 for an unknown sub-command. For 144/145 replies the
    // length includes three leading bytes: the marker, the sub-command and a status byte.
    QTest::newRow("0 in a long frame") << 0 << QByteArray() << 0 << 12;
    QTest::newRow("3 dynamic variables") << 3 << QByteArray() << 0 << 19;
    QTest::newRow("12 message") << 12 << QByteArray() << 0 << 24;
    QTest::newRow("13 tag, descriptor, date") << 13 << QByteArray() << 0 << 21;
    QTest::newRow("16 final assembly") << 16 << QByteArray() << 0 << 3;
    QTest::newRow("36 upper range") << 36 << QByteArray() << 0 << 0;
    QTest::newRow("37 lower range") << 37 << QByteArray() << 0 << 0;
    QTest::newRow("40 fixed current") << 40 << be(12.0f) << 0 << 4;
    QTest::newRow("144/1 sensor") << 144 << bytes({ mk, 1 }) << 0 << 22;
    QTest::newRow("144/3 calibration point") << 144 << bytes({ mk, 3, 2 }) << 0 << 11;
    QTest::newRow("144/4 voltage set") << 144 << bytes({ mk, 4, 0 }) << 0 << 12;
    QTest::newRow("144/4 resistance set") << 144 << bytes({ mk, 4, 1 }) << 0 << 20;
    QTest::newRow("144/4 other selector") << 144 << bytes({ mk, 4, 2 }) << 0 << 4;
    QTest::newRow("144/5 cold junction") << 144 << bytes({ mk, 5 }) << 0 << 11;
    QTest::newRow("144/6 process values") << 144 << bytes({ mk, 6 }) << 0 << 27;
    QTest::newRow("144/8 alarm current") << 144 << bytes({ mk, 8 }) << 0 << 7;
    QTest::newRow("144/10 direction") << 144 << bytes({ mk, 10 }) << 0 << 4;
    QTest::newRow("144 unknown sub-command") << 144 << bytes({ mk, 11 }) << 2 << 3;
    QTest::newRow("145/7 current calibration reset") << 145 << bytes({ mk, 7 }) << 0 << 3;
    QTest::newRow("145/1 too short") << 145 << bytes({ mk, 1, 1 }) << 5 << 3;
    QTest::newRow("17 too short") << 17 << bytes({ 1, 2, 3 }) << 5 << 0;
    QTest::newRow("14 not implemented") << 14 << QByteArray() << 64 << 0;
    QTest::newRow("200 not implemented") << 200 << bytes({ 1 }) << 64 << 0;
}

void TestTransmitterSim::replyLayouts()
{
    QFETCH(int, command);
    QFETCH(QByteArray, request);
    QFETCH(int, responseCode);
    QFETCH(int, dataLength);
    startSim({ QStringLiteral("--fast") });
    const Reply r = transact(longFrame(uchar(command), request));
    QVERIFY(r.valid);
    QCOMPARE(r.preambles, 5);
    QCOMPARE(r.delimiter, uchar(0x86));
    QCOMPARE(r.address, DefaultLongAddress);
    QCOMPARE(int(r.command), command);
    QCOMPARE(int(r.responseCode), responseCode);
    QCOMPARE(r.data.size(), dataLength);
    // Device-specific replies echo the marker and the request's sub-command. Byte 2 is 1 on
    // success and 0 on an error response.
    if (command == ReadDeviceData || command == WriteDeviceData) {
        QCOMPARE(uchar(r.data[0]), Marker);
        QCOMPARE(r.data[1], request[1]);
        QCOMPARE(int(uchar(r.data[2])), responseCode == 0 ? 1 : 0); // the transmitter's own status byte
    }
}

void TestTransmitterSim::writeThenRead_data()
{
    // Each row writes something and reads it back, then compares the read data at `offset` against
    // `expected`. The offset skips the header bytes that the read reply puts ahead of the field.
    QTest::addColumn<int>("writeCommand");
    QTest::addColumn<QByteArray>("writeData");
    QTest::addColumn<int>("readCommand");
    QTest::addColumn<QByteArray>("readData");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");
    const int mk = Marker;
    // "ABC" and "PT-7" in the 6-bit set, blank-padded
    const QByteArray tag = QByteArray::fromHex("0420E0820820");
    const QByteArray desc12 = QByteArray::fromHex("414F5DB20820820820820820");
    // The 24-byte message is built from eight copies of one three-byte group, then its first group
    // is replaced. info is 6+12+3 = 21 bytes and message is 24, matching the command-13 and
    // command-12 data lengths in replyLayouts.
    QByteArray message(24, '\0');
    for (int i = 0; i < 24; i += 3)
        message.replace(i, 3, QByteArray::fromHex("820820"));
    message.replace(0, 3, QByteArray::fromHex("4C9355")); // "SIMU"
    const QByteArray info = tag + desc12 + bytes({ 6, 5, 117 });
    QTest::newRow("18 then 13") << 18 << info << 13 << QByteArray() << 0 << info;
    QTest::newRow("17 then 12") << 17 << message << 12 << QByteArray() << 0 << message;
    QTest::newRow("19 then 16") << 19 << bytes({ 0x01, 0xE2, 0x40 }) << 16 << QByteArray() << 0
                                << bytes({ 0x01, 0xE2, 0x40 });
    // The sensor payload is 2+4+4+4+1+4 = 19 bytes. With the marker, sub-command and status byte
    // ahead of it, that gives 22, the 144/1 length.
    const QByteArray sensor
        = bytes({ 5, 33 }) + be(1200.0f) + be(-40.0f) + be(0.5f) + bytes({ 2 }) + be(2.0f);
    QTest::newRow("145/1 then 144/1")
        << 145 << bytes({ mk, 1 }) + sensor << 144 << bytes({ mk, 1 }) << 3 << sensor;
    // The read repeats the selector at offset 3, so expected starts with it: 3+1+8 = 12 bytes for
    // voltage and 3+1+16 = 20 for resistance, the replyLayouts lengths.
    const QByteArray volts = be(-9.98f) + be(75.02f);
    QTest::newRow("145/4 voltage then 144/4")
        << 145 << bytes({ mk, 4, 0 }) + volts << 144 << bytes({ mk, 4, 0 }) << 3 << bytes({ 0 }) + volts;
    const QByteArray ohms = be(0.4f) + be(0.05f) + be(199.9f) + be(400.2f);
    QTest::newRow("145/4 resistance then 144/4")
        << 145 << bytes({ mk, 4, 1 }) + ohms << 144 << bytes({ mk, 4, 1 }) << 3 << bytes({ 1 }) + ohms;
    // Offset 7 skips four more bytes after the status byte. 7+4 = 11, the 144/5 and 144/3 lengths.
    QTest::newRow("145/5 then 144/5 (zero correction)")
        << 145 << bytes({ mk, 5 }) + be(-1.5f) << 144 << bytes({ mk, 5 }) << 7 << be(-1.5f);
    QTest::newRow("145/8 then 144/8")
        << 145 << bytes({ mk, 8 }) + be(3.8f) << 144 << bytes({ mk, 8 }) << 3 << be(3.8f);
    QTest::newRow("145/10 then 144/10")
        << 145 << bytes({ mk, 10, 1 }) << 144 << bytes({ mk, 10 }) << 3 << bytes({ 1 });
    // The write carries only the point index 2 and no value, yet the read returns 0.42, so that
    // value comes from the simulator rather than from the request.
    QTest::newRow("145/3 collect then 144/3 (lead resistance)")
        << 145 << bytes({ mk, 3, 2 }) << 144 << bytes({ mk, 3, 2 }) << 7 << be(0.42f);
}

void TestTransmitterSim::writeThenRead()
{
    QFETCH(int, writeCommand);
    QFETCH(QByteArray, writeData);
    QFETCH(int, readCommand);
    QFETCH(QByteArray, readData);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    startSim({ QStringLiteral("--fast") });
    const Reply w = transact(longFrame(uchar(writeCommand), writeData));
    QVERIFY(w.valid);
    QCOMPARE(int(w.responseCode), 0);
    // Device-specific writes acknowledge with marker, sub-command and 1 instead of echoing their
    // payload.
    if (writeCommand == WriteDeviceData)
        QCOMPARE(w.data, writeData.left(2) + bytes({ 1 }));
    else
        QCOMPARE(w.data, writeData); // universal writes echo their data
    const Reply r = transact(longFrame(uchar(readCommand), readData));
    QVERIFY(r.valid);
    QCOMPARE(r.data.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
}

void TestTransmitterSim::deviceNumberWriteChangesLongAddressAfterReply()
{
    startSim({ QStringLiteral("--fast") });
    // Sub-command 9 writes the three-byte device number 0x000100 = 256. The new long address keeps
    // the leading 11 0A and ends in 00 01 00.
    const Reply w = transact(longFrame(WriteDeviceData, bytes({ Marker, 9, 0x00, 0x01, 0x00 })));
    QVERIFY(w.valid);
    QCOMPARE(w.address, DefaultLongAddress); // still from the old address
    QCOMPARE(w.data, bytes({ Marker, 9, 1 }));

    // A frame to the old default address is now logged as not addressed to this device.
    port.write(longFrame(3));
    QVERIFY(sim->waitForLog(QStringLiteral("2A, not mine")));
    // A command 0 sent by short frame needs no long address, so it confirms the new number through
    // its last three bytes.
    const Reply id = transact(shortFrame(0));
    QVERIFY(id.valid);
    QCOMPARE(id.data.right(3), bytes({ 0x00, 0x01, 0x00 }));
    const Reply r = transact(longFrame(3, {}, QByteArray::fromHex("110A000100")));
    QVERIFY(r.valid);
    QCOMPARE(r.address, QByteArray::fromHex("110A000100"));
    QCOMPARE(sim->state().value("deviceId").toInt(), 256);
}

void TestTransmitterSim::pollingAddressWrite()
{
    startSim({ QStringLiteral("--fast") });
    // Command 6 sets the polling address to 5 and the reply echoes it. The device then ignores
    // address 0 and answers to 5 (0x85).
    const Reply w = transact(longFrame(6, bytes({ 5 })));
    QVERIFY(w.valid);
    QCOMPARE(w.data, bytes({ 5 }));
    port.write(shortFrame(0));
    QVERIFY(sim->waitForLog(QStringLiteral("polling address 0, not mine")));
    const Reply r = transact(shortFrame(5));
    QVERIFY(r.valid);
    QCOMPARE(r.address, bytes({ 0x85 }));
    // 16 is refused with code 2, and the echoed data still shows the current address 5.
    // addedDeviceRefused also rejects 16.
    const Reply bad = transact(longFrame(6, bytes({ 16 })));
    QCOMPARE(int(bad.responseCode), 2);
    QCOMPARE(bad.data, bytes({ 5 }));
}

void TestTransmitterSim::fixedCurrentDrivesLoopCurrent()
{
    startSim({ QStringLiteral("--fast") });
    // Command 40 fixes the current and the reply echoes it. While the current is fixed the status
    // byte is 0x08. The value shows up at offset 0 of the command-3 data and at offset 11 of the
    // 144/6 data.
    Reply r = transact(longFrame(40, be(12.0f)));
    QCOMPARE(r.data, be(12.0f));
    QCOMPARE(int(r.status), 0x08);
    r = transact(longFrame(3));
    QCOMPARE(floatAt(r.data, 0), 12.0f);
    QCOMPARE(int(r.status), 0x08);
    r = transact(longFrame(ReadDeviceData, bytes({ Marker, 6 })));
    QCOMPARE(floatAt(r.data, 11), 12.0f);

    // Writing 0.0 leaves fixed-current mode, and the status byte returns to 0.
    r = transact(longFrame(40, be(0.0f)));
    QCOMPARE(int(r.status), 0);
    r = transact(longFrame(3));
    // default range 0..600 degC at about 25 degC: just above 4 mA
    const float current = floatAt(r.data, 0);
    // The window accepts only a current just above 4 mA, as the default range and the input near
    // 25 degC give.
    QVERIFY2(current > 4.3f && current < 5.0f, qPrintable(QString::number(current)));
    // The command-3 data has floats at 0, 5 and 15 and bytes at 4 and 14, 19 bytes in all. The
    // float at 15 must equal the float at 5 scaled to percent of 0..600; for example, 25 gives
    // 4.1667.
    QCOMPARE(int(uchar(r.data[4])), 32);
    QCOMPARE(int(uchar(r.data[14])), 57);
    QCOMPARE(floatAt(r.data, 15), (floatAt(r.data, 5) - 0.0f) / 600.0f * 100.0f);
}

void TestTransmitterSim::trimNeedsMatchingFixedCurrent()
{
    startSim({ QStringLiteral("--fast") });
    // Command 45 is refused with 9, its data still echoed, until the current is fixed at 4.0.
    // Command 46 in the same way needs 20.0.
    Reply r = transact(longFrame(45, be(4.02f)));
    QCOMPARE(int(r.responseCode), 9);
    QCOMPARE(int(r.status), 9);
    QCOMPARE(r.data, be(4.02f));
    transact(longFrame(40, be(4.0f)));
    r = transact(longFrame(45, be(4.02f)));
    QCOMPARE(int(r.responseCode), 0);
    QCOMPARE(int(r.status), 0x08);
    r = transact(longFrame(46, be(19.9f)));
    QCOMPARE(int(r.status), 9);
    transact(longFrame(40, be(20.0f)));
    r = transact(longFrame(46, be(19.9f)));
    QCOMPARE(int(r.status), 0x08);
    // The two accepted trims leave trimGain away from 1.0. The 145/7 write then resets it to
    // exactly 1.0.
    QVERIFY(sim->state().value("trimGain").toDouble() != 1.0);
    transact(longFrame(WriteDeviceData, bytes({ Marker, 7 })));
    QCOMPARE(sim->state().value("trimGain").toDouble(), 1.0);
}

void TestTransmitterSim::resetSendsNoReplyAndLeavesFixedCurrent()
{
    startSim({ QStringLiteral("--fast") });
    // The sent count of 2 covers only the replies to commands 40 and 3, so command 42 produced
    // nothing on the line.
    transact(longFrame(40, be(20.0f)));
    port.write(longFrame(42));
    QVERIFY(sim->waitForLog(QStringLiteral("device reset")));
    const Reply r = transact(longFrame(3));
    QCOMPARE(int(r.command), 3); // nothing came for the reset
    // A current below 5 shows that the fixed 20.0 no longer drives the output after the reset.
    QVERIFY(floatAt(r.data, 0) < 5.0f);
    QCOMPARE(sim->sent().size(), 2);
}

void TestTransmitterSim::rangeFromAppliedInput()
{
    startSim({ QStringLiteral("--fast") });
    // Commands 37 and 36 take the range ends from the live input near 25. The test reads them back
    // as the 144/1 floats at 9 and 5, the positions where writeThenRead's sensor payload puts its
    // second and first floats.
    QCOMPARE(int(transact(longFrame(37)).responseCode), 0);
    Reply r = transact(longFrame(ReadDeviceData, bytes({ Marker, 1 })));
    const float zero = floatAt(r.data, 9);
    QVERIFY2(zero > 22.0f && zero < 28.0f, qPrintable(QString::number(zero)));
    QCOMPARE(int(transact(longFrame(36)).responseCode), 0);
    r = transact(longFrame(ReadDeviceData, bytes({ Marker, 1 })));
    const float full = floatAt(r.data, 5);
    QVERIFY2(full > 22.0f && full < 28.0f, qPrintable(QString::number(full)));
}

void TestTransmitterSim::processValueMoves()
{
    startSim({ QStringLiteral("--fast") });
    // Three reads 150 ms apart must each stay in range, and at least two must differ. Exact float
    // equality in the set is enough to tell them apart.
    QSet<float> seen;
    for (int i = 0; i < 3; ++i) {
        const Reply r = transact(longFrame(ReadDeviceData, bytes({ Marker, 6 })));
        QVERIFY(r.valid);
        const float pv = floatAt(r.data, 3);
        QVERIFY2(pv > 22.0f && pv < 28.0f, qPrintable(QString::number(pv)));
        QVERIFY(floatAt(r.data, 7) > 20.0f && floatAt(r.data, 7) < 26.0f); // cold junction
        QVERIFY(floatAt(r.data, 15) > 105.0f && floatAt(r.data, 15) < 115.0f); // Pt100 ohms
        seen.insert(pv);
        QTest::qWait(150);
    }
    QVERIFY(seen.size() > 1);
}

void TestTransmitterSim::twoWireEchoesRequestFirst()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--two-wire") });
    // Twenty preambles make the echo long. One readReply returns the echo and the reply together,
    // and parse is given only the part after the echo because it demands an exact length.
    const QByteArray request = longFrame(3, {}, DefaultLongAddress, 20);
    port.write(request);
    const QByteArray got = port.readReply();
    QCOMPARE(got.left(request.size()).toHex(' '), request.toHex(' '));
    const Reply r = parse(got.mid(request.size()));
    QVERIFY(r.valid);
    QCOMPARE(int(r.command), 3);
    // stray bytes are echoed too, and a frame for someone else gets only its echo
    const QByteArray other = shortFrame(9, 20);
    port.write(other);
    // Only the echo comes back for address 9; the log line confirms the frame was handled without
    // a reply.
    QCOMPARE(port.readCount(other.size()), other);
    QVERIFY(sim->waitForLog(QStringLiteral("not mine")));
}

void TestTransmitterSim::badChecksumEveryNthReply()
{
    // A value of 2 spoils every second reply. Replies 2 and 4 still have a complete length by
    // replyEnd, but their checksum does not fit. The fault counter in the saved state is polled
    // with QTRY because it may update after the reply.
    startSim({ QStringLiteral("--fast"), QStringLiteral("--bad-checksum"), QStringLiteral("2") });
    QList<bool> valid;
    for (int i = 0; i < 4; ++i) {
        port.write(longFrame(3));
        const QByteArray raw = port.readReply();
        QVERIFY(RawPort::replyEnd(raw) > 0);
        valid << parse(raw).valid;
    }
    QCOMPARE(valid, QList<bool>({ true, false, true, false }));
    QTRY_COMPARE(sim->state().value("faults").toInt(), 2);
}

void TestTransmitterSim::faultsSpoilReplies_data()
{
    // Each row gives the simulator flags, the request, and the fault text expected in the log;
    // that text selects which check runs.
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("fault");
    const QByteArray read16 = longFrame(16);
    QTest::newRow("silent") << QStringList { "--silent" } << read16 << "silent";
    QTest::newRow("wrong address") << QStringList { "--wrong-address" } << read16 << "wrong address";
    QTest::newRow("wrong polling address")
        << QStringList { "--wrong-address" } << shortFrame(0) << "wrong address";
    QTest::newRow("truncate") << QStringList { "--truncate", "7" } << read16 << "truncated";
    QTest::newRow("noise") << QStringList { "--noise", "3" } << read16 << "noise";
    QTest::newRow("chunks") << QStringList { "--chunk", "10", "--chunk-gap", "200" } << read16 << "chunks";
    QTest::newRow("144/8 answered as 144/10")
        << QStringList { "--answer-as", "144/10" } << longFrame(ReadDeviceData, bytes({ Marker, 8 }))
        << "answered as 144/10";
    QTest::newRow("command 0 answered as 3")
        << QStringList { "--answer-as", "3" } << shortFrame(0) << "answered as 3";
}

void TestTransmitterSim::faultsSpoilReplies()
{
    QFETCH(QStringList, flags);
    QFETCH(QByteArray, request);
    QFETCH(QString, fault);
    startSim(QStringList { "--fast" } + flags);
    // The clean reply to command 16 in a long frame. Its checksum is taken over the bytes after
    // the 5 preambles, giving 19 bytes in all.
    const QByteArray good = QByteArray(5, char(0xFF)) + QByteArray::fromHex("86110A00002A1005000001E240");
    const QByteArray goodWithChecksum = good + char(xorOf(good.mid(5)));
    QElapsedTimer clock;
    clock.start();
    port.write(request);
    QVERIFY(sim->waitForLog(QStringLiteral("fault: ") + fault));
    if (fault == "silent") {
        // Nothing may arrive within 300 ms, and the simulator records nothing as sent.
        QCOMPARE(port.readFor(300), QByteArray());
        QCOMPARE(sim->sent().size(), 0);
    } else if (fault == "wrong address") {
        const Reply r = parse(port.readReply());
        QVERIFY(r.valid); // the checksum fits the wrong address
        // The long address comes back with last byte 2B instead of 2A; a short frame comes back as
        // 0x81 instead of 0x80.
        QCOMPARE(r.address, QByteArray::fromHex(r.delimiter == 0x86 ? "110A00002B" : "81"));
    } else if (fault == "answered as 144/10") {
        const Reply r = parse(port.readReply());
        QVERIFY(r.valid);
        QCOMPARE(int(r.command), int(ReadDeviceData));
        // The reply to 144/8 carries the 144/10 layout: marker, 10, status 1 and one data byte,
        // the same 4 bytes as in replyLayouts.
        QCOMPARE(r.data, bytes({ Marker, 10, 1, 0 }));
    } else if (fault == "answered as 3") {
        const Reply r = parse(port.readReply()); // in the long frame of a command-3 reply
        QVERIFY(r.valid);
        QCOMPARE(int(r.delimiter), 0x86);
        QCOMPARE(r.address, DefaultLongAddress);
        QCOMPARE(int(r.command), 3);
        QCOMPARE(r.data.size(), 19);
    } else if (fault == "truncated") {
        // Only the first 7 bytes arrive (the preambles, the delimiter and the first address byte),
        // and nothing more follows within 200 ms.
        QCOMPARE(port.readCount(7), goodWithChecksum.left(7));
        QCOMPARE(port.readFor(200), QByteArray());
    } else if (fault == "noise") {
        // Three noise bytes precede the reply. None of them is 0xFF, so none can pass for a
        // preamble, and the total is 19+3 = 22.
        const QByteArray got = port.readReply();
        QCOMPARE(got.size(), goodWithChecksum.size() + 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(uchar(got[i]) != 0xFF);
        QCOMPARE(got.mid(3), goodWithChecksum);
    } else if (fault == "chunks") {
        // The first chunk of 10 bytes arrives, then the remaining 9 bytes arrive only after the
        // chunk gap.
        QCOMPARE(port.readCount(10), goodWithChecksum.left(10));
        const qint64 first = clock.elapsed();
        QCOMPARE(port.readReply(), goodWithChecksum.mid(10));
        QVERIFY(clock.elapsed() - first >= 150); // two gaps of 200 ms; generous lower bound
    }
    // Every row must count exactly one fault in the saved state.
    QTRY_COMPARE(sim->state().value("faults").toInt(), 1);
}

void TestTransmitterSim::lateReplyDropsRequestsMeanwhile()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--late"), QStringLiteral("800") });
    QElapsedTimer clock;
    clock.start();
    port.write(longFrame(3));
    // The second request arrives while the delayed reply waits and is dropped. Only the command-3
    // reply comes, no sooner than 800 ms, and no reply to command 16 follows within 200 ms.
    QVERIFY(sim->waitForLog(QStringLiteral("fault: late 800 ms")));
    port.write(longFrame(16)); // arrives while the first reply waits
    QVERIFY(sim->waitForLog(QStringLiteral("request dropped")));
    const Reply r = parse(port.readReply(5000));
    QVERIFY(clock.elapsed() >= 800);
    QVERIFY(r.valid);
    QCOMPARE(int(r.command), 3);
    QCOMPARE(port.readFor(200), QByteArray());
}

void TestTransmitterSim::faultLimitAndRuntimeControl()
{
    // With a fault limit of 1, the silent fault applies once, so the repeated request gets a
    // reply.
    startSim({ QStringLiteral("--fast"), QStringLiteral("--silent"), QStringLiteral("--fault-limit"),
        QStringLiteral("1") });
    port.write(longFrame(3));
    QVERIFY(sim->waitForLog(QStringLiteral("fault: silent")));
    QVERIFY(transact(longFrame(3)).valid); // the second try is answered

    // setFaults changes the faults of the running simulator. Truncating at 4 leaves only four
    // preamble bytes; an empty list clears all faults; an unknown flag makes setFaults return
    // false. The count of 2 is the silent reply plus the truncated one.
    QVERIFY(sim->setFaults({ QStringLiteral("--truncate"), QStringLiteral("4") }));
    port.write(longFrame(3));
    QCOMPARE(port.readCount(4), QByteArray(4, char(0xFF)));
    QVERIFY(sim->setFaults({}));
    QVERIFY(transact(longFrame(3)).valid);
    QVERIFY(!sim->setFaults({ QStringLiteral("--no-such-flag") }));
    QTRY_COMPARE(sim->state().value("faults").toInt(), 2);
}

void TestTransmitterSim::realisticPacing()
{
    // Without --fast, a 24-byte reply to command 0 must take at least 23*9+20 = 227 ms. At 11 bits
    // per byte and 1200 baud a byte takes 11/1200 s, about 9.17 ms.
    startSim({}); // 1200 baud, 11-bit characters: about 9.2 ms a byte
    QElapsedTimer clock;
    clock.start();
    port.write(shortFrame(0));
    const QByteArray got = port.readReply();
    QCOMPARE(got.size(), 24);
    QVERIFY2(clock.elapsed() >= 23 * 9 + 20, qPrintable(QString::number(clock.elapsed())));
}

void TestTransmitterSim::registrationAndState()
{
    const QString entry = home->path() + QStringLiteral("/Morvantic Inc./ports/COM7");
    // a link left by a simulator that was killed is replaced
    QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
    // A stale link to /dev/null already sits at the entry path. After start it must point at the
    // simulator's pty.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), entry));
    // The seeded state sets polling address 4 and device number 0x010203, so the long address
    // becomes 11 0A 01 02 03.
    QJsonObject seed;
    seed["pollAddress"] = 4;
    seed["deviceId"] = 0x010203;
    seed["tag"] = QStringLiteral("SEEDED");
    sim->setInitialState(seed);
    startSim({ QStringLiteral("--fast") });
    QCOMPARE(sim->portEntry(), entry);
    QCOMPARE(QFileInfo(entry).symLinkTarget(), sim->ptyPath());
    const Reply id = transact(shortFrame(4));
    QVERIFY(id.valid);
    QCOMPARE(id.data.right(3), bytes({ 1, 2, 3 }));
    const Reply info = transact(longFrame(13, {}, QByteArray::fromHex("110A010203")));
    QCOMPARE(info.data.left(6), QByteArray::fromHex("4C5144144820")); // "SEEDED  "
    QVERIFY(transact(
        longFrame(WriteDeviceData, bytes({ Marker, 8 }) + be(3.9f), QByteArray::fromHex("110A010203")))
                .valid);
    // The written alarm current is saved and the seeded tag is kept. On stop the entry link is
    // removed and the log reports "stopped".
    QCOMPARE(sim->state().value("alarmCurrent").toDouble(), double(3.9f));
    QCOMPARE(sim->state().value("tag").toString(), QStringLiteral("SEEDED"));
    port.close();
    QVERIFY2(sim->stop(), qPrintable(sim->errorString()));
    QVERIFY(!QFileInfo(entry).isSymLink());
    QVERIFY(sim->logText().contains(QStringLiteral("stopped")));
}

void TestTransmitterSim::twoTransmittersOnOneLine()
{
    const QByteArray second = QByteArray::fromHex("110A00002B");
    // The added device is given as polling address:device number, here 5 and 0x2B, so its long
    // address is 11 0A 00 00 2B.
    startSim({ QStringLiteral("--fast"), QStringLiteral("--address"), QStringLiteral("3"),
        QStringLiteral("--add-device"), QStringLiteral("5:0x2B") });
    QVERIFY(sim->logText().contains(
        QStringLiteral("also a transmitter at polling address 5, long address 11 0A 00 00 2B")));

    // A short frame is answered by polling address, a long frame by long address.
    const Reply first = transact(shortFrame(3));
    QCOMPARE(first.address, bytes({ 0x83 }));
    QCOMPARE(first.data.right(3), bytes({ 0, 0, 0x2A }));
    const Reply other = transact(shortFrame(5));
    QCOMPARE(other.address, bytes({ 0x85 }));
    QCOMPARE(other.data.right(3), bytes({ 0, 0, 0x2B }));
    QVERIFY(sim->logText().contains(
        QStringLiteral("answered by the transmitter at polling address 5, long address 11 0A 00 00 2B")));
    // Polling address 4 belongs to neither device, so it gets no answer.
    port.write(shortFrame(4));
    QVERIFY(sim->waitForLog(QStringLiteral("polling address 4, not mine")));

    // Each keeps its own state, in its own file.
    const Reply w = transact(longFrame(WriteDeviceData, bytes({ Marker, 8 }) + be(3.9f), second));
    QVERIFY(w.valid);
    QCOMPARE(w.address, second);
    QTRY_COMPARE(sim->addedDeviceState(5).value("alarmCurrent").toDouble(), double(3.9f));
    // The first device keeps its default alarm current of 21.0. The sent count of 4 matches the
    // four transactions above.
    QCOMPARE(sim->state().value("alarmCurrent").toDouble(), 21.0);
    const Reply r = transact(longFrame(ReadDeviceData, bytes({ Marker, 8 })));
    QCOMPARE(r.address, DefaultLongAddress);
    QCOMPARE(floatAt(r.data, 3), 21.0f);
    QCOMPARE(sim->state().value("pollAddress").toInt(), 3);
    QCOMPARE(sim->addedDeviceState(5).value("pollAddress").toInt(), 5);
    QCOMPARE(sim->addedDeviceState(5).value("deviceId").toInt(), 0x2B);
    QCOMPARE(sim->sent().size(), 4);
}

// What was written into an added transmitter outlives a restart with the same flags.
void TestTransmitterSim::addedDeviceKeepsItsStateAcrossRestart()
{
    const QByteArray second = QByteArray::fromHex("110A00002B");
    const QByteArray renumbered = QByteArray::fromHex("110A000100");
    startSim({ QStringLiteral("--fast"), QStringLiteral("--add-device"), QStringLiteral("5:0x2B") });
    // The added device is renumbered to 0x100 and then moved to polling address 9 under its new
    // long address; the first device moves to polling address 2.
    QVERIFY(transact(longFrame(WriteDeviceData, bytes({ Marker, 8 }) + be(3.9f), second)).valid);
    QVERIFY(transact(longFrame(WriteDeviceData, bytes({ Marker, 9, 0x00, 0x01, 0x00 }), second)).valid);
    QVERIFY(transact(longFrame(6, bytes({ 9 }), renumbered)).valid);
    QVERIFY(transact(longFrame(6, bytes({ 2 }))).valid);
    QTRY_COMPARE(sim->addedDeviceState(5).value("pollAddress").toInt(), 9);
    QTRY_COMPARE(sim->state().value("pollAddress").toInt(), 2);

    port.close();
    // The restart uses the same flags, yet the saved state wins: the log names polling address 9
    // and the new long address, and address 5 no longer answers.
    QVERIFY2(sim->restart(), qPrintable(sim->errorString()));
    QVERIFY(port.open(sim->portEntry()));
    QVERIFY(sim->logText().contains(
        QStringLiteral("also a transmitter at polling address 9, long address 11 0A 00 01 00")));
    const Reply added = transact(shortFrame(9));
    QVERIFY(added.valid);
    QCOMPARE(added.data.right(3), bytes({ 0x00, 0x01, 0x00 }));
    const Reply alarm = transact(longFrame(ReadDeviceData, bytes({ Marker, 8 }), renumbered));
    QVERIFY(alarm.valid);
    QCOMPARE(floatAt(alarm.data, 3), 3.9f);
    const Reply first = transact(shortFrame(2));
    QVERIFY(first.valid);
    QCOMPARE(first.data.right(3), bytes({ 0, 0, 0x2A }));
    port.write(shortFrame(5));
    QVERIFY(sim->waitForLog(QStringLiteral("polling address 5, not mine")));
}

void TestTransmitterSim::addedDeviceRefused_data()
{
    // Each row must be refused. "0:7" takes the first device's default polling address 0, and
    // "4:42" takes its long address, since its default number is 42.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no device number") << QStringList { "--add-device", "5" };
    QTest::newRow("polling address 16") << QStringList { "--add-device", "16:1" };
    QTest::newRow("device number past 24 bits") << QStringList { "--add-device", "5:0x1000000" };
    QTest::newRow("the first device's polling address") << QStringList { "--add-device", "0:7" };
    QTest::newRow("the first device's long address") << QStringList { "--add-device", "4:42" };
    QTest::newRow("twice the same polling address")
        << QStringList { "--add-device", "4:7", "--add-device", "4:8" };
}

void TestTransmitterSim::addedDeviceRefused()
{
    QFETCH(QStringList, args);
    QProcess p;
    // The executable runs directly without a home or a port. It must exit normally within 10 s
    // with code 2 and name --add-device on stderr.
    p.start(SimProcess::executable(), args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("--add-device"));
}

void TestTransmitterSim::signalDuringStartUp_data()
{
    // Each row gives the signal, how SimProcess delivers it during start-up, and whether the
    // simulator is expected to end.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("ends");
    const int reading = SimProcess::SignalWhileReadingState;
    const int blocked = SimProcess::SignalBlockedByParent;
    QTest::newRow("SIGUSR1 during start-up: control re-read once ready") << int(SIGUSR1) << reading << false;
    QTest::newRow("SIGTERM during start-up: ends cleanly") << int(SIGTERM) << reading << true;
    QTest::newRow("SIGINT during start-up: ends cleanly") << int(SIGINT) << reading << true;
    QTest::newRow("SIGUSR1 blocked by the parent: control re-read") << int(SIGUSR1) << blocked << false;
    QTest::newRow("SIGTERM blocked by the parent: ends cleanly") << int(SIGTERM) << blocked << true;
}

// The signal reaches the simulator before it can have installed its handlers.
void TestTransmitterSim::signalDuringStartUp()
{
    QFETCH(int, number);
    QFETCH(int, way);
    QFETCH(bool, ends);
    // The signals are set before start so that SimProcess sends them during start-up.
    sim->setStartSignals({ number }, SimProcess::StartSignalWay(way));
    QVERIFY2(sim->start(home->path(), QStringLiteral("COM7"), { QStringLiteral("--fast") }),
        qPrintable(sim->errorString()));
    if (ends) {
        QVERIFY2(sim->waitForEnd(), qPrintable(sim->errorString()));
        QVERIFY(sim->logText().contains(QStringLiteral("stopped")));
        return;
    }
    // SIGUSR1 must lead to exactly one control re-read, logged as control #1 with no faults, and
    // no second re-read after a transaction.
    QVERIFY(sim->waitForLog(QStringLiteral("control #1: faults none")));
    QVERIFY(port.open(sim->portEntry()));
    QVERIFY(transact(shortFrame(0)).valid);
    QVERIFY(!sim->logText().contains(QStringLiteral("control #2")));
}

QTEST_MAIN(TestTransmitterSim)
#include "tst_transmittersim.moc"
