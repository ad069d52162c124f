/*
 * Checks the sensor-type table and the helpers built on it against fixed expectations, one
 * data-driven Qt Test slot pair per helper. Each `_data` slot lists rows of inputs and expected
 * outputs, and its partner fetches one row per run and compares. The rows cover the range limits,
 * unit and wiring rules, the damping and wiring bytes sent to the device, the decoding of reply
 * bytes for display, the write acknowledgement, unit labels and display decimals. Rows outside the
 * table, such as type -1 and type 11, check how each helper falls back.
 */
#include "sensortypes.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Wraps each raw byte as a byte-typed data item, so a hex reply can be given as the item list the
// write check reads; an empty array gives an empty list.
QVector<HartDataItem> itemsOf(const QByteArray &bytes)
{
    QVector<HartDataItem> items;
    for (char b : bytes) {
        HartDataItem item;
        item.type = ItemByte;
        item.value = uchar(b);
        items.append(item);
    }
    return items;
}

} // namespace

class TestSensorTypes : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void noRowOutsideTable();
    void rangeWarningLimits_data();
    void rangeWarningLimits();
    void valueInRange_data();
    void valueInRange();
    void unitAllowed_data();
    void unitAllowed();
    void damping_data();
    void damping();
    void wiringByte_data();
    void wiringByte();
    void replyDisplay_data();
    void replyDisplay();
    void writeAccepted_data();
    void writeAccepted();
    void unitLabels_data();
    void unitLabels();
    void pvDecimals_data();
    void pvDecimals();
};

// One row per table entry, types 0 to 10 in order. Wiring -1 appears on every thermocouple row and
// 1 on the two resistance rows, and only the 0...400R row carries unit 4 instead of 0.
void TestSensorTypes::table_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QString>("zero");
    QTest::addColumn<QString>("full");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");

    QTest::newRow("Cu50") << 0 << "Cu50" << 0 << 1 << "0.0"
                          << "100.0" << -50.0 << 150.0;
    QTest::newRow("Pt100") << 1 << "Pt100" << 0 << 1 << "0.0"
                           << "600.0" << -200.0 << 850.0;
    QTest::newRow("Type B") << 2 << "Type B" << 0 << -1 << "0.0"
                            << "1000.0" << 0.0 << 1820.0;
    QTest::newRow("Type E") << 3 << "Type E" << 0 << -1 << "0.0"
                            << "1000.0" << -270.0 << 1000.0;
    QTest::newRow("Type J") << 4 << "Type J" << 0 << -1 << "0.0"
                            << "1000.0" << -210.0 << 1200.0;
    QTest::newRow("Type K") << 5 << "Type K" << 0 << -1 << "0.0"
                            << "1000.0" << -270.0 << 1372.0;
    QTest::newRow("Type N") << 6 << "Type N" << 0 << -1 << "0.0"
                            << "1000.0" << -270.0 << 1300.0;
    QTest::newRow("Type R") << 7 << "Type R" << 0 << -1 << "0.0"
                            << "1000.0" << -50.0 << 1768.0;
    QTest::newRow("Type S") << 8 << "Type S" << 0 << -1 << "0.0"
                            << "1000.0" << -50.0 << 1768.0;
    QTest::newRow("Type T") << 9 << "Type T" << 0 << -1 << "0.0"
                            << "400.0" << -270.0 << 400.0;
    QTest::newRow("0...400R") << 10 << "0...400R" << 4 << 1 << "0.0"
                              << "400.0" << 0.0 << 400.0;
}

