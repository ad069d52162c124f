/*
 * Checks the free functions declared in hartformats.h: packing and unpacking of tag, descriptor
 * and message texts, the three date bytes, text-to-float conversion, conversion of temperature
 * differences between units, 24-bit numbers, and the data items, command numbers and status texts
 * of each download step. Most checks are data-driven: a _data slot adds named rows, and its
 * partner fetches each row in turn and compares. Expected item lists are written as text and
 * compared with describe's output, so byte items and float items can sit in one string. Helpers in
 * the anonymous namespace build inputs from hex text and from one sample InitRecord.
 */
#include "hartformats.h"

#include <QtTest>

#include <cmath>
#include <cstring>

// Registers InitRecord with the meta-type system so it can be a QTest column type
// (addColumn<InitRecord>) and be read back with QFETCH in the download step tests.
Q_DECLARE_METATYPE(InitRecord)

namespace {

// Turns compact hex text such as "01E240" into raw bytes, for replies and packed input given in
// the data rows.
QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the input may also contain
    // spaces.
    return QByteArray::fromHex(QByteArray(text));
}

// Renders bytes as upper-case hex pairs joined by single spaces, the same form the expected
// strings in the data rows use.
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Items as text: a byte as two hex digits, a float as "f" and its value.
QString describe(const QVector<HartDataItem> &items)
{
    // Each item adds one token, joined by spaces. A whole item list then becomes one string, and
    // QCOMPARE shows every item on a mismatch.
    QStringList parts;
    for (const HartDataItem &item : items) {
        if (item.type == ItemByte) {
            // Bytes are padded to two upper-case hex digits, so 10 reads "0A" and matches
            // hexText's form.
            parts << QStringLiteral("%1").arg(item.value, 2, 16, QLatin1Char('0')).toUpper();
        } else if (item.type == ItemFloat) {
            float f = 0;
            // The float's bits are held in item.value, so they are copied out bit for bit.
            // Converting the integer's value to float would not give them back.
            std::memcpy(&f, &item.value, sizeof f);
            // Nine significant digits are enough to tell any two floats apart, while simple values
            // print short, e.g. 300.25 as "f300.25" and 12 as "f12".
            parts << QStringLiteral("f") + QString::number(double(f), 'g', 9);
        } else {
            // Any other item type prints "?", so an unexpected item type makes the comparison fail
            // with a visible mark.
            parts << QStringLiteral("?");
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Makes one byte item per input byte, so a reply can be written as hex text in a data row.
QVector<HartDataItem> itemsOf(const QByteArray &bytes)
{
    return byteItems(bytes);
}

// Every field gets a distinct value, so each download step's expected items show which field lands
// where. The floats are sums of powers of two (e.g. -20.5, 0.375), which a float holds exactly, so
// describe prints them unchanged.
InitRecord sampleRecord()
{
    InitRecord r;
    r.sensorType = 1;
    r.zero = -20.5f;
    r.full = 300.25f;
    r.offset = 0.5f;
    r.unit = 1;
    r.wiring = 2;
    r.damping = 2.0f;
    r.alarm = 3.75f;
    r.currDir = 1;
    r.year = 2017;
    r.month = 4;
    r.day = 7;
    r.tag = QStringLiteral("tag");
    r.descriptor = QStringLiteral("desc");
    r.message = QStringLiteral("hello");
    r.finalId = 123456;
    r.r0Ohm = 0.375f;
    r.r200Ohm = 200.5f;
    r.r400Ohm = 400.25f;
    r.rZero = 1.5f;
    r.vMinus10mV = -10.25f;
    r.v75mV = 75.5f;
    r.cjcZero = 0.125f;
    return r;
}

// The packed form of an all-blank field: blanks8 is 8 characters in 6 bytes and blanks16 is 16
// characters in 12 bytes. The "empty tag", "empty descriptor" and "eight blanks" rows confirm
// these values.
const char *const blanks8 = "82 08 20 82 08 20";
const char *const blanks16 = "82 08 20 82 08 20 82 08 20 82 08 20";

} // namespace

// Qt Test runs each private slot as a test function. A slot named X_data first fills a row table,
// then X runs once per row.
class TestHartFormats : public QObject
{
    Q_OBJECT

private slots:
    void packAscii_data();
    void packAscii();
    void unpackAscii_data();
    void unpackAscii();
    void asciiRoundTrip_data();
    void asciiRoundTrip();
    void dateBytes_data();
    void dateBytes();
    void dateFromBytes_data();
    void dateFromBytes();
    void toWireFloat_data();
    void toWireFloat();
    void temperatureDifferenceToUnit_data();
    void temperatureDifferenceToUnit();
    void finalAssemblyFromText_data();
    void finalAssemblyFromText();
    void finalAssemblyFromRecord_data();
    void finalAssemblyFromRecord();
    void uint24FromItems_data();
    void uint24FromItems();
    void deviceNumberItems_data();
    void deviceNumberItems();
    void decodeInfoReplies();
    void itemBytesStaysInside();
    void downloadStepItems_data();
    void downloadStepItems();
    void downloadStepCommand_data();
    void downloadStepCommand();
    void downloadStepStatusText();
    void downloadSensorStepAccepted_data();
    void downloadSensorStepAccepted();
    void downloadReconnectAddress_data();
    void downloadReconnectAddress();
};

void TestHartFormats::packAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("packed");

    // The three field sizes pack three bytes per four characters: TagChars gives 6 bytes,
    // DescriptorChars 12 and MessageChars 24. packAscii always pads with blanks to that length, as
    // the empty and short rows show.
    QTest::newRow("abc") << QStringLiteral("abc") << TagChars << "04 20 E0 82 08 20";
    QTest::newRow("AB") << QStringLiteral("AB") << TagChars << "04 28 20 82 08 20";
    QTest::newRow("empty tag") << QString() << TagChars << blanks8;
    QTest::newRow("empty descriptor") << QString() << DescriptorChars << blanks16;
    // Per the row names, a non-ASCII character adds only part of its UTF-8 bytes to the field, and
    // the rest of the field fills with blanks.
    QTest::newRow("e acute: first UTF-8 byte, then blanks")
        << QString::fromUtf8("é") << TagChars << "0E 08 20 82 08 20";
    QTest::newRow("five e acute: five of the ten bytes")
        << QString::fromUtf8("ééééé") << TagChars << "0E 90 E9 0E 08 20";
    QTest::newRow("two CJK characters: two of six bytes")
        << QString::fromUtf8("中文") << TagChars << "93 88 20 82 08 20";
    // Text longer than the field is cut to the field's character count. It does not spill into
    // more bytes.
    QTest::newRow("over-long tag cut to 8")
        << QStringLiteral("ABCDEFGHIJKL") << TagChars << "04 20 C4 14 61 C8";
    QTest::newRow("over-long message cut to 32") << QString(40, QLatin1Char('x')) << MessageChars
                                                 << "61 86 18 61 86 18 61 86 18 61 86 18 "
                                                    "61 86 18 61 86 18 61 86 18 61 86 18";
    // Per the row name, the codes 0x60 and 0x7B to 0x7F are mapped to lower codes before packing,
    // since each packed code has only a limited range.
    QTest::newRow("0x60 and 0x7B-0x7F lowered")
        << QStringLiteral("`{|}~\x7f") << TagChars << "01 B7 1D 79 F8 20";
    QTest::newRow("descriptor") << QStringLiteral("desc") << DescriptorChars
                                << "10 54 C3 82 08 20 82 08 20 82 08 20";
}

void TestHartFormats::packAscii()
{
    QFETCH(QString, text);
    QFETCH(int, chars);
    QFETCH(QString, packed);

    const QByteArray bytes = ::packAscii(text, chars);
    // The size is checked apart from the content, so a padding or truncation error shows up as a
    // size mismatch first.
    QCOMPARE(bytes.size(), packedAsciiSize(chars));
    QCOMPARE(hexText(bytes), packed);
}

void TestHartFormats::unpackAscii_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<QString>("text");

    QTest::newRow("ABC") << hex("0420E0820820") << QStringLiteral("ABC");
    QTest::newRow("eight blanks") << hex("820820820820") << QString();
    // Per the row name, codes 0 to 31 read as '@' to '_' and codes 32 to 63 read as ' ' to '?'.
    QTest::newRow("codes 0 31 32 63") << hex("01F83F") << QStringLiteral("@_ ?");
    // Only trailing blanks are stripped on unpacking. Leading and inner blanks stay part of the
    // text.
    QTest::newRow("leading blanks stay") << hex("820060820820") << QStringLiteral("  A");
    QTest::newRow("inner blanks stay, trailing go") << hex("060802820820") << QStringLiteral("A  B");
    QTest::newRow("e acute reads as C") << hex("0E0820820820") << QStringLiteral("C");
    // Empty input gives an empty string. A trailing group of fewer than three bytes is dropped, so
    // five bytes decode only the first group's four characters.
    QTest::newRow("no bytes") << QByteArray() << QString();
    QTest::newRow("incomplete group ignored") << hex("0420E00420") << QStringLiteral("ABC");
}

