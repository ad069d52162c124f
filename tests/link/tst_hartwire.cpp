// Wire formats of the link: request frames, reply validation and decoding,
// the receive buffer rule and the unit conversions.
#include "hart_frame.h"
#include "hart_serial.h"
#include "hartreplies.h"
#include "hartserialprobe.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(QVector<HartDataItem>)

namespace {

using namespace HartReplies;

const QByteArray OtherAddress = QByteArray::fromHex("110A00002B");

// "B" / "F" letters for the item types of a vector.
QString layoutOf(const QVector<HartDataItem> &items)
{
    QString layout;
    for (const HartDataItem &item : items)
        layout += item.type == ItemFloat ? QLatin1Char('F') : QLatin1Char('B');
    return layout;
}

QByteArray bytes(const uchar *data, int length)
{
    return QByteArray(reinterpret_cast<const char *>(data), length);
}

} // namespace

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
    void learnsAddressFromCommandZero_data();
    void learnsAddressFromCommandZero();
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

    QTest::newRow("HART, address 3") << 5 << 3 << QByteArray::fromHex("FFFFFFFFFF0283000081");
    QTest::newRow("HART, address 0") << 5 << 0 << QByteArray::fromHex("FFFFFFFFFF0280000082");
    QTest::newRow("two-wire, address 3") << 20 << 3 << preambles(20) + QByteArray::fromHex("0283000081");
    QTest::newRow("address 15") << 5 << 15 << QByteArray::fromHex("FFFFFFFFFF028F00008D");
}

void TestHartWire::shortFrame()
{
    QFETCH(int, preambleCount);
    QFETCH(int, pollAddress);
    QFETCH(QByteArray, frame);

    uchar out[HartFrame::MaxFrameLength];
    const int length = HartFrame::buildShortFrame(out, preambleCount, uchar(pollAddress));
    QCOMPARE(bytes(out, length).toHex(' '), frame.toHex(' '));
}

void TestHartWire::longFrame_data()
{
    QTest::addColumn<int>("preambleCount");
    QTest::addColumn<int>("command");
    QTest::addColumn<QVector<HartDataItem>>("data");
    QTest::addColumn<QByteArray>("frame");

    HartDataItem skipped = HartDataItem::byte(0x33);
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
    const int length = HartFrame::buildLongFrame(
        out, preambleCount, reinterpret_cast<const uchar *>(Address.constData()), uchar(command), data);
    QCOMPARE(bytes(out, length).toHex(' '), frame.toHex(' '));
}

void TestHartWire::longFrameDataLimit()
{
    // 242 data bytes fit; an item that would pass them is left out whole.
    QVector<HartDataItem> data(241, HartDataItem::byte(1));
    data.append(HartDataItem::real(1.0f));
    uchar out[HartFrame::MaxFrameLength];
    const int length = HartFrame::buildLongFrame(
        out, 20, reinterpret_cast<const uchar *>(Address.constData()), CmdWriteDeviceData, data);
    QCOMPARE(int(out[20 + 7]), 241);
    QCOMPARE(length, 20 + 8 + 241 + 1);
    QCOMPARE(out[length - 1], HartFrame::checksum(out + 20, 8 + 241));

    data = QVector<HartDataItem>(250, HartDataItem::byte(1));
    const int full = HartFrame::buildLongFrame(
        out, 20, reinterpret_cast<const uchar *>(Address.constData()), CmdWriteDeviceData, data);
    QCOMPARE(int(out[20 + 7]), HartFrame::MaxRequestData);
    QCOMPARE(full, HartFrame::MaxFrameLength);
}

void TestHartWire::floatItem()
{
    QCOMPARE(floatBytes(12.0f).toHex(), QByteArray("41400000"));
    QCOMPARE(HartDataItem::real(-1.5f).toFloat(), -1.5f);
    QCOMPARE(HartDataItem::byte(0x1FE).toByte(), uchar(0xFE));
}

void TestHartWire::replyDelimiter_data()
{
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<bool>("accepted");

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
    QCOMPARE(HartFrame::isReplyDelimiter(uchar(delimiter)), accepted);
}