void TestSensorTypes::table()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(int, unit);
    QFETCH(int, wiring);
    QFETCH(QString, zero);
    QFETCH(QString, full);
    QFETCH(double, lower);
    QFETCH(double, upper);

    // A null pointer here fails the row before any field is read, so every type in the data must
    // be inside the table.
    const SensorTypeInfo *info = sensorTypeInfo(type);
    QVERIFY(info);
    QCOMPARE(QString::fromUtf8(info->name), name);
    QCOMPARE(info->unit, unit);
    QCOMPARE(info->wiring, wiring);
    QCOMPARE(QString::fromUtf8(info->zeroText), zero);
    QCOMPARE(QString::fromUtf8(info->fullText), full);
    QCOMPARE(info->lowerLimit, lower);
    QCOMPARE(info->upperLimit, upper);
    // Ties sensorHasWiring to the table: it must be true exactly when the row's wiring differs
    // from WiringNone.
    QCOMPARE(sensorHasWiring(type), wiring != WiringNone);
}

// The table has no entry below 0 or at SensorTypeCount, so lookups there return null and the
// wiring query answers false instead of reading past either end.
void TestSensorTypes::noRowOutsideTable()
{
    QVERIFY(!sensorTypeInfo(-1));
    QVERIFY(!sensorTypeInfo(SensorTypeCount));
    QVERIFY(!sensorHasWiring(-1));
}

void TestSensorTypes::rangeWarningLimits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("warning");

    QTest::newRow("Pt100") << 1 << QString::fromUtf8("满点数据范围有误(-200-850)!");
    QTest::newRow("Type K") << 5 << QString::fromUtf8("满点数据范围有误(-270-1372)!");
    QTest::newRow("0...400R") << 10 << QString::fromUtf8("满点数据范围有误(0-400)!");
}

// The warning text takes its numbers from the table limits, so a changed limit shows up in this
// message.
void TestSensorTypes::rangeWarningLimits()
{
    QFETCH(int, type);
    QFETCH(QString, warning);

    const SensorTypeInfo *info = sensorTypeInfo(type);
    QVERIFY(info);
    // `QString::arg(double)` uses the shortest form, so the Pt100 limits -200.0 and 850.0 print as
    // "-200" and "850" and give "(-200-850)"; a limit with a fraction would print its decimals and
    // break the match.
    QCOMPARE(
        QString::fromUtf8("满点数据范围有误(%1-%2)!").arg(info->lowerLimit).arg(info->upperLimit), warning);
}

void TestSensorTypes::valueInRange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("inRange");

    // Both limits count as in range: 850 and -200 pass for Pt100, while 850.01 and -200.5 just
    // outside them fail.
    QTest::newRow("Pt100 850") << 1 << 850.0 << true;
    QTest::newRow("Pt100 850.01") << 1 << 850.01 << false;
    QTest::newRow("Pt100 -200") << 1 << -200.0 << true;
    QTest::newRow("Pt100 -200.5") << 1 << -200.5 << false;
    // 1600 read as Fahrenheit gives (1600 - 32) / 1.8, about 871.1 in Celsius, which is above the
    // Pt100 limit of 850 and so fails.
    QTest::newRow("Pt100 1600 F in Celsius") << 1 << (1600 - 32) / 1.8 << false;
    QTest::newRow("Type B 0") << 2 << 0.0 << true;
    QTest::newRow("Type B -0.1") << 2 << -0.1 << false;
    QTest::newRow("Type K 1372") << 5 << 1372.0 << true;
    QTest::newRow("0...400R 400") << 10 << 400.0 << true;
    QTest::newRow("0...400R 400.5") << 10 << 400.5 << false;
    QTest::newRow("0...400R -0.1") << 10 << -0.1 << false;
    // Types outside the table, -1 and 11, are never in range, whatever the value.
    QTest::newRow("no type") << -1 << 0.0 << false;
    QTest::newRow("type 11") << 11 << 0.0 << false;
    // NaN fails every comparison, so it must report out of range instead of slipping through both
    // limit checks.
    QTest::newRow("Pt100 NaN") << 1 << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestSensorTypes::valueInRange()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(bool, inRange);

    QCOMPARE(sensorValueInRange(type, value), inRange);
}

