/*
 * Converts between operator values and HART data items: packed-ASCII text, three-byte dates,
 * 24-bit numbers and floats carried as their bit patterns. It also builds the data of each
 * download step. The functions are free and share no state. Encoders build their items through
 * byteItem and floatItem. Decoders check the item count first and write nothing when a reply is
 * too short. downloadStepCommand, downloadStepItems and downloadStepStatusText are all indexed by
 * the same step number, 0 to 13, so a step's command, data and status text stay in line.
 */
#include "hartformats.h"
#include "sensortypes.h"

#include <QtGlobal>
#include <QtNumeric>

#include <cmath>
#include <cstring>

namespace {

// Lower-case codes 0x60..0x7F are moved down by 0x20 before the 6-bit mask, so 'a' (0x61) packs as
// 1. Unpacked codes below 32 get 64 added, so 1 reads back as 'A'.
const uchar Blank = 0x20;
const uchar LowerCaseFirst = 0x60;
const uchar LowerCaseLast = 0x7F;
const uchar CaseDistance = 0x20;
const int FirstPrintableCode = 32;
const int CodeToLetters = 64;
// Doubles of this magnitude and above round to an infinite float: the largest float plus half
// the spacing of floats there.
const double FloatOverflowMagnitude = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
// Degrees Fahrenheit (and Rankine) to one degree Celsius (and Kelvin).
const double DegreeRatio = 1.8;

// Only the low 8 bits are kept: 0x1FF becomes 0xFF.
HartDataItem byteItem(uint b)
{
    HartDataItem item;
    item.type = ItemByte;
    item.value = b & 0xFF;
    return item;
}

// value holds the float's IEEE bit pattern, copied with memcpy: 12.0f gives 0x41400000.
HartDataItem floatItem(float f)
{
    HartDataItem item;
    item.type = ItemFloat;
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    item.value = bits;
    return item;
}

void appendBytes(QVector<HartDataItem> *items, const QByteArray &bytes)
{
    for (char b : bytes)
        items->append(byteItem(uchar(b)));
}

// 2000 is a leap year, while 1900 is not.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

bool parseOperatorNumber(const QString &text, double *value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !qIsFinite(number))
        return false;
    if (value)
        *value = number;
    return true;
}

bool toWireFloat(double number, float *value)
{
    // Tested before the cast: also false for NaN.
    if (!(std::fabs(number) < FloatOverflowMagnitude))
        return false;
    if (value)
        *value = float(number);
    return true;
}

bool toWireFloat(const QString &text, float *value)
{
    double number = 0;
    return parseOperatorNumber(text, &number) && toWireFloat(number, value);
}

// Only the degree size matters: a Celsius difference of 10 becomes 18 in Fahrenheit, 18 Fahrenheit
// becomes 10, and Fahrenheit to Rankine is unchanged.
double temperatureDifferenceToUnit(int fromUnit, int toUnit, double difference)
{
    const auto fahrenheitDegrees = [](int unit) { return unit == UnitFahrenheit || unit == UnitRankine; };
    const bool from = fahrenheitDegrees(fromUnit);
    const bool to = fahrenheitDegrees(toUnit);
    if (from == to)
        return difference;
    return to ? difference * DegreeRatio : difference / DegreeRatio;
}

int packedAsciiSize(int chars)
{
    if (chars <= 0)
        return 0;
    // Three bytes per started group of four characters: 8 gives 6, 16 gives 12, 32 gives 24, and 5
    // gives 6.
    return (chars + 3) / 4 * 3;
}