void TestHartFormats::unpackAscii()
{
    QFETCH(QByteArray, packed);
    QFETCH(QString, text);

    QCOMPARE(::unpackAscii(packed), text);
}

void TestHartFormats::asciiRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("readBack");

    // Packing keeps only one case, so lower-case input comes back upper case. Trailing blanks are
    // lost, and text beyond the field length is cut.
    QTest::newRow("tag lower case") << QStringLiteral("tt-01") << TagChars << QStringLiteral("TT-01");
    QTest::newRow("descriptor blanks")
        << QStringLiteral("  a  b  ") << DescriptorChars << QStringLiteral("  A  B");
    QTest::newRow("message full length") << QStringLiteral("0123456789:;<=>?@ABCDEFGHIJKLMNO") << MessageChars
                                         << QStringLiteral("0123456789:;<=>?@ABCDEFGHIJKLMNO");
    QTest::newRow("20 characters into a tag")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << TagChars << QStringLiteral("ABCDEFGH");
}

void TestHartFormats::asciiRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, chars);
    QFETCH(QString, readBack);

    QCOMPARE(::unpackAscii(::packAscii(text, chars)), readBack);
}

void TestHartFormats::dateBytes_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("bytes");

    // The year byte is the year minus 1900, kept to its low 8 bits: 2017 gives 117 (0x75), and
    // 2156 gives 256, which wraps to 0. The all-zero record gives 0 - 1900 = -1900, and -1900 +
    // 2048 = 148 (0x94).
    QTest::newRow("2017-05-06") << 6 << 5 << 2017 << "06 05 75";
    QTest::newRow("2017-04-07") << 7 << 4 << 2017 << "07 04 75";
    QTest::newRow("all-zero record") << 0 << 0 << 0 << "00 00 94";
    QTest::newRow("1900-01-01") << 1 << 1 << 1900 << "01 01 00";
    QTest::newRow("2155-12-31") << 31 << 12 << 2155 << "1F 0C FF";
    QTest::newRow("2156 wraps to 0") << 1 << 1 << 2156 << "01 01 00";
}