void TestHartWire::parse_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("items");

    const QByteArray cmd0 = shortReply(0, identity());
    QByteArray noLeadingPreamble = cmd0;
    noLeadingPreamble[0] = 0x00;
    QByteArray secondNotPreamble = cmd0;
    secondNotPreamble[1] = 0x00;
    QByteArray badChecksum = cmd0;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 0x01);

    QTest::newRow("command 0, short") << cmd0 << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("command 0, exact example")
        << preambles() + withChecksum(QByteArray::fromHex("0680000E0000") + identity()) << true << 0
        << "BBBBBBBBBBB";
    QTest::newRow("command 0, response code set")
        << shortReply(0, identity(), 0x40) << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("command 0, long layout") << longReply(0, identity()) << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("first byte not a preamble") << noLeadingPreamble << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("bytes after the checksum")
        << cmd0 + QByteArray::fromHex("0102") << true << 0 << "BBBBBBBBBBB";
    QTest::newRow("command 3") << longReply(3, QByteArray(19, 0x01)) << true << 0 << "FBFBFBF";
    QTest::newRow("command 45 with status")
        << longReply(45, floatBytes(4.0f), Address, 9) << true << 0 << "FB";

    QTest::newRow("1: seven bytes") << QByteArray::fromHex("FFFFFFFFFF0680") << false << 1 << "";
    QTest::newRow("2: second byte") << secondNotPreamble << false << 2 << "";
    QTest::newRow("2: third byte") << QByteArray::fromHex("FFFF00FFFFFF0680000E") << false << 2 << "";
    QTest::newRow("3: master frame") << preambles() + withChecksum(QByteArray::fromHex("82110A00002A0300"))
                                     << false << 3 << "";
    QTest::newRow("4: other device") << longReply(3, QByteArray(19, 0x01), OtherAddress) << false << 4 << "";
    QTest::newRow("5: checksum") << badChecksum << false << 5 << "";
    QTest::newRow("6: command 14") << longReply(14, QByteArray(16, 0x01)) << false << 6 << "";
    QTest::newRow("6: command 255") << longReply(255, QByteArray()) << false << 6 << "";
    QTest::newRow("7: command 3, 24 bytes") << longReply(3, QByteArray(24, 0x01)) << false << 7 << "";
    QTest::newRow("7: command 0, byte count 15")
        << shortReply(0, identity() + QByteArray(1, 0)) << false << 7 << "";
    QByteArray noMarker = identity();
    noMarker[0] = 0x00;
    QTest::newRow("7: command 0, no marker") << shortReply(0, noMarker) << false << 7 << "";
    QTest::newRow("7: command 144, status byte 0")
        << longReply(144, deviceData(SubAlarmCurrent, floatBytes(3.6f), 0)) << false << 7 << "";
    QTest::newRow("7: command 144, sub-command 2")
        << longReply(144, deviceData(2, QByteArray(4, 1))) << false << 7 << "";
}

void TestHartWire::parse()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QString, items);

    Hart_serial link;
    HartSerialProbe probe(link);
    probe.setLongAddress(Address, true, 5);
    probe.setErrorCode(0);
    const QVector<HartDataItem> earlier { HartDataItem::byte(0x77) };
    probe.setResultData(earlier);

    QCOMPARE(probe.parse(reply), ok);
    if (ok) {
        QCOMPARE(layoutOf(probe.result().data), items);
    } else {
        QCOMPARE(probe.errorCode(), code);
        QCOMPARE(layoutOf(probe.result().data), QString("B"));
    }
}

void TestHartWire::learnsAddressFromCommandZero_data()
{
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("preambleCount");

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
    QVERIFY(probe.parse(shortReply(0, identity(announced))));
    QVERIFY(probe.longAddressValid());
    QCOMPARE(probe.longAddress().toHex(), Address.toHex());
    QCOMPARE(probe.preambleCount(), preambleCount);
    QCOMPARE(probe.replyCommand(), 0);

    const QVector<HartDataItem> data = probe.result().data;
    QCOMPARE(data.size(), 11);
    QCOMPARE(data.at(0).toByte(), uchar(0x11)); // manufacturer
    QCOMPARE(data.at(2).toByte(), uchar(announced));
    QCOMPARE(data.at(10).toByte(), uchar(0x2A)); // device number, low byte
}

void TestHartWire::parseKeepsItems_data()
{
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("command 36") << longReply(36, QByteArray());
    QTest::newRow("command 37") << longReply(37, QByteArray(5, 0x01));
    QTest::newRow("command 144, sub-command 4, selector 2")
        << longReply(144, deviceData(SubCalibrationData, QByteArray::fromHex("02")));
}

void TestHartWire::parseKeepsItems()
{
    QFETCH(QByteArray, reply);

    Hart_serial link;
    HartSerialProbe probe(link);
    probe.setLongAddress(Address, true, 5);
    const QVector<HartDataItem> earlier { HartDataItem::byte(0x77), HartDataItem::byte(0x78) };
    probe.setResultData(earlier);
    QVERIFY(probe.parse(reply));
    QCOMPARE(probe.result().data.size(), 2);
    QCOMPARE(probe.result().data.at(1).toByte(), uchar(0x78));
}

