// Wire formats of the link: request frames, reply validation and decoding,
// the receive buffer rule and the unit conversions.
#include "hart_frame.h"
#include "hart_serial.h"
#include "hartreplies.h"
#include "hartserialprobe.h"

#include <QtTest>

#include <cmath>

// Registers the vector type with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before a column can hold a QVector<HartDataItem>.
Q_DECLARE_METATYPE(QVector<HartDataItem>)

namespace {

using namespace HartReplies;

// A second long address, used where a reply must come from a device other than the one the probe
// is set to.
const QByteArray OtherAddress = QByteArray::fromHex("110A00002B");

// "B" / "F" letters for the item types of a vector.
QString layoutOf(const QVector<HartDataItem> &items)
{
    QString layout;
    // Any type other than ItemFloat, including types no builder knows, maps to 'B', so a layout
    // compares only item order and float versus non-float.
    for (const HartDataItem &item : items)
        layout += item.type == ItemFloat ? QLatin1Char('F') : QLatin1Char('B');
    return layout;
}

// Copies length raw bytes into a QByteArray so frames built into uchar arrays can be compared with
// expected hex; the cast only changes the pointer type.
QByteArray bytes(const uchar *data, int length)
{
    return QByteArray(reinterpret_cast<const char *>(data), length);
}

} // namespace

// Each pair of slots is a QTest data-driven test: the _data slot fills a table of rows and the
// matching slot runs once per row, fetching its columns by name with QFETCH.
class TestHartWire : public QObject
{
    Q_OBJECT

private slots:
    void shortFrame_data();
    void shortFrame();
    void longFrame_data();
    void longFrame();
    void longFrameDataLimit();
    void floatItem();

    void replyDelimiter_data();
    void replyDelimiter();
    void parse_data();
    void parse();
    void readRequest_data();
    void readRequest();
    void learnsAddressFromCommandZero_data();
    void learnsAddressFromCommandZero();
    void learnsPollAddressOfTheRequest_data();
    void learnsPollAddressOfTheRequest();
    void parseKeepsItems_data();
    void parseKeepsItems();
    void truncatedReplyNeverReadsStaleBytes_data();
    void truncatedReplyNeverReadsStaleBytes();

    void decoderLength_data();
    void decoderLength();
    void decoderWithoutItems_data();
    void decoderWithoutItems();

    void receiveBuffer_data();
    void receiveBuffer();

    void conversion_data();
    void conversion();
};

void TestHartWire::shortFrame_data()
{
    QTest::addColumn<int>("preambleCount");
    QTest::addColumn<int>("pollAddress");
    QTest::addColumn<QByteArray>("frame");

    // Rows hold the preamble count, the polling address and the whole expected frame, preambles
    // included, which the builder must reproduce byte for byte.
    QTest::newRow("HART, address 3") << 5 << 3 << QByteArray::fromHex("FFFFFFFFFF0283000081");
    QTest::newRow("HART, address 0") << 5 << 0 << QByteArray::fromHex("FFFFFFFFFF0280000082");
    // Only the run of leading preambles differs from the first row, so the preamble count must not
    // change any byte after them.
    QTest::newRow("two-wire, address 3") << 20 << 3 << preambles(20) + QByteArray::fromHex("0283000081");
    QTest::newRow("address 15") << 5 << 15 << QByteArray::fromHex("FFFFFFFFFF028F00008D");
}

void TestHartWire::shortFrame()
{
    QFETCH(int, preambleCount);
    QFETCH(int, pollAddress);
    QFETCH(QByteArray, frame);

    // The output array is sized to the largest frame, and buildShortFrame returns how many bytes
    // of it it wrote.
    uchar out[HartFrame::MaxFrameLength];
    const int length = HartFrame::buildShortFrame(out, preambleCount, uchar(pollAddress));
    // Comparing space-separated hex strings makes a failure show which byte differs.
    QCOMPARE(bytes(out, length).toHex(' '), frame.toHex(' '));
}

void TestHartWire::longFrame_data()
{
    QTest::addColumn<int>("preambleCount");
    QTest::addColumn<int>("command");
    QTest::addColumn<QVector<HartDataItem>>("data");
    QTest::addColumn<QByteArray>("frame");

    HartDataItem skipped = HartDataItem::byte(0x33);
    // Type 2 is set directly on a byte item; the row below expects it to add nothing to the frame,
    // so only the two byte items around it are sent.
    skipped.type = 2;

    QTest::newRow("command 3, no data")
        << 5 << 3 << QVector<HartDataItem>() << QByteArray::fromHex("FFFFFFFFFF82110A00002A0300B0");
    QTest::newRow("command 40, float 12.0") << 5 << 40 << QVector<HartDataItem> { HartDataItem::real(12.0f) }
                                            << QByteArray::fromHex("FFFFFFFFFF82110A00002A2804414000009E");
    QTest::newRow("byte item 0x1FE sends FE")
        << 5 << 145 << QVector<HartDataItem> { HartDataItem::byte(0x1FE) }
        << preambles() + withChecksum(QByteArray::fromHex("82110A00002A9101FE"));
    QTest::newRow("item of another type is skipped")
        << 5 << 145 << QVector<HartDataItem> { HartDataItem::byte(0xFE), skipped, HartDataItem::byte(4) }
        << preambles() + withChecksum(QByteArray::fromHex("82110A00002A9102FE04"));
    QTest::newRow("twenty preambles")
        << 20 << 3 << QVector<HartDataItem>() << preambles(20) + QByteArray::fromHex("82110A00002A0300B0");
}