void TestHartFormats::dateBytes()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, bytes);

    QCOMPARE(hexText(::dateBytes(day, month, year)), bytes);
    const QDate date(year, month, day);
    // QDate(0, 0, 0) is invalid, so the all-zero row checks only the day/month/year overload.
    // Every other row also checks that the QDate overload agrees.
    if (date.isValid())
        QCOMPARE(hexText(::dateBytes(date)), bytes);
}

void TestHartFormats::dateFromBytes_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("yearByte");
    QTest::addColumn<QDate>("date");

    // The year is 1900 plus the byte. A month outside 1 to 12 becomes January. A day that does not
    // exist in that month, including day 0, becomes the 1st. A day of 31 with month 13 stays 31,
    // because January has 31 days.
    QTest::newRow("plain") << 6 << 5 << 117 << QDate(2017, 5, 6);
    QTest::newRow("month 0 -> January") << 15 << 0 << 117 << QDate(2017, 1, 15);
    QTest::newRow("month 13 -> January") << 15 << 13 << 117 << QDate(2017, 1, 15);
    QTest::newRow("month 13, day 31 fits January") << 31 << 13 << 117 << QDate(2017, 1, 31);
    QTest::newRow("31 April -> 1 April") << 31 << 4 << 117 << QDate(2017, 4, 1);
    QTest::newRow("29 Feb 2000 stays") << 29 << 2 << 100 << QDate(2000, 2, 29);
    // 1900 is not a leap year, but 2000 and 2004 are, so 29 February stays only in those.
    QTest::newRow("29 Feb 1900 -> 1 Feb") << 29 << 2 << 0 << QDate(1900, 2, 1);
    QTest::newRow("29 Feb 2004 stays") << 29 << 2 << 104 << QDate(2004, 2, 29);
    QTest::newRow("29 Feb 2001 -> 1 Feb") << 29 << 2 << 101 << QDate(2001, 2, 1);
    QTest::newRow("30 Feb 2000 -> 1 Feb") << 30 << 2 << 100 << QDate(2000, 2, 1);
    QTest::newRow("day 0 -> 1") << 0 << 6 << 117 << QDate(2017, 6, 1);
    QTest::newRow("year byte 255") << 1 << 1 << 255 << QDate(2155, 1, 1);
    QTest::newRow("all bytes 255") << 255 << 255 << 255 << QDate(2155, 1, 1);
    QTest::newRow("31 December") << 31 << 12 << 117 << QDate(2017, 12, 31);
}