QByteArray packAscii(const QString &text, int chars)
{
    if (chars <= 0)
        return QByteArray();
    const int groups = (chars + 3) / 4;
    const QByteArray utf8 = text.toUtf8();
    // A character's position takes its place in the UTF-8 bytes, not the character itself.
    const int used = qMin(qMin(text.size(), utf8.size()), chars);

    // Positions past the text keep the blank's 6-bit code, so they unpack as spaces and are
    // trimmed again.
    QByteArray codes(groups * 4, char(Blank & 0x3F));
    for (int i = 0; i < used; ++i) {
        uchar b = uchar(utf8.at(i));
        if (b >= LowerCaseFirst && b <= LowerCaseLast)
            b -= CaseDistance;
        codes[i] = char(b & 0x3F);
    }

    QByteArray packed(groups * 3, '\0');
    // Four 6-bit codes fill 24 bits, first code highest: codes 1, 2, 3, 4 pack to 0x04, 0x20,
    // 0xC4.
    for (int g = 0; g < groups; ++g) {
        const uchar c0 = uchar(codes.at(4 * g));
        const uchar c1 = uchar(codes.at(4 * g + 1));
        const uchar c2 = uchar(codes.at(4 * g + 2));
        const uchar c3 = uchar(codes.at(4 * g + 3));
        packed[3 * g] = char((c0 << 2) | (c1 >> 4));
        packed[3 * g + 1] = char(((c1 & 15) << 4) | (c2 >> 2));
        packed[3 * g + 2] = char(((c2 & 3) << 6) | c3);
    }
    return packed;
}

QString unpackAscii(const QByteArray &packed)
{
    // Bytes past the last whole group are ignored: 7 bytes give 2 groups, or 8 characters.
    const int groups = packed.size() / 3;
    QString text;
    text.reserve(groups * 4);
    for (int g = 0; g < groups; ++g) {
        const uchar b0 = uchar(packed.at(3 * g));
        const uchar b1 = uchar(packed.at(3 * g + 1));
        const uchar b2 = uchar(packed.at(3 * g + 2));
        // Reverses the packing shifts, so 0x04, 0x20, 0xC4 gives codes 1, 2, 3, 4.
        const int codes[4] = { b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6), b2 & 63 };
        for (int c : codes)
            text.append(QChar(c < FirstPrintableCode ? c + CodeToLetters : c));
    }
    // Only trailing whitespace is dropped; leading blanks stay.
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

QByteArray dateBytes(int day, int month, int year)
{
    QByteArray bytes(3, '\0');
    bytes[0] = char(day & 0xFF);
    bytes[1] = char(month & 0xFF);
    // 2024 gives 124, and 1899 wraps to 255.
    bytes[2] = char((uint(year) - uint(HartYearBase)) & 0xFF); // unsigned: any stored year, no overflow
    return bytes;
}

QByteArray dateBytes(const QDate &date)
{
    return dateBytes(date.day(), date.month(), date.year());
}

int daysInMonth(int month, int year)
{
    switch (month) {
    case 2:
        return isLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    // Every other month, including values outside 1..12, counts 31 days.
    default:
        return 31;
    }
}

QDate dateFromBytes(uchar day, uchar month, uchar yearByte)
{
    const int year = HartYearBase + yearByte;
    int m = month;
    if (m < 1 || m > 12)
        m = 1;
    int d = day;
    // Bytes 31, 2, 124 give 2024 with month 2 and day 31, which is over 29, so the date becomes 1
    // February 2024.
    if (d == 0 || d > daysInMonth(m, year))
        d = 1;
    return QDate(year, m, d);
}

QByteArray uint24Bytes(quint32 value)
{
    QByteArray bytes(3, '\0');
    // Bits above 24 are dropped: 0x123456 gives 0x12, 0x34, 0x56.
    bytes[0] = char((value >> 16) & 0xFF);
    bytes[1] = char((value >> 8) & 0xFF);
    bytes[2] = char(value & 0xFF);
    return bytes;
}

quint32 uint24FromBytes(uchar high, uchar middle, uchar low)
{
    return (quint32(high) << 16) | (quint32(middle) << 8) | quint32(low);
}

quint32 clampFinalAssembly(quint32 value)
{
    return value > MaxUint24 ? MaxUint24 : value;
}