void TestHartWire::longFrame()
{
    QFETCH(int, preambleCount);
    QFETCH(int, command);
    QFETCH(QVector<HartDataItem>, data);
    QFETCH(QByteArray, frame);

    uchar out[HartFrame::MaxFrameLength];
    // The long address is passed as a raw byte pointer into the shared Address array.
    const int length = HartFrame::buildLongFrame(
        out, preambleCount, reinterpret_cast<const uchar *>(Address.constData()), uchar(command), data);
    QCOMPARE(bytes(out, length).toHex(' '), frame.toHex(' '));
}

void TestHartWire::longFrameDataLimit()
{
    // 242 data bytes fit; an item that would pass them is left out whole.
    QVector<HartDataItem> data(241, HartDataItem::byte(1));
    // With 241 single bytes already placed, a 4-byte float would bring the data to 245 bytes, so
    // the builder must drop it entirely rather than send part of it.
    data.append(HartDataItem::real(1.0f));
    uchar out[HartFrame::MaxFrameLength];
    const int length = HartFrame::buildLongFrame(
        out, 20, reinterpret_cast<const uchar *>(Address.constData()), CmdWriteDeviceData, data);
    // Index 20 + 7 is the eighth byte after the 20 preambles; it must carry the count of data
    // bytes kept, 241.
    QCOMPARE(int(out[20 + 7]), 241);
    // 20 preambles, 8 header bytes, 241 data bytes and one checksum byte give 270 bytes.
    QCOMPARE(length, 20 + 8 + 241 + 1);
    // The checksum covers the header and data only, starting after the preambles.
    QCOMPARE(out[length - 1], HartFrame::checksum(out + 20, 8 + 241));

    // Every item here is a single byte, so the builder stops at MaxRequestData and the frame
    // reaches MaxFrameLength.
    data = QVector<HartDataItem>(250, HartDataItem::byte(1));
    const int full = HartFrame::buildLongFrame(
        out, 20, reinterpret_cast<const uchar *>(Address.constData()), CmdWriteDeviceData, data);
    QCOMPARE(int(out[20 + 7]), HartFrame::MaxRequestData);
    QCOMPARE(full, HartFrame::MaxFrameLength);
}

void TestHartWire::floatItem()
{
    // floatBytes must give the big-endian IEEE 754 single-precision bytes of the value.
    QCOMPARE(floatBytes(12.0f).toHex(), QByteArray("41400000"));
    QCOMPARE(HartDataItem::real(-1.5f).toFloat(), -1.5f);
    // byte() keeps only the low eight bits of the value it is given.
    QCOMPARE(HartDataItem::byte(0x1FE).toByte(), uchar(0xFE));
}

void TestHartWire::replyDelimiter_data()
{
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<bool>("accepted");

    // Rows list delimiters a reply may start with and ones that must be refused, among them the
    // two delimiters the frame builders above put in their own requests.
    QTest::newRow("06") << 0x06 << true;
    QTest::newRow("86") << 0x86 << true;
    QTest::newRow("0E") << 0x0E << true;
    QTest::newRow("81") << 0x81 << true;
    QTest::newRow("C1") << 0xC1 << true;
    QTest::newRow("02 master") << 0x02 << false;
    QTest::newRow("82 master") << 0x82 << false;
    QTest::newRow("01") << 0x01 << false;
    QTest::newRow("85") << 0x85 << false;
    QTest::newRow("00") << 0x00 << false;
}

void TestHartWire::replyDelimiter()
{
    QFETCH(int, delimiter);
    QFETCH(bool, accepted);
    // The int column is narrowed to uchar because isReplyDelimiter takes a single byte.
    QCOMPARE(HartFrame::isReplyDelimiter(uchar(delimiter)), accepted);
}