void TestHartFormats::dateFromBytes()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, yearByte);
    QFETCH(QDate, date);

    QCOMPARE(::dateFromBytes(uchar(day), uchar(month), uchar(yearByte)), date);
}

void TestHartFormats::toWireFloat_data()
{
    QTest::addColumn<QString>("text");
    // Expected bytes are the float's 32 bits written most significant byte first, e.g. 3.8 gives
    // 40 73 33 33.
    QTest::addColumn<QString>("wire"); // the float's bytes; empty: refused as not a number

    QTest::newRow("3.8") << QStringLiteral("3.8") << "40 73 33 33";
    QTest::newRow("blanks around") << QStringLiteral(" 400 ") << "43 C8 00 00";
    QTest::newRow("minus zero") << QStringLiteral("-0") << "80 00 00 00";
    // A value too small for a float rounds to zero and is accepted. Only values that end up
    // infinite or not a number are refused.
    QTest::newRow("below the smallest float") << QStringLiteral("1e-50") << "00 00 00 00";
    QTest::newRow("largest float") << QStringLiteral("3.4028234663852886e38") << "7F 7F FF FF";
    // These two texts fall on either side of the point halfway between the largest float and
    // 2^128. The one at the midpoint rounds to infinity, so it is refused.
    QTest::newRow("rounds down to the largest") << QStringLiteral("3.4028235677973362e38") << "7F 7F FF FF";
    QTest::newRow("rounds up to infinity") << QStringLiteral("3.4028235677973366e38") << "";
    QTest::newRow("1e39") << QStringLiteral("1e39") << "";
    QTest::newRow("-1e39") << QStringLiteral("-1e39") << "";
    QTest::newRow("1e308") << QStringLiteral("1e308") << "";
    QTest::newRow("inf") << QStringLiteral("inf") << "";
    QTest::newRow("-inf") << QStringLiteral("-inf") << "";
    QTest::newRow("nan") << QStringLiteral("nan") << "";
    QTest::newRow("empty") << QString() << "";
    QTest::newRow("decimal comma") << QStringLiteral("7,5") << "";
}

void TestHartFormats::toWireFloat()
{
    QFETCH(QString, text);
    QFETCH(QString, wire);

    // Starts from a value no accepted row produces, so the failure branch can prove that a refused
    // text leaves the output unchanged.
    float value = 1.0f;
    const bool ok = ::toWireFloat(text, &value);
    QCOMPARE(ok, !wire.isEmpty());
    if (!ok) {
        QCOMPARE(value, 1.0f); // nothing written
        return;
    }
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The bits are formatted as a number, not in memory byte order, so the comparison does not
    // depend on the machine's endianness.
    QCOMPARE(QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper(),
        QString(wire).remove(QLatin1Char(' ')));

    // The number's own overload agrees with the text's.
    double number = 0;
    QVERIFY(parseOperatorNumber(text, &number));
    float fromNumber = 0;
    QVERIFY(::toWireFloat(number, &fromNumber));
    // Bits are compared with memcmp, not ==, because == treats -0 and 0 as equal and the "minus
    // zero" row must keep its sign bit.
    QVERIFY(std::memcmp(&fromNumber, &value, sizeof value) == 0);
}