quint32 finalAssemblyFromText(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // Text too long for a qlonglong also fails to parse and gives 0, not the maximum.
    if (!ok)
        return 0;
    if (value < 0 || value > qlonglong(MaxUint24))
        return MaxUint24;
    return quint32(value);
}

QVector<HartDataItem> byteItems(const QByteArray &bytes)
{
    QVector<HartDataItem> items;
    appendBytes(&items, bytes);
    return items;
}

QByteArray itemBytes(const QVector<HartDataItem> &items, int first, int count)
{
    QByteArray bytes;
    if (first < 0 || count <= 0)
        return bytes;
    // Stops at the last existing item: first 18 and count 12 on 20 items give 2 bytes.
    const int end = qMin(items.size(), first + count);
    for (int i = first; i < end; ++i)
        bytes.append(char(items.at(i).toByte()));
    return bytes;
}

QVector<HartDataItem> tagDescriptorDateItems(
    const QString &tag, const QString &descriptor, int day, int month, int year)
{
    QVector<HartDataItem> items;
    // 6 tag bytes, 12 descriptor bytes and 3 date bytes make the 21 items that the read reply must
    // hold.
    appendBytes(&items, packAscii(tag, TagChars));
    appendBytes(&items, packAscii(descriptor, DescriptorChars));
    appendBytes(&items, dateBytes(day, month, year));
    return items;
}

QVector<HartDataItem> messageItems(const QString &message)
{
    return byteItems(packAscii(message, MessageChars));
}

QVector<HartDataItem> finalAssemblyItems(quint32 value)
{
    return byteItems(uint24Bytes(clampFinalAssembly(value)));
}

QVector<HartDataItem> deviceNumberItems(quint32 counter)
{
    QVector<HartDataItem> items;
    items.append(byteItem(DeviceDataMarker));
    items.append(byteItem(SubDeviceNumber));
    appendBytes(&items, uint24Bytes(counter));
    return items;
}

bool decodeTagDescriptorDate(
    const QVector<HartDataItem> &items, QString *tag, QString *descriptor, QDate *date)
{
    if (items.size() < TagDescriptorDateItems)
        return false;
    if (tag)
        *tag = unpackAscii(itemBytes(items, 0, TagBytes));
    if (descriptor)
        *descriptor = unpackAscii(itemBytes(items, TagBytes, DescriptorBytes));
    // The date follows the tag (items 0..5) and descriptor (6..17), so it is items 18, 19 and 20.
    const int d = TagBytes + DescriptorBytes;
    if (date)
        *date = dateFromBytes(items.at(d).toByte(), items.at(d + 1).toByte(), items.at(d + 2).toByte());
    return true;
}

bool decodeMessage(const QVector<HartDataItem> &items, QString *message)
{
    if (items.size() < MessageItems)
        return false;
    if (message)
        *message = unpackAscii(itemBytes(items, 0, MessageBytes));
    return true;
}

bool decodeUint24(const QVector<HartDataItem> &items, int first, quint32 *value)
{
    // Needs items first, first + 1 and first + 2.
    if (first < 0 || items.size() < first + 3)
        return false;
    if (value)
        *value = uint24FromBytes(
            items.at(first).toByte(), items.at(first + 1).toByte(), items.at(first + 2).toByte());
    return true;
}

int downloadStepCommand(int step)
{
    // Several steps share a command: the device-data command carries different subcommands, and
    // steps 1 and 11 both set a fixed current.
    switch (step) {
    case 0:
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
        return CmdWriteDeviceData;
    case 1:
    case 11:
        return CmdFixedCurrent;
    case 3:
        return CmdWriteTagDescDate;
    case 4:
        return CmdWriteMessage;
    case 5:
        return CmdWriteFinalAssembly;
    case 13:
        return CmdReadUniqueId;
    default:
        return -1;
    }
}