void TestHartWire::truncatedReplyNeverReadsStaleBytes_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("received");

    // The buffer holds a whole valid frame, but only the first bytes were received this time.
    const QByteArray cmd3 = longReply(3, QByteArray(19, 0x01));
    const QByteArray cmd0 = shortReply(0, identity());
    QTest::newRow("checksum missing") << cmd3 << cmd3.size() - 1;
    QTest::newRow("data cut short") << cmd3 << cmd3.size() - 6;
    QTest::newRow("header cut short") << cmd3 << 10;
    QTest::newRow("short reply, checksum missing") << cmd0 << cmd0.size() - 1;
    QTest::newRow("only preambles") << preambles(30) + cmd0 << 20;
    QTest::newRow("byte count beyond the bytes") << preambles() + QByteArray::fromHex("0680000E0000FE") << 12;
}

void TestHartWire::truncatedReplyNeverReadsStaleBytes()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, received);

    Hart_serial link;
    HartSerialProbe probe(link);
    probe.setLongAddress(Address, true, 5);
    QVERIFY(!probe.parse(buffer, received));
    QCOMPARE(probe.errorCode(), int(ErrLength));
}

void TestHartWire::decoderLength_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("items");

    const QByteArray marker(1, char(DeviceDataMarker));
    auto sub = [](int subCommand) { return deviceData(subCommand, QByteArray()); };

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

    const uchar status = 0x5A;
    for (int delta : { -1, 0, 1 }) {
        QByteArray data = prefix;
        for (int i = data.size(); i < length + delta; ++i)
            data.append(char(0x10 + i));
        QVector<HartDataItem> decoded { HartDataItem::byte(0x77) };
        const HartFrame::DecodeOutcome outcome = HartFrame::decodeReplyData(
            command, reinterpret_cast<const uchar *>(data.constData()), data.size(), status, &decoded);
        if (delta != 0) {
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
    QCOMPARE(int(HartFrame::decodeReplyData(
                 command, reinterpret_cast<const uchar *>(data.constData()), data.size(), 0, &decoded)),
        outcome);
    QCOMPARE(decoded.size(), 1);
}

void TestHartWire::receiveBuffer_data()
{
    QTest::addColumn<QList<int>>("chunks");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lastChunkAt");

    QTest::newRow("two small chunks") << QList<int> { 10, 20 } << 30 << 10;
    QTest::newRow("1000 then 100") << QList<int> { 1000, 100 } << 1024 << 924;
    QTest::newRow("1000 then 24") << QList<int> { 1000, 24 } << 1024 << 1000;
    QTest::newRow("one chunk of 1500") << QList<int> { 1500 } << 1024 << -476;
    QTest::newRow("full, then 1") << QList<int> { 1024, 1 } << 1024 << 1023;
}

void TestHartWire::receiveBuffer()
{
    QFETCH(QList<int>, chunks);
    QFETCH(int, length);
    QFETCH(int, lastChunkAt);

    // Guard bytes around the buffer catch any write outside it.
    QByteArray memory(1024 + 64, char(0xEE));
    uchar *buffer = reinterpret_cast<uchar *>(memory.data()) + 32;
    int rxLen = 0;
    QByteArray last;
    for (int i = 0; i < chunks.size(); ++i) {
        last = QByteArray(chunks.at(i), char(0xA0 + i));
        for (int j = 0; j < last.size(); ++j)
            last[j] = char((j * 7 + i) & 0xFF);
        rxLen = HartFrame::appendReceived(buffer, rxLen, last.constData(), last.size());
    }
    QCOMPARE(rxLen, length);
    if (lastChunkAt >= 0)
        QCOMPARE(bytes(buffer + lastChunkAt, last.size()), last);
    else
        QCOMPARE(bytes(buffer, 1024), last.right(1024));
    QCOMPARE(memory.left(32), QByteArray(32, char(0xEE)));
    QCOMPARE(memory.right(32), QByteArray(32, char(0xEE)));
}

void TestHartWire::conversion_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("value");

    QTest::newRow("F 100") << int(UnitFahrenheit) << 100.0 << 212.0;
    QTest::newRow("F -40") << int(UnitFahrenheit) << -40.0 << -40.0;
    QTest::newRow("R 25") << int(UnitRankine) << 25.0 << 536.67;
    QTest::newRow("R 0") << int(UnitRankine) << 0.0 << 491.67;
    QTest::newRow("K -273.15") << int(UnitKelvin) << -273.15 << 0.0;
    QTest::newRow("K 100") << int(UnitKelvin) << 100.0 << 373.15;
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
    QVERIFY(std::fabs(link.celsiusToUnit(unit, celsius) - value) < 1e-9);
    QVERIFY(std::fabs(link.unitToCelsius(unit, value) - celsius) < 1e-9);
}

QTEST_MAIN(TestHartWire)

#include "tst_hartwire.moc"