void TestHartWire::parse_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("items");

    // Failing rows are named by the error code they expect, before the colon; passing rows give
    // the decoded item layout as B and F letters.
    const QByteArray cmd0 = shortReply(0, identity());
    QByteArray noLeadingPreamble = cmd0;
    // Replacing the first preamble with zero must still parse, while the same change in the second
    // or third byte is refused with code 2.
    noLeadingPreamble[0] = 0x00;
    QByteArray secondNotPreamble = cmd0;
    secondNotPreamble[1] = 0x00;
    QByteArray badChecksum = cmd0;
    // Flipping the lowest bit of the last byte keeps the length intact but breaks the checksum.
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 0x01);
    const QByteArray poll0 = shortRequest(0);
    const QByteArray cmd3 = longReply(3, QByteArray(19, 0x01));
    const QByteArray read3 = longRequest(3);
    const QByteArray readAlarm = longRequest(144, QByteArray::fromHex("FE08"));
    QByteArray otherIdentity = identity();
    // A changed byte makes this command-0 data differ from identity(); in the failing row that
    // uses it, parse() checks afterwards that no long address was learnt from the rejected reply.
    otherIdentity[11] = 0x2B;

    QTest::newRow("command 0, short") << poll0 << cmd0 << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("command 0, exact example")
        << poll0 << preambles() + withChecksum(QByteArray::fromHex("0680000E0000") + identity()) << true << 0
        << "BBBBBBBBBBB";
    QTest::newRow("command 0, response code set")
        << poll0 << shortReply(0, identity(), 0x40) << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("command 0, long layout")
        << poll0 << longReply(0, identity()) << true << 0 << "BBBBBBBBBBB";
    // The burst bit in the reply's address byte is ignored when matching the polling address of
    // the request; only a different address, as in the code-4 rows, is refused.
    QTest::newRow("command 0, polling address 2 with the burst bit")
        << shortRequest(2) << shortReply(0, identity(), 0, 0, 0xC2) << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("first byte not a preamble") << poll0 << noLeadingPreamble << true << 0 << "BBBBBBBBBBB";
    // Bytes after the checksum are ignored.
    QTest::newRow("bytes after the checksum")
        << poll0 << cmd0 + QByteArray::fromHex("0102") << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("command 3") << read3 << cmd3 << true << 0 << "FBFBFBF";
    QTest::newRow("command 45 with status")
        << longRequest(45, floatBytes(4.0f)) << longReply(45, floatBytes(4.0f), Address, 9) << true << 0
        << "FB";
    // A command-144 reply must echo the sub-command of the request; the code-6 rows further down
    // give a different one.
    QTest::newRow("command 144, its own sub-command")
        << readAlarm << longReply(144, deviceData(SubAlarmCurrent, floatBytes(3.6f))) << true << 0 << "F";

    QTest::newRow("1: seven bytes") << poll0 << QByteArray::fromHex("FFFFFFFFFF0680") << false << 1 << "";
    QTest::newRow("2: second byte") << poll0 << secondNotPreamble << false << 2 << "";
    QTest::newRow("2: third byte") << poll0 << QByteArray::fromHex("FFFF00FFFFFF0680000E") << false << 2
                                   << "";
    QTest::newRow("3: master frame") << read3
                                     << preambles() + withChecksum(QByteArray::fromHex("82110A00002A0300"))
                                     << false << 3 << "";
    QTest::newRow("4: other device") << read3 << longReply(3, QByteArray(19, 0x01), OtherAddress) << false
                                     << 4 << "";
    // Cut to 12 bytes, this reply still fails with code 4, so the address mismatch is reported
    // before any length fault.
    QTest::newRow("4: other device, cut short after its address")
        << read3 << longReply(3, QByteArray(19, 0x01), OtherAddress).left(12) << false << 4 << "";
    QTest::newRow("4: command 0 from polling address 1")
        << shortRequest(2) << shortReply(0, identity(), 0, 0, 0x81) << false << 4 << "";
    QTest::newRow("4: command 0 from polling address 0")
        << shortRequest(2) << shortReply(0, identity()) << false << 4 << "";
    QTest::newRow("5: checksum") << poll0 << badChecksum << false << 5 << "";
    // Commands without a decoder, such as 14 and 255, are refused with code 6 even in a
    // well-formed frame; decoderWithoutItems sees 14 as an unknown command.
    QTest::newRow("6: command 14") << longRequest(14) << longReply(14, QByteArray(16, 0x01)) << false << 6
                                   << "";
    QTest::newRow("6: command 14, byte count 2")
        << longRequest(14) << shortReply(14, QByteArray()) << false << 6 << "";
    QTest::newRow("6: command 255") << longRequest(255) << longReply(255, QByteArray()) << false << 6 << "";
    // The command in the reply must equal the requested one.
    QTest::newRow("6: command 16 answering command 19")
        << longRequest(19, QByteArray::fromHex("123456")) << longReply(16, QByteArray::fromHex("01E240"))
        << false << 6 << "";
    QTest::newRow("6: command 3 answering command 0") << poll0 << cmd3 << false << 6 << "";
    QTest::newRow("6: command 0 answering command 3")
        << read3 << shortReply(0, otherIdentity) << false << 6 << "";
    QTest::newRow("6: command 144, another sub-command")
        << readAlarm << longReply(144, deviceData(SubOutputDirection, QByteArray(1, 0))) << false << 6 << "";
    QTest::newRow("6: command 145, another sub-command")
        << longRequest(145, QByteArray::fromHex("FE0A01")) << longReply(145, QByteArray::fromHex("FE0801"))
        << false << 6 << "";
    // Command 3 must carry exactly 19 data bytes, as decoderLength also checks; 24 fails with code
    // 7.
    QTest::newRow("7: command 3, 24 bytes")
        << read3 << longReply(3, QByteArray(24, 0x01)) << false << 7 << "";
    // Command-0 data must be exactly the identity; one extra byte or ten are both refused.
    QTest::newRow("7: command 0, byte count 15")
        << poll0 << shortReply(0, identity() + QByteArray(1, 0)) << false << 7 << "";
    QTest::newRow("7: command 0, byte count 24")
        << poll0 << shortReply(0, identity() + QByteArray(10, 0)) << false << 7 << "";
    QByteArray noMarker = identity();
    noMarker[0] = 0x00;
    QTest::newRow("7: command 0, no marker") << poll0 << shortReply(0, noMarker) << false << 7 << "";
    // The status byte inside command-144 data must be non-zero, the same rule decoderWithoutItems
    // checks directly.
    QTest::newRow("7: command 144, status byte 0")
        << readAlarm << longReply(144, deviceData(SubAlarmCurrent, floatBytes(3.6f), 0)) << false << 7 << "";
    QTest::newRow("7: command 144, sub-command 2")
        << longRequest(144, QByteArray::fromHex("FE02")) << longReply(144, deviceData(2, QByteArray(4, 1)))
        << false << 7 << "";
    // Data holding only the marker has no sub-command and is refused.
    QTest::newRow("7: command 144, no sub-command")
        << readAlarm << longReply(144, QByteArray(1, char(DeviceDataMarker))) << false << 7 << "";
}