QVector<HartDataItem> downloadStepItems(int step, const InitRecord &record, quint32 serialIdCounter)
{
    QVector<HartDataItem> items;
    // Prefixes the marker and subcommand that every device-data step starts with.
    const auto sub = [&items](uint subCommand) {
        items.append(byteItem(DeviceDataMarker));
        items.append(byteItem(subCommand));
    };
    switch (step) {
    case 0:
        sub(SubCurrentCalibrationReset);
        break;
    case 1:
        // Step 1 holds the output at 12 mA during the download, and step 11 sends 0 to leave fixed
        // current.
        items.append(floatItem(DownloadFixedCurrentMa));
        break;
    case 2:
        // Stored values go out unchecked: a wiring of -1 is the byte 255.
        sub(SubSensor);
        items.append(byteItem(uint(record.sensorType)));
        items.append(byteItem(uint(record.unit) + UnitCodeOffset));
        items.append(floatItem(record.full));
        items.append(floatItem(record.zero));
        items.append(floatItem(record.offset));
        items.append(byteItem(uint(record.wiring)));
        items.append(floatItem(record.damping));
        break;
    case 3:
        // Steps 3 to 5 reuse the information-write encoders, so the download writes the same
        // format as the information edit.
        items = tagDescriptorDateItems(record.tag, record.descriptor, record.day, record.month, record.year);
        break;
    case 4:
        items = messageItems(record.message);
        break;
    case 5:
        // A negative stored number becomes 0xFFFFFF through the clamp.
        items = finalAssemblyItems(quint32(record.finalId));
        break;
    case 6:
        sub(SubCalibrationData);
        items.append(byteItem(CalibrationSetVoltage));
        items.append(floatItem(record.vMinus10mV));
        items.append(floatItem(record.v75mV));
        break;
    case 7:
        sub(SubCalibrationData);
        items.append(byteItem(CalibrationSetResistance));
        items.append(floatItem(record.rZero));
        items.append(floatItem(record.r0Ohm));
        items.append(floatItem(record.r200Ohm));
        items.append(floatItem(record.r400Ohm));
        break;
    case 8:
        sub(SubCjc);
        items.append(floatItem(record.cjcZero));
        break;
    case 9:
        sub(SubAlarmCurrent);
        items.append(floatItem(record.alarm));
        break;
    case 10:
        sub(SubOutputDirection);
        items.append(byteItem(uint(record.currDir)));
        break;
    case 11:
        items.append(floatItem(DownloadFixedCurrentOff));
        break;
    case 12:
        items = deviceNumberItems(serialIdCounter);
        break;
    default:
        break;
    }
    return items;
}

const char *downloadStepStatusText(int step)
{
    // One text per step in step order, 14 entries for steps 0..13; the range test guards the
    // index.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("MainWindow", " 电流输出校准参数复位中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 常值电流输出发送中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 传感器设置修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " HART信息-标签,描述,日期修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " HART信息-消息修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " HART信息-最终装配号修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 电压校准数据修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 电阻校准数据修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 冷端温度校验中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 报警输出值修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 电流输出方向修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 常值电流退出中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 设备序列号修改中,请等待..."),
        QT_TRANSLATE_NOOP("MainWindow", " 重新连接变送器,请等待..."),
    };
    if (step < 0 || step > DownloadLastStep)
        return nullptr;
    return texts[step];
}

bool downloadSensorStepAccepted(const QVector<HartDataItem> &reply)
{
    // Requires at least three items: the marker, SubSensor and a status byte of 1.
    return reply.size() >= 3 && reply.at(0).toByte() == DeviceDataMarker && reply.at(1).toByte() == SubSensor
        && reply.at(2).toByte() == 1;
}

uchar downloadReconnectAddress(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // No range check: "300" gives 44, and "abc" gives 0.
    return ok ? uchar(value & 0xFF) : 0;
}