void TestSensorTypes::unitAllowed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("allowed");

    // By these rows, temperature sensors allow units 0, 1 and 3 but not 4 or 5, the resistance
    // type allows only 4, and with no type selected unit 2 is allowed while 4 is not.
    QTest::newRow("Pt100 C") << 1 << 0 << true;
    QTest::newRow("Pt100 K") << 1 << 3 << true;
    QTest::newRow("Pt100 Ohm") << 1 << 4 << false;
    QTest::newRow("Pt100 mV") << 1 << 5 << false;
    QTest::newRow("Type T F") << 9 << 1 << true;
    QTest::newRow("0...400R Ohm") << 10 << 4 << true;
    QTest::newRow("0...400R C") << 10 << 0 << false;
    QTest::newRow("0...400R mV") << 10 << 5 << false;
    QTest::newRow("no type R") << -1 << 2 << true;
    QTest::newRow("no type Ohm") << -1 << 4 << false;
}

void TestSensorTypes::unitAllowed()
{
    QFETCH(int, type);
    QFETCH(int, unit);
    QFETCH(bool, allowed);

    QCOMPARE(sensorUnitAllowed(type, unit), allowed);
}

void TestSensorTypes::damping_data()
{
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("sent");

    // Typed values of 0 to 5 are sent unchanged, including fractions such as 2.5; anything above 5
    // or below 0 is replaced by 1.
    QTest::newRow("7") << 7.0 << 1.0;
    QTest::newRow("negative") << -0.5 << 1.0;
    QTest::newRow("5") << 5.0 << 5.0;
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("2.5") << 2.5 << 2.5;
}

void TestSensorTypes::damping()
{
    QFETCH(double, typed);
    QFETCH(double, sent);

    QCOMPARE(sensorDamping(typed), sent);
}

void TestSensorTypes::wiringByte_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("byte");

    // Index -1, no wiring selected as for a thermocouple, sends byte 1, and so does index 3, which
    // has no wiring of its own; indexes 0 and 2 are sent as they are.
    QTest::newRow("thermocouple, no selection") << -1 << 1;
    QTest::newRow("2 wires") << 0 << 0;
    QTest::newRow("4 wires") << 2 << 2;
    QTest::newRow("3") << 3 << 1;
}

void TestSensorTypes::wiringByte()
{
    QFETCH(int, index);
    QFETCH(int, byte);

    QCOMPARE(sensorWiringByte(index), byte);
}

void TestSensorTypes::replyDisplay_data()
{
    QTest::addColumn<int>("typeByte");
    QTest::addColumn<int>("unitCode");
    QTest::addColumn<int>("wiringByte");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("wiring");

    QTest::newRow("Pt100 F 4 wires") << 1 << 33 << 2 << 1 << 1 << 2;
    // Type bytes outside the table, 11 and 255, both fall back to type 0 for display, and so do
    // their unit and wiring.
    QTest::newRow("type 11 shows Cu50") << 11 << 32 << 0 << 0 << 0 << 0;
    QTest::newRow("type 255 shows Cu50") << 255 << 32 << 0 << 0 << 0 << 0;
    // Unit codes 36 and 37 are not temperatures, and 31 lies below the first code, so each shows
    // as unit 0 for a temperature type; code 35 shows as unit 3.
    QTest::newRow("unit code 36 for Pt100") << 1 << 36 << 1 << 1 << 0 << 1;
    QTest::newRow("unit code 37 for Type K") << 5 << 37 << 0 << 5 << 0 << -1;
    QTest::newRow("unit code 31") << 1 << 31 << 1 << 1 << 0 << 1;
    QTest::newRow("Kelvin") << 9 << 35 << 0 << 9 << 3 << -1;
    // Type 10 shows unit 4 whatever the unit code says, and a wiring byte of 3 or 255 for a wired
    // type shows as wiring 1.
    QTest::newRow("0...400R ignores the unit code") << 10 << 32 << 3 << 10 << 4 << 1;
    QTest::newRow("wiring 255 for Cu50") << 0 << 32 << 255 << 0 << 0 << 1;
}