void TestHartWire::parse()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QString, items);

    Hart_serial link;
    HartSerialProbe probe(link);
    // The request is handed in first because parse checks the reply against it, as the command,
    // sub-command and polling-address rows show.
    probe.setRequest(request);
    // Starts from Address as a valid long address with 5 preambles, so long replies are checked
    // against it.
    probe.setLongAddress(Address, true, 5);
    probe.setErrorCode(0);
    const QVector<HartDataItem> earlier { HartDataItem::byte(0x77) };
    // A one-item earlier result lets each row see whether parse replaced the data or left it
    // alone.
    probe.setResultData(earlier);

    QCOMPARE(probe.parse(reply), ok);
    if (ok) {
        QCOMPARE(layoutOf(probe.result().data), items);
    } else {
        QCOMPARE(probe.errorCode(), code);
        // A failed parse must leave the earlier single byte item in place.
        QCOMPARE(layoutOf(probe.result().data), QString("B"));
        QCOMPARE(probe.longAddress().toHex(), Address.toHex()); // a rejected command-0 reply teaches nothing
    }
}

void TestHartWire::readRequest_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("shortFrame");
    QTest::addColumn<int>("pollAddress");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("subCommand");

    // Columns give whether a frame was found, short or long form, polling address, command, and
    // sub-command, with -1 for none.
    QTest::newRow("command 0 to 15") << shortRequest(15) << true << true << 15 << 0 << -1;
    QTest::newRow("command 3") << longRequest(3) << true << false << 0 << 3 << -1;
    // The sub-command of 144 and 145 is read from the data byte after the leading FE; 145 with FE
    // alone and 19 with any data give -1.
    QTest::newRow("144/8") << longRequest(144, QByteArray::fromHex("FE08")) << true << false << 0 << 144 << 8;
    QTest::newRow("145 without a sub-command")
        << longRequest(145, QByteArray::fromHex("FE")) << true << false << 0 << 145 << -1;
    QTest::newRow("19 carries no sub-command")
        << longRequest(19, QByteArray::fromHex("123456")) << true << false << 0 << 19 << -1;
    QTest::newRow("twenty preambles")
        << preambles(15) + longRequest(145, QByteArray::fromHex("FE0901")) << true << false << 0 << 145 << 9;
    // Failing rows expect fixed values too, so the header must hold them after a failed read.
    QTest::newRow("nothing sent") << QByteArray() << false << false << 0 << -1 << -1;
    QTest::newRow("cut short") << longRequest(3).left(10) << false << false << 0 << -1 << -1;
}