void TestHartFormats::temperatureDifferenceToUnit_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("difference");
    QTest::addColumn<double>("converted");

    // Unit codes, by the row names: 0 Celsius, 1 Fahrenheit, 2 Rankine, 3 Kelvin. A Celsius or
    // Kelvin degree is 1.8 Fahrenheit or Rankine degrees, and no offset applies to a difference.
    QTest::newRow("0 C to F") << 0 << 1 << 0.0 << 0.0;
    QTest::newRow("0 C to K") << 0 << 3 << 0.0 << 0.0;
    QTest::newRow("0 C to R") << 0 << 2 << 0.0 << 0.0;
    QTest::newRow("1 C to F") << 0 << 1 << 1.0 << 1.8;
    QTest::newRow("1 C to R") << 0 << 2 << 1.0 << 1.8;
    QTest::newRow("1 C to K") << 0 << 3 << 1.0 << 1.0;
    QTest::newRow("9 F to C") << 1 << 0 << 9.0 << 5.0;
    QTest::newRow("9 R to K") << 2 << 3 << 9.0 << 5.0;
    QTest::newRow("-2.5 K to F") << 3 << 1 << -2.5 << -4.5;
    QTest::newRow("0.1 F to R") << 1 << 2 << 0.1 << 0.1;
    QTest::newRow("0.1 R to F") << 2 << 1 << 0.1 << 0.1;
    QTest::newRow("0.1 K to C") << 3 << 0 << 0.1 << 0.1;
    QTest::newRow("same unit F") << 1 << 1 << 0.7 << 0.7;
    // Per these rows, codes 4 and 5 are converted with a Celsius-sized degree (1 becomes 1.8
    // Fahrenheit, 9 Fahrenheit becomes 5), and -1 to 6 leaves the value as it is.
    QTest::newRow("0hm to F") << 4 << 1 << 1.0 << 1.8;
    QTest::newRow("F to mV") << 1 << 5 << 9.0 << 5.0;
    QTest::newRow("-1 to 6") << -1 << 6 << 3.0 << 3.0;
}

void TestHartFormats::temperatureDifferenceToUnit()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, difference);
    QFETCH(double, converted);

    const double value = ::temperatureDifferenceToUnit(from, to, difference);
    // A tolerance is used because factors of 1.8 are not exact in binary. For example, 9 / 1.8 may
    // differ from 5 in its last bit.
    QVERIFY2(std::fabs(value - converted) < 1e-12, qPrintable(QString::number(value, 'g', 17)));
    if (converted == difference)
        QCOMPARE(value, difference); // the same size of degree: untouched
}

void TestHartFormats::finalAssemblyFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("items");

    // The text is limited to 24 bits: numbers above 16777215 and negative numbers give FF FF FF,
    // while empty or non-numeric text gives 00 00 00.
    QTest::newRow("123456") << QStringLiteral("123456") << "01 E2 40";
    QTest::newRow("16777215") << QStringLiteral("16777215") << "FF FF FF";
    QTest::newRow("16777216") << QStringLiteral("16777216") << "FF FF FF";
    QTest::newRow("-1") << QStringLiteral("-1") << "FF FF FF";
    QTest::newRow("beyond 32 bits") << QStringLiteral("99999999999") << "FF FF FF";
    QTest::newRow("empty") << QString() << "00 00 00";
    QTest::newRow("not a number") << QStringLiteral("12a") << "00 00 00";
    QTest::newRow("zero") << QStringLiteral("0") << "00 00 00";
}

void TestHartFormats::finalAssemblyFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, items);

    QCOMPARE(describe(finalAssemblyItems(::finalAssemblyFromText(text))), items);
}

void TestHartFormats::finalAssemblyFromRecord_data()
{
    QTest::addColumn<int>("finalId");
    QTest::addColumn<QString>("items");

    // The int is cast to quint32, so -1 becomes 0xFFFFFFFF and is then limited to FF FF FF, as
    // 20000000 is.
    QTest::newRow("-1") << -1 << "FF FF FF";
    QTest::newRow("20000000") << 20000000 << "FF FF FF";
    QTest::newRow("16777215") << 16777215 << "FF FF FF";
    QTest::newRow("16777214") << 16777214 << "FF FF FE";
    QTest::newRow("123456") << 123456 << "01 E2 40";
    QTest::newRow("0") << 0 << "00 00 00";
}