void TestSensorTypes::replyDisplay()
{
    QFETCH(int, typeByte);
    QFETCH(int, unitCode);
    QFETCH(int, wiringByte);
    QFETCH(int, type);
    QFETCH(int, unit);
    QFETCH(int, wiring);

    // The type decoded from the first byte is passed on to the unit and wiring decoders, so a bad
    // type byte also changes how the other two bytes are read.
    const int t = sensorTypeFromReply(uchar(typeByte));
    QCOMPARE(t, type);
    QCOMPARE(sensorUnitFromReply(t, uchar(unitCode)), unit);
    QCOMPARE(sensorWiringFromReply(t, uchar(wiringByte)), wiring);
}

void TestSensorTypes::writeAccepted_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");

    // A write counts as accepted only with exactly three items: FE, sub-command 1, then a nonzero
    // status. A status of 0, sub-command 2 or a missing status item each reject it.
    QTest::newRow("status 1") << QByteArray::fromHex("FE0101") << true;
    QTest::newRow("status 2") << QByteArray::fromHex("FE0102") << true;
    QTest::newRow("status 0") << QByteArray::fromHex("FE0100") << false;
    QTest::newRow("sub-command 2") << QByteArray::fromHex("FE0201") << false;
    QTest::newRow("two items") << QByteArray::fromHex("FE01") << false;
}

void TestSensorTypes::writeAccepted()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);

    QCOMPARE(sensorWriteAccepted(itemsOf(reply)), accepted);
}

void TestSensorTypes::unitLabels_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("pv");
    QTest::addColumn<QString>("cjc");

    // Code 32 is the only one whose labels are the degree sign. Code 36 gives "0hm" with the digit
    // zero, and 36 and 37 give a Celsius cold-junction label. Codes 31, 38, 40 and 0 all give
    // "Err".
    const QString celsius = QString::fromUtf8("℃");
    QTest::newRow("32") << 32 << celsius << celsius;
    QTest::newRow("33") << 33 << "F"
                        << "F";
    QTest::newRow("34") << 34 << "R"
                        << "R";
    QTest::newRow("35") << 35 << "K"
                        << "K";
    QTest::newRow("36 with a digit zero") << 36 << "0hm" << celsius;
    QTest::newRow("37") << 37 << "mV" << celsius;
    QTest::newRow("38") << 38 << "Err"
                        << "Err";
    QTest::newRow("40") << 40 << "Err"
                        << "Err";
    QTest::newRow("31") << 31 << "Err"
                        << "Err";
    QTest::newRow("0") << 0 << "Err"
                       << "Err";
}

void TestSensorTypes::unitLabels()
{
    QFETCH(int, code);
    QFETCH(QString, pv);
    QFETCH(QString, cjc);

    QCOMPARE(QString::fromUtf8(pvUnitLabel(code)), pv);
    QCOMPARE(QString::fromUtf8(cjcUnitLabel(code)), cjc);
    // For codes inside the offset window, the plain label at index code minus UnitCodeOffset must
    // equal the PV label; outside it, that index has no label and returns null.
    if (code >= UnitCodeOffset && code < UnitCodeOffset + UnitCount)
        QCOMPARE(QString::fromUtf8(unitLabel(code - UnitCodeOffset)), pv);
    else
        QVERIFY(!unitLabel(code - UnitCodeOffset));
}

void TestSensorTypes::pvDecimals_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("decimals");

    // With no type selected, and for types 0 and 1, the PV shows two decimals; types 2 and 10 show
    // one.
    QTest::newRow("no selection") << -1 << 2;
    QTest::newRow("Cu50") << 0 << 2;
    QTest::newRow("Pt100") << 1 << 2;
    QTest::newRow("Type B") << 2 << 1;
    QTest::newRow("0...400R") << 10 << 1;
}

void TestSensorTypes::pvDecimals()
{
    QFETCH(int, type);
    QFETCH(int, decimals);

    // The leading `::` reaches the free function, because inside this slot the plain name refers
    // to the member slot of the same name.
    QCOMPARE(::pvDecimals(type), decimals);
}

QTEST_MAIN(TestSensorTypes)
#include "tst_sensortypes.moc"