void TestHartWire::readRequest()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, found);
    QFETCH(bool, shortFrame);
    QFETCH(int, pollAddress);
    QFETCH(int, command);
    QFETCH(int, subCommand);

    HartFrame::RequestHeader request;
    QCOMPARE(
        HartFrame::readRequest(reinterpret_cast<const uchar *>(frame.constData()), frame.size(), &request),
        found);
    QCOMPARE(request.shortFrame, shortFrame);
    QCOMPARE(int(request.pollAddress), pollAddress);
    QCOMPARE(request.command, command);
    QCOMPARE(request.subCommand, subCommand);
}

void TestHartWire::learnsAddressFromCommandZero_data()
{
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("preambleCount");

    // The preamble count announced in byte 2 of the identity is kept at 5, 7 and 20, while 3 and
    // 25 fall back to 5.
    QTest::newRow("3 gives 5") << 3 << 5;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("7") << 7 << 7;
    QTest::newRow("20") << 20 << 20;
    QTest::newRow("25 gives 5") << 25 << 5;
}

void TestHartWire::learnsAddressFromCommandZero()
{
    QFETCH(int, announced);
    QFETCH(int, preambleCount);

    Hart_serial link;
    HartSerialProbe probe(link);
    probe.setRequest(shortRequest(0));
    // No long address is set before this parse, so the valid address afterwards can only come from
    // the reply.
    QVERIFY(probe.parse(shortReply(0, identity(announced))));
    QVERIFY(probe.longAddressValid());
    QCOMPARE(probe.longAddress().toHex(), Address.toHex());
    QCOMPARE(probe.preambleCount(), preambleCount);
    QCOMPARE(probe.replyCommand(), 0);

    const QVector<HartDataItem> data = probe.result().data;
    // All 11 identity bytes after the marker come back as byte items in wire order.
    QCOMPARE(data.size(), 11);
    QCOMPARE(data.at(0).toByte(), uchar(0x11)); // manufacturer
    QCOMPARE(data.at(2).toByte(), uchar(announced));
    QCOMPARE(data.at(10).toByte(), uchar(0x2A)); // device number, low byte
}

void TestHartWire::learnsPollAddressOfTheRequest_data()
{
    QTest::addColumn<int>("pollAddress");

    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
    QTest::newRow("15") << 15;
}

void TestHartWire::learnsPollAddressOfTheRequest()
{
    QFETCH(int, pollAddress);

    Hart_serial link;
    HartSerialProbe probe(link);
    // Starts from another long address, marked not valid, with 5 preambles and a learnt polling
    // address of 9, a value no row uses.
    probe.setLongAddress(OtherAddress, false, 5, 9);
    probe.setRequest(shortRequest(pollAddress));
    // A rejected reply (from another polling address) teaches nothing.
    QVERIFY(!probe.parse(shortReply(0, identity(), 0, 0, 0x80 + ((pollAddress + 1) & 0x0F))));
    // The masked + 1 always picks a different address in 0 to 15, with 15 wrapping to 0; the
    // stored 9 must survive that rejected reply.
    QCOMPARE(probe.learntPollAddress(), 9);
    // The matching reply replaces 9 with the polling address of the request.
    QVERIFY(probe.parse(shortReply(0, identity(), 0, 0, 0x80 + pollAddress)));
    QVERIFY(probe.longAddressValid());
    QCOMPARE(probe.learntPollAddress(), pollAddress);
}

void TestHartWire::parseKeepsItems_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // Each reply parses successfully yet leaves the earlier data untouched, with a zero or
    // non-zero byte count and in short or long layout.
    QTest::newRow("command 36") << longRequest(36) << longReply(36, QByteArray());
    QTest::newRow("command 37") << longRequest(37) << longReply(37, QByteArray(5, 0x01));
    QTest::newRow("command 36, byte count 0")
        << longRequest(36) << preambles() + withChecksum(QByteArray::fromHex("86110A00002A2400"));
    QTest::newRow("command 37, short, byte count 0")
        << longRequest(37) << preambles() + withChecksum(QByteArray::fromHex("06802500"));
    QTest::newRow("command 144, sub-command 4, selector 2")
        << longRequest(144, QByteArray::fromHex("FE0402"))
        << longReply(144, deviceData(SubCalibrationData, QByteArray::fromHex("02")));
}

void TestHartWire::parseKeepsItems()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    Hart_serial link;
    HartSerialProbe probe(link);
    probe.setRequest(request);
    probe.setLongAddress(Address, true, 5);
    const QVector<HartDataItem> earlier { HartDataItem::byte(0x77), HartDataItem::byte(0x78) };
    probe.setResultData(earlier);
    QVERIFY(probe.parse(reply));
    QCOMPARE(probe.result().data.size(), 2);
    // Checking the second item shows the earlier vector stayed whole rather than being refilled.
    QCOMPARE(probe.result().data.at(1).toByte(), uchar(0x78));
}