void TestHartFormats::finalAssemblyFromRecord()
{
    QFETCH(int, finalId);
    QFETCH(QString, items);

    QCOMPARE(describe(finalAssemblyItems(quint32(finalId))), items);
    InitRecord record;
    record.finalId = finalId;
    // Download step 5 must send the same three items that finalAssemblyItems builds from the
    // record's finalId.
    QCOMPARE(describe(::downloadStepItems(5, record, 0)), items);
}

void TestHartFormats::uint24FromItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("value");

    QTest::newRow("123456") << hex("01E240") << 0 << true << quint32(123456);
    QTest::newRow("256") << hex("000100") << 0 << true << quint32(256);
    QTest::newRow("max") << hex("FFFFFF") << 0 << true << quint32(16777215);
    // A command 0 reply. The expected value 0x123456 comes from bytes 12 34 56, which puts
    // DeviceNumberFirstItem at the ninth byte.
    QTest::newRow("device number of command 0")
        << hex("FE2605050101010C123456") << DeviceNumberFirstItem << true << quint32(0x123456);
    // On failure the output keeps its starting 7. Too few items after the start index means no
    // decode, not a partial value.
    QTest::newRow("two items only") << hex("01E2") << 0 << false << quint32(7);
    QTest::newRow("command 0 reply cut short")
        << hex("FE260505010101011234") << DeviceNumberFirstItem << false << quint32(7);
}

void TestHartFormats::uint24FromItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, first);
    QFETCH(bool, ok);
    QFETCH(quint32, value);

    quint32 decoded = 7;
    QCOMPARE(decodeUint24(itemsOf(bytes), first, &decoded), ok);
    QCOMPARE(decoded, value);
    // The round trip checks uint24Bytes too: the value turns back into the same three bytes, most
    // significant first.
    if (ok)
        QCOMPARE(hexText(uint24Bytes(value)), hexText(bytes.mid(first, 3)));
}

void TestHartFormats::deviceNumberItems_data()
{
    QTest::addColumn<quint32>("counter");
    QTest::addColumn<QString>("items");

    // Items are the marker FE, the sub-command 09 and the counter's low 24 bits. Higher bits are
    // dropped, not limited, unlike the final assembly number.
    QTest::newRow("0x123456") << quint32(0x123456) << "FE 09 12 34 56";
    QTest::newRow("16777216 sends its low 24 bits") << quint32(16777216) << "FE 09 00 00 00";
    QTest::newRow("0xFFFFFFFF") << quint32(0xFFFFFFFF) << "FE 09 FF FF FF";
}

void TestHartFormats::deviceNumberItems()
{
    QFETCH(quint32, counter);
    QFETCH(QString, items);

    QCOMPARE(describe(::deviceNumberItems(counter)), items);
    // Download step 12 must build exactly these items from the counter, whatever the record holds.
    QCOMPARE(describe(::downloadStepItems(12, InitRecord(), counter)), items);
}

void TestHartFormats::decodeInfoReplies()
{
    // Builds a reply from known inputs, then decodes it. The 31 April date comes back as 1 April,
    // which matches dateFromBytes' rule for days a month lacks.
    const QVector<HartDataItem> step0
        = tagDescriptorDateItems(QStringLiteral("abc"), QStringLiteral("  a  b  "), 31, 4, 2017);
    QCOMPARE(step0.size(), TagDescriptorDateItems);

    QString tag = QStringLiteral("old");
    QString descriptor = QStringLiteral("old");
    QDate date(2000, 1, 1);
    QVERIFY(decodeTagDescriptorDate(step0, &tag, &descriptor, &date));
    QCOMPARE(tag, QStringLiteral("ABC"));
    QCOMPARE(descriptor, QStringLiteral("  A  B"));
    QCOMPARE(date, QDate(2017, 4, 1));

    tag = descriptor = QStringLiteral("kept");
    // A list one item short is refused, and no output is touched. The date still holds the earlier
    // decode's value, not a reset one.
    QVERIFY(!decodeTagDescriptorDate(step0.mid(0, TagDescriptorDateItems - 1), &tag, &descriptor, &date));
    QCOMPARE(tag, QStringLiteral("kept"));
    QCOMPARE(descriptor, QStringLiteral("kept"));
    QCOMPARE(date, QDate(2017, 4, 1));

    const QVector<HartDataItem> step1 = messageItems(QStringLiteral("hello world"));
    QCOMPARE(step1.size(), MessageItems);
    QString message;
    QVERIFY(decodeMessage(step1, &message));
    QCOMPARE(message, QStringLiteral("HELLO WORLD"));
    message = QStringLiteral("kept");
    // The same rule holds for the message: too few items returns false and leaves the string as it
    // was.
    QVERIFY(!decodeMessage(step1.mid(0, MessageItems - 1), &message));
    QCOMPARE(message, QStringLiteral("kept"));
}

