#ifndef HARTFORMATS_H
#define HARTFORMATS_H

#include "hart_serial.h"
#include "initrecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

// Wire formats of the window's operations: packed ASCII, date bytes, 24-bit numbers and
// the data items of the initial-value download. No widgets, no timers.

const int TagChars = 8;
const int DescriptorChars = 16;
const int MessageChars = 32;
const int TagBytes = 6;
const int DescriptorBytes = 12;
const int MessageBytes = 24;

const int HartYearBase = 1900;
const quint32 MaxUint24 = 0xFFFFFF;

// Reply item counts of the information reads (commands 13, 12 and 16).
const int TagDescriptorDateItems = 21;
const int MessageItems = 24;
const int FinalAssemblyItems = 3;
// Index of the device number's high byte in the command-0 reply items.
const int DeviceNumberFirstItem = 8;

// Selector byte after SubCalibrationData: which calibration set.
enum CalibrationSet { CalibrationSetVoltage = 0, CalibrationSetResistance = 1 };

const int DownloadLastStep = 13;
const float DownloadFixedCurrentMa = 12.0f;
const float DownloadFixedCurrentOff = 0.0f;

// An operator's number: the text read as a double; false for a text that is not a number and for
// NaN and infinity typed as text.
bool parseOperatorNumber(const QString &text, double *value);
// The single float that goes on the wire for an operator's number; false, with nothing written,
// when that float is not finite (NaN, infinity, or a number beyond the float range).
bool toWireFloat(double number, float *value);
bool toWireFloat(const QString &text, float *value);

// A temperature difference (an offset) from one unit index into another: only the size of the
// degree counts, 1.8 F or R to one degree Celsius or K. Every other index is taken as Celsius.
double temperatureDifferenceToUnit(int fromUnit, int toUnit, double difference);

// Bytes needed for a packed-ASCII field of the given number of characters (3 per 4).
int packedAsciiSize(int chars);
// Packs text into a field of chars characters (8, 16 or 32): blank-filled, upper-cased,
// at most the first chars bytes of the text's UTF-8 form; always packedAsciiSize(chars) bytes.
QByteArray packAscii(const QString &text, int chars);
// Unpacks every whole group of three bytes into four characters; trailing blanks are removed.
QString unpackAscii(const QByteArray &packed);

// Day, month and the low 8 bits of (year - 1900).
QByteArray dateBytes(int day, int month, int year);
QByteArray dateBytes(const QDate &date);
// Date of the three bytes read back, repaired: month outside 1-12 -> 1, day 0 or beyond
// the month -> 1; year 1900 + yearByte.
QDate dateFromBytes(uchar day, uchar month, uchar yearByte);
int daysInMonth(int month, int year);

// Low 24 bits, high byte first.
QByteArray uint24Bytes(quint32 value);
quint32 uint24FromBytes(uchar high, uchar middle, uchar low);
// Anything above 0xFFFFFF (so every negative int cast to quint32) becomes 0xFFFFFF.
quint32 clampFinalAssembly(quint32 value);
// Decimal text of the final assembly number edit: not a number -> 0, out of 0..0xFFFFFF -> 0xFFFFFF.
quint32 finalAssemblyFromText(const QString &text);

// One ItemByte per byte.
QVector<HartDataItem> byteItems(const QByteArray &bytes);
// Low bytes of items first .. first + count - 1, only of those that exist.
QByteArray itemBytes(const QVector<HartDataItem> &items, int first, int count);

// Write data of commands 18, 17 and 19.
QVector<HartDataItem> tagDescriptorDateItems(
    const QString &tag, const QString &descriptor, int day, int month, int year);
QVector<HartDataItem> messageItems(const QString &message);
QVector<HartDataItem> finalAssemblyItems(quint32 value);
// Command 145 data of the device-number write: 0xFE, 9, low 24 bits of counter high first.
QVector<HartDataItem> deviceNumberItems(quint32 counter);

// Replies of commands 13, 12 and 16 (and the command-0 device number); false, with nothing
// written, when the reply holds too few items.
bool decodeTagDescriptorDate(
    const QVector<HartDataItem> &items, QString *tag, QString *descriptor, QDate *date);
bool decodeMessage(const QVector<HartDataItem> &items, QString *message);
bool decodeUint24(const QVector<HartDataItem> &items, int first, quint32 *value);

// Initial-value download, steps 0 to 13.
int downloadStepCommand(int step); // -1 outside 0..13
QVector<HartDataItem> downloadStepItems(int step, const InitRecord &record, quint32 serialIdCounter);
// Untranslated status text in the MainWindow context (pass it to tr()); nullptr outside 0..13.
const char *downloadStepStatusText(int step);
// Step 2's reply test: 0xFE, 1 and a status byte of exactly 1.
bool downloadSensorStepAccepted(const QVector<HartDataItem> &reply);
// Step 13's polling address: the decimal text's low 8 bits, no range check; not a number -> 0.
uchar downloadReconnectAddress(const QString &text);

#endif // HARTFORMATS_H