void TestHartWire::truncatedReplyNeverReadsStaleBytes_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("received");

    // The buffer holds a whole valid frame, but only the first bytes were received this time.
    const QByteArray cmd3 = longReply(3, QByteArray(19, 0x01));
    const QByteArray cmd0 = shortReply(0, identity());
    const QByteArray read3 = longRequest(3);
    const QByteArray poll0 = shortRequest(0);
    // Every row must fail with ErrLength: the received count, not the buffer size, bounds what
    // parse may read.
    QTest::newRow("checksum missing") << read3 << cmd3 << cmd3.size() - 1;
    QTest::newRow("data cut short") << read3 << cmd3 << cmd3.size() - 6;
    QTest::newRow("header cut short") << read3 << cmd3 << 10;
    QTest::newRow("short reply, checksum missing") << poll0 << cmd0 << cmd0.size() - 1;
    // cmd0 from its sixth byte on, behind seven preambles; with 8 bytes received only one byte
    // follows them.
    QTest::newRow("short reply, address missing") << poll0 << preambles(7) + cmd0.mid(5) << 8;
    // All twenty received bytes are preambles, so no delimiter arrives.
    QTest::newRow("only preambles") << poll0 << preambles(30) + cmd0 << 20;
    QTest::newRow("byte count beyond the bytes")
        << poll0 << preambles() + QByteArray::fromHex("0680000E0000FE") << 12;
    // A short reply to a long-frame command is decoded in the long layout, past its own end.
    const QByteArray short16 = shortReply(16, QByteArray());
    // These rows pass the full length; the long layout expected for the request would need bytes
    // past the end of the short reply.
    QTest::newRow("short reply, no long-layout byte count") << longRequest(16) << short16 << short16.size();
    const QByteArray short144 = shortReply(144, QByteArray::fromHex("0004"));
    QTest::newRow("short reply, no long-layout sub-command")
        << longRequest(144, QByteArray::fromHex("FE08")) << short144 << short144.size();
    const QByteArray short3 = shortReply(3, QByteArray::fromHex("0015000000"));
    QTest::newRow("short reply, long-layout data beyond the bytes") << read3 << short3 << short3.size();
}

void TestHartWire::truncatedReplyNeverReadsStaleBytes()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, buffer);
    QFETCH(int, received);

    Hart_serial link;
    HartSerialProbe probe(link);
    probe.setRequest(request);
    probe.setLongAddress(Address, true, 5);
    // The buffer holds more than was received, and parse must stop at the received count.
    QVERIFY(!probe.parse(buffer, received));
    QCOMPARE(probe.errorCode(), int(ErrLength));
}

void TestHartWire::decoderLength_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("items");

    // Command-0 data start with the marker byte and 144 data with the block deviceData builds, so
    // prefix holds the bytes ahead of the decoded fields.
    const QByteArray marker(1, char(DeviceDataMarker));
    auto sub = [](int subCommand) { return deviceData(subCommand, QByteArray()); };

    // Length is the exact data length the decoder accepts; for example 144/8 is 3 prefix bytes
    // plus one 4-byte float, 7 in all, and command 3 is four floats and three bytes, 19.
    QTest::newRow("0") << 0 << marker << 12 << "BBBBBBBBBBB";
    QTest::newRow("3") << 3 << QByteArray() << 19 << "FBFBFBF";
    QTest::newRow("6") << 6 << QByteArray() << 1 << "B";
    QTest::newRow("12") << 12 << QByteArray() << 24 << QString(24, 'B');
    QTest::newRow("13") << 13 << QByteArray() << 21 << QString(21, 'B');
    QTest::newRow("16") << 16 << QByteArray() << 3 << "BBB";
    QTest::newRow("17") << 17 << QByteArray() << 24 << QString(24, 'B');
    QTest::newRow("18") << 18 << QByteArray() << 21 << QString(21, 'B');
    QTest::newRow("19") << 19 << QByteArray() << 3 << "BBB";
    QTest::newRow("40") << 40 << QByteArray() << 4 << "F";
    QTest::newRow("45") << 45 << QByteArray() << 4 << "FB";
    QTest::newRow("46") << 46 << QByteArray() << 4 << "FB";
    QTest::newRow("145") << 145 << QByteArray() << 3 << "BBB";
    QTest::newRow("144/1 sensor") << 144 << sub(SubSensor) << 22 << "BBFFFBF";
    QTest::newRow("144/3 input calibration") << 144 << sub(SubInputCalibration) << 11 << "FF";
    QTest::newRow("144/4 selector 0") << 144 << sub(SubCalibrationData) + QByteArray(1, 0) << 12 << "BFF";
    QTest::newRow("144/4 selector 1") << 144 << sub(SubCalibrationData) + QByteArray(1, 1) << 20 << "BFFFF";
    QTest::newRow("144/5 cold junction") << 144 << sub(SubCjc) << 11 << "FF";
    QTest::newRow("144/6 process values") << 144 << sub(SubProcessValues) << 27 << "FFFFFF";
    QTest::newRow("144/8 alarm current") << 144 << sub(SubAlarmCurrent) << 7 << "F";
    QTest::newRow("144/10 output direction") << 144 << sub(SubOutputDirection) << 4 << "B";
}