void TestHartFormats::itemBytesStaysInside()
{
    const QVector<HartDataItem> items = itemsOf(hex("0102030405"));
    // The count is cut at the end of the list (3 plus 24 gives two bytes). A start at or past the
    // end, or below zero, gives an empty array.
    QCOMPARE(hexText(itemBytes(items, 1, 3)), QStringLiteral("02 03 04"));
    QCOMPARE(hexText(itemBytes(items, 3, 24)), QStringLiteral("04 05"));
    QCOMPARE(itemBytes(items, 5, 3), QByteArray());
    QCOMPARE(itemBytes(items, -1, 3), QByteArray());
}

void TestHartFormats::downloadStepItems_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<InitRecord>("record");
    QTest::addColumn<quint32>("counter");
    QTest::addColumn<QString>("items");

    const InitRecord r = sampleRecord();
    const InitRecord zero;
    InitRecord noWiring = r;
    noWiring.wiring = -1;
    InitRecord longTexts = r;
    longTexts.tag = QStringLiteral("tag-of-twenty-chars!");
    longTexts.descriptor = QString(300, QLatin1Char('d'));
    longTexts.message = QString(1000, QLatin1Char('x'));
    const quint32 counter = 0x123456;

    // Step numbers run from 0 to 13. Steps 1 and 11 send a single float, 12 and then 0, for the
    // fixed current. Steps 13, 14 and -1 send no data.
    QTest::newRow("0 calibration reset") << 0 << r << counter << "FE 07";
    QTest::newRow("1 fixed 12 mA") << 1 << r << counter << "f12";
    // Step 2 sends upper range value, lower range value, then offset, which is not the record's
    // field order. Wiring -1 is sent as its low byte FF.
    QTest::newRow("2 sensor") << 2 << r << counter << "FE 01 01 21 f300.25 f-20.5 f0.5 02 f2";
    QTest::newRow("2 sensor, wiring -1 is 255")
        << 2 << noWiring << counter << "FE 01 01 21 f300.25 f-20.5 f0.5 FF f2";
    QTest::newRow("2 all-zero set") << 2 << zero << counter << "FE 01 00 20 f0 f0 f0 00 f0";
    // Step 3 packs the tag into 6 bytes and the descriptor into 12, then adds the three date
    // bytes: 21 items in all.
    QTest::newRow("3 tag, descriptor, date")
        << 3 << r << counter
        << QStringLiteral("50 11 E0 82 08 20 10 54 C3 82 08 20 82 08 20 82 08 20 07 04 75");
    QTest::newRow("3 long texts cut to 8 and 16")
        << 3 << longTexts << counter
        << QStringLiteral("50 11 ED 3C 6B 54 10 41 04 10 41 04 10 41 04 10 41 04 07 04 75");
    QTest::newRow("3 all-zero set") << 3 << zero << counter
                                    << QStringLiteral("%1 %2 00 00 94").arg(blanks8, blanks16);
    QTest::newRow("4 message") << 4 << r << counter
                               << "20 53 0C 3E 08 20 82 08 20 82 08 20 82 08 20 82 08 20 82 08 20 82 08 20";
    QTest::newRow("4 long message cut to 32")
        << 4 << longTexts << counter
        << "61 86 18 61 86 18 61 86 18 61 86 18 61 86 18 61 86 18 61 86 18 61 86 18";
    QTest::newRow("5 final assembly") << 5 << r << counter << "01 E2 40";
    QTest::newRow("6 voltage calibration") << 6 << r << counter << "FE 04 00 f-10.25 f75.5";
    // Steps 6 and 7 share sub-command FE 04 and differ in the next byte. Step 7 sends rZero first,
    // then the 0, 200 and 400 ohm values.
    QTest::newRow("7 resistance calibration, L first")
        << 7 << r << counter << "FE 04 01 f1.5 f0.375 f200.5 f400.25";
    QTest::newRow("8 cold junction") << 8 << r << counter << "FE 05 f0.125";
    QTest::newRow("9 alarm current") << 9 << r << counter << "FE 08 f3.75";
    QTest::newRow("10 output direction") << 10 << r << counter << "FE 0A 01";
    QTest::newRow("11 leave fixed current") << 11 << r << counter << "f0";
    QTest::newRow("12 device number") << 12 << r << counter << "FE 09 12 34 56";
    QTest::newRow("13 command 0 has no data") << 13 << r << counter << "";
    QTest::newRow("14 none") << 14 << r << counter << "";
    QTest::newRow("-1 none") << -1 << r << counter << "";
}