void TestHartWire::decoderLength()
{
    QFETCH(int, command);
    QFETCH(QByteArray, prefix);
    QFETCH(int, length);
    QFETCH(QString, items);

    // A non-zero field-device status, passed separately, which 45 and 46 add as a trailing byte
    // item.
    const uchar status = 0x5A;
    // Each row is tried one byte short, exact and one byte long; only the exact length decodes.
    for (int delta : { -1, 0, 1 }) {
        QByteArray data = prefix;
        // Filling from the end of the prefix with 0x10 + i gives each position its own value, so a
        // field read from the wrong offset shows up.
        for (int i = data.size(); i < length + delta; ++i)
            data.append(char(0x10 + i));
        const uchar *bytes = reinterpret_cast<const uchar *>(data.constData());
        // The vector already holds one item, so a refusal or a cut can be told from a replace by
        // its size.
        QVector<HartDataItem> decoded { HartDataItem::byte(0x77) };
        if (delta == 0) {
            // One byte short of what the reply announces: nothing past the received bytes is read.
            const HartFrame::DecodeOutcome cut
                = HartFrame::decodeReplyData(command, bytes, data.size(), data.size() - 1, status, &decoded);
            QCOMPARE(cut, HartFrame::DecodeCutShort);
            QCOMPARE(decoded.size(), 1);
        }
        const HartFrame::DecodeOutcome outcome
            = HartFrame::decodeReplyData(command, bytes, data.size(), data.size(), status, &decoded);
        if (delta != 0) {
            // Any length but the exact one is refused and must not touch the vector.
            QCOMPARE(outcome, HartFrame::DecodeRefused);
            QCOMPARE(decoded.size(), 1);
            continue;
        }
        QCOMPARE(outcome, HartFrame::DecodeReplaced);
        QCOMPARE(layoutOf(decoded), items);
        // Items follow the data bytes in wire order; 144 starts after marker, sub-command and status.
        int at = command == 0 ? 1 : (command == 144 ? 3 : 0);
        for (const HartDataItem &item : decoded) {
            if (at >= data.size()) {
                QCOMPARE(item.toByte(), status); // 45/46 append the field device status
                break;
            }
            if (item.type == ItemFloat) {
                // A float item holds the raw big-endian 32-bit pattern of its four bytes.
                QCOMPARE(item.value, qFromBigEndian<quint32>(data.constData() + at));
                at += 4;
            } else {
                QCOMPARE(item.toByte(), uchar(data.at(at)));
                at += 1;
            }
        }
    }
}

void TestHartWire::decoderWithoutItems_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("outcome");

    // No row replaces the data: 36, 37 and 144/4 with selector 2 or 9 are kept, bad 144 data are
    // refused, and commands with no decoder are unknown.
    QTest::newRow("36, empty") << 36 << QByteArray() << int(HartFrame::DecodeKept);
    QTest::newRow("37, any length") << 37 << QByteArray(9, 1) << int(HartFrame::DecodeKept);
    QTest::newRow("144/4 selector 2")
        << 144 << deviceData(SubCalibrationData, QByteArray(1, 2)) << int(HartFrame::DecodeKept);
    QTest::newRow("144/4 selector 9, long")
        << 144 << deviceData(SubCalibrationData, QByteArray(30, 9)) << int(HartFrame::DecodeKept);
    QTest::newRow("144 without marker")
        << 144 << QByteArray::fromHex("00080100000000") << int(HartFrame::DecodeRefused);
    QTest::newRow("144 status byte 0")
        << 144 << deviceData(SubAlarmCurrent, QByteArray(4, 1), 0) << int(HartFrame::DecodeRefused);
    QTest::newRow("144/7 has no decoder")
        << 144 << deviceData(SubCurrentCalibrationReset, QByteArray()) << int(HartFrame::DecodeRefused);
    QTest::newRow("144/9 has no decoder")
        << 144 << deviceData(SubDeviceNumber, QByteArray(3, 1)) << int(HartFrame::DecodeRefused);
    QTest::newRow("144, two bytes") << 144 << QByteArray::fromHex("FE08") << int(HartFrame::DecodeRefused);
    QTest::newRow("42 is never parsed") << 42 << QByteArray() << int(HartFrame::DecodeUnknownCommand);
    QTest::newRow("14") << 14 << QByteArray(16, 1) << int(HartFrame::DecodeUnknownCommand);
}

void TestHartWire::decoderWithoutItems()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(int, outcome);

    QVector<HartDataItem> decoded { HartDataItem::byte(0x77) };
    // The length and the received count are equal here, so no row can fail for being cut short.
    QCOMPARE(int(HartFrame::decodeReplyData(command, reinterpret_cast<const uchar *>(data.constData()),
                 data.size(), data.size(), 0, &decoded)),
        outcome);
    QCOMPARE(decoded.size(), 1);
}

void TestHartWire::receiveBuffer_data()
{
    // Columns give the chunk sizes appended in turn, the final length, and where the last chunk
    // must start, negative when it no longer fits whole.
    QTest::addColumn<QList<int>>("chunks");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lastChunkAt");

    QTest::newRow("two small chunks") << QList<int> { 10, 20 } << 30 << 10;
    // The buffer holds 1024 bytes; 1000 + 100 overflows, so the last chunk lands at 1024 - 100 =
    // 924 and ends at the buffer end.
    QTest::newRow("1000 then 100") << QList<int> { 1000, 100 } << 1024 << 924;
    QTest::newRow("1000 then 24") << QList<int> { 1000, 24 } << 1024 << 1000;
    // A single chunk larger than the buffer keeps only its last 1024 bytes; -476 is 1024 - 1500.
    QTest::newRow("one chunk of 1500") << QList<int> { 1500 } << 1024 << -476;
    // Even when the buffer is full, a new byte is kept, at the last position.
    QTest::newRow("full, then 1") << QList<int> { 1024, 1 } << 1024 << 1023;
}

void TestHartWire::receiveBuffer()
{
    QFETCH(QList<int>, chunks);
    QFETCH(int, length);
    QFETCH(int, lastChunkAt);

    // Guard bytes around the buffer catch any write outside it.
    QByteArray memory(1024 + 64, char(0xEE));
    // The buffer starts 32 bytes into the block, leaving 32 guard bytes on each side.
    uchar *buffer = reinterpret_cast<uchar *>(memory.data()) + 32;
    int rxLen = 0;
    QByteArray last;
    for (int i = 0; i < chunks.size(); ++i) {
        // The fill value is overwritten at once; the j * 7 + i pattern differs by chunk and
        // position, so a misplaced copy cannot match.
        last = QByteArray(chunks.at(i), char(0xA0 + i));
        for (int j = 0; j < last.size(); ++j)
            last[j] = char((j * 7 + i) & 0xFF);
        // appendReceived returns the new length, which feeds the next call.
        rxLen = HartFrame::appendReceived(buffer, rxLen, last.constData(), last.size());
    }
    QCOMPARE(rxLen, length);
    if (lastChunkAt >= 0)
        QCOMPARE(bytes(buffer + lastChunkAt, last.size()), last);
    else
        QCOMPARE(bytes(buffer, 1024), last.right(1024));
    // Both guard regions must still hold 0xEE.
    QCOMPARE(memory.left(32), QByteArray(32, char(0xEE)));
    QCOMPARE(memory.right(32), QByteArray(32, char(0xEE)));
}

void TestHartWire::conversion_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("value");

    // Fahrenheit is C * 9 / 5 + 32, so 100 gives 212 and -40 maps to itself.
    QTest::newRow("F 100") << int(UnitFahrenheit) << 100.0 << 212.0;
    QTest::newRow("F -40") << int(UnitFahrenheit) << -40.0 << -40.0;
    // Rankine is (C + 273.15) * 9 / 5: 25 gives 298.15 * 1.8 = 536.67.
    QTest::newRow("R 25") << int(UnitRankine) << 25.0 << 536.67;
    QTest::newRow("R 0") << int(UnitRankine) << 0.0 << 491.67;
    // Kelvin adds 273.15, so -273.15 gives 0.
    QTest::newRow("K -273.15") << int(UnitKelvin) << -273.15 << 0.0;
    QTest::newRow("K 100") << int(UnitKelvin) << 100.0 << 373.15;
    // Celsius, ohm, millivolt and the other codes 6 and -1 pass the value through unchanged.
    QTest::newRow("C") << int(UnitCelsius) << 37.5 << 37.5;
    QTest::newRow("ohm") << int(UnitOhm) << 37.5 << 37.5;
    QTest::newRow("mV") << int(UnitMillivolt) << 37.5 << 37.5;
    QTest::newRow("6") << 6 << -12.25 << -12.25;
    QTest::newRow("-1") << -1 << -12.25 << -12.25;
}

void TestHartWire::conversion()
{
    QFETCH(int, unit);
    QFETCH(double, celsius);
    QFETCH(double, value);

    Hart_serial link;
    // Each row is checked both ways within 1e-9, so the two conversions must invert each other.
    QVERIFY(std::fabs(link.celsiusToUnit(unit, celsius) - value) < 1e-9);
    QVERIFY(std::fabs(link.unitToCelsius(unit, value) - celsius) < 1e-9);
}

QTEST_MAIN(TestHartWire)

#include "tst_hartwire.moc"