void TestHartFormats::downloadStepItems()
{
    QFETCH(int, step);
    QFETCH(InitRecord, record);
    QFETCH(quint32, counter);
    QFETCH(QString, items);

    QCOMPARE(describe(::downloadStepItems(step, record, counter)), items);
}

void TestHartFormats::downloadStepCommand_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("command");

    // One command number per step from 0 to DownloadLastStep. Steps 1 and 11, the fixed-current
    // steps, use 40, and step 13 uses 0 to read the device again.
    const int commands[] = { 145, 40, 145, 18, 17, 19, 145, 145, 145, 145, 145, 40, 145, 0 };
    for (int step = 0; step <= DownloadLastStep; ++step)
        QTest::addRow("step %d", step) << step << commands[step];
    QTest::newRow("step 14") << 14 << -1;
    QTest::newRow("step -1") << -1 << -1;
}

void TestHartFormats::downloadStepCommand()
{
    QFETCH(int, step);
    QFETCH(int, command);

    QCOMPARE(::downloadStepCommand(step), command);
}

void TestHartFormats::downloadStepStatusText()
{
    QCOMPARE(QString::fromUtf8(::downloadStepStatusText(0)),
        QString::fromUtf8(" 电流输出校准参数复位中,请等待..."));
    QCOMPARE(
        QString::fromUtf8(::downloadStepStatusText(12)), QString::fromUtf8(" 设备序列号修改中,请等待..."));
    QCOMPARE(QString::fromUtf8(::downloadStepStatusText(13)), QString::fromUtf8(" 重新连接变送器,请等待..."));
    // Every step has a status text, checked for being non-null. The three texts compared in full
    // each begin with a space.
    for (int step = 0; step <= DownloadLastStep; ++step)
        QVERIFY(::downloadStepStatusText(step) != nullptr);
    QVERIFY(::downloadStepStatusText(14) == nullptr);
    QVERIFY(::downloadStepStatusText(-1) == nullptr);
}

void TestHartFormats::downloadSensorStepAccepted_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");

    // A sensor step reply is accepted only when its first three items are FE, 01 and status 01. A
    // shorter reply or any other value is rejected.
    QTest::newRow("status 1") << hex("FE0101") << true;
    QTest::newRow("status 2") << hex("FE0102") << false;
    QTest::newRow("status 0") << hex("FE0100") << false;
    QTest::newRow("other sub-command") << hex("FE0201") << false;
    QTest::newRow("no marker") << hex("FD0101") << false;
    QTest::newRow("two items") << hex("FE01") << false;
    QTest::newRow("no items") << QByteArray() << false;
}

void TestHartFormats::downloadSensorStepAccepted()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);

    QCOMPARE(::downloadSensorStepAccepted(itemsOf(reply)), accepted);
}

void TestHartFormats::downloadReconnectAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address");

    QTest::newRow("5") << QStringLiteral("5") << 5;
    // The address is the number's low byte, so 300 gives 300 - 256 = 44 and -1 gives 255. Text
    // that is not a number gives 0.
    QTest::newRow("300 low byte") << QStringLiteral("300") << 44;
    QTest::newRow("-1 low byte") << QStringLiteral("-1") << 255;
    QTest::newRow("letter") << QStringLiteral("a") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestHartFormats::downloadReconnectAddress()
{
    QFETCH(QString, text);
    QFETCH(int, address);

    QCOMPARE(int(::downloadReconnectAddress(text)), address);
}

QTEST_MAIN(TestHartFormats)
#include "tst_hartformats.moc"
