/*
 * Table-driven rules for the sensor group: one row per type gives the defaults and the limits in ℃
 * (Ohm for the resistance input), and small pure functions map combo indexes and reply bytes onto
 * that table. Out-of-range input is mostly replaced by a default rather than rejected. Unit
 * indexes travel on the wire offset by UnitCodeOffset, and the label functions return untranslated
 * text for the caller's tr().
 */
#include "sensortypes.h"

#include <QtGlobal>

namespace {

// Rows follow SensorTypeIndex order; the last row's limits are in Ohm.
const SensorTypeInfo sensorTypes[SensorTypeCount] = {
    { "Cu50", UnitCelsius, WiringThree, "0.0", "100.0", -50, 150 },
    { "Pt100", UnitCelsius, WiringThree, "0.0", "600.0", -200, 850 },
    { "Type B", UnitCelsius, WiringNone, "0.0", "1000.0", 0, 1820 },
    { "Type E", UnitCelsius, WiringNone, "0.0", "1000.0", -270, 1000 },
    { "Type J", UnitCelsius, WiringNone, "0.0", "1000.0", -210, 1200 },
    { "Type K", UnitCelsius, WiringNone, "0.0", "1000.0", -270, 1372 },
    { "Type N", UnitCelsius, WiringNone, "0.0", "1000.0", -270, 1300 },
    { "Type R", UnitCelsius, WiringNone, "0.0", "1000.0", -50, 1768 },
    { "Type S", UnitCelsius, WiringNone, "0.0", "1000.0", -50, 1768 },
    { "Type T", UnitCelsius, WiringNone, "0.0", "400.0", -270, 400 },
    { "0...400R", UnitOhm, WiringThree, "0.0", "400.0", 0, 400 },
};

// Indexed by UnitIndex: ℃, F, R, K, 0hm, mV.
const char *const unitLabels[UnitCount] = {
    QT_TRANSLATE_NOOP("MainWindow", "℃"),
    QT_TRANSLATE_NOOP("MainWindow", "F"),
    QT_TRANSLATE_NOOP("MainWindow", "R"),
    QT_TRANSLATE_NOOP("MainWindow", "K"),
    QT_TRANSLATE_NOOP("MainWindow", "0hm"),
    QT_TRANSLATE_NOOP("MainWindow", "mV"),
};

const char *const errLabel = QT_TRANSLATE_NOOP("MainWindow", "Err");

} // namespace

const SensorTypeInfo *sensorTypeInfo(int type)
{
    if (type < 0 || type >= SensorTypeCount)
        return nullptr;
    return &sensorTypes[type];
}

bool sensorUnitAllowed(int type, int unit)
{
    if (type == SensorResistance)
        return unit == UnitOhm;
    return unit >= UnitCelsius && unit <= UnitKelvin;
}

bool sensorValueInRange(int type, double baseValue)
{
    const SensorTypeInfo *info = sensorTypeInfo(type);
    if (!info)
        return false;
    // A NaN fails both comparisons, so it counts as out of range.
    return baseValue >= info->lowerLimit && baseValue <= info->upperLimit;
}

double sensorDamping(double typed)
{
    if (typed < DampingMin || typed > DampingMax)
        return DampingDefault;
    return typed;
}

int sensorWiringByte(int wiringIndex)
{
    if (wiringIndex < 0 || wiringIndex >= WiringCount)
        return WiringThree;
    return wiringIndex;
}

bool sensorHasWiring(int type)
{
    return type == SensorCu50 || type == SensorPt100 || type == SensorResistance;
}

int sensorTypeFromReply(uchar typeByte)
{
    // A byte of 200, for example, shows as Cu50.
    return typeByte < SensorTypeCount ? int(typeByte) : int(SensorCu50);
}

int sensorUnitFromReply(int type, uchar unitCode)
{
    if (type == SensorResistance)
        return UnitOhm;
    // Code 34 gives 2 (R), while 36 (Ohm) on a thermocouple gives ℃.
    if (unitCode >= UnitCodeOffset + UnitCelsius && unitCode <= UnitCodeOffset + UnitKelvin)
        return unitCode - UnitCodeOffset;
    return UnitCelsius;
}

int sensorWiringFromReply(int type, uchar wiringByte)
{
    if (!sensorHasWiring(type))
        return WiringNone;
    return wiringByte >= WiringCount ? int(WiringThree) : int(wiringByte);
}

bool sensorWriteAccepted(const QVector<HartDataItem> &reply)
{
    return reply.size() >= 3 && reply.at(0).toByte() == DeviceDataMarker && reply.at(1).toByte() == SubSensor
        && reply.at(2).toByte() != 0;
}

const char *unitLabel(int unit)
{
    if (unit < 0 || unit >= UnitCount)
        return nullptr;
    return unitLabels[unit];
}

const char *pvUnitLabel(int unitCode)
{
    // Code 36 gives "0hm", and 38 is past the table and gives "Err".
    return unitLabel(unitCode - UnitCodeOffset) ? unitLabel(unitCode - UnitCodeOffset) : errLabel;
}

const char *cjcUnitLabel(int unitCode)
{
    const int unit = unitCode - UnitCodeOffset;
    // The cold-junction value is a temperature, so the Ohm and mV codes show ℃.
    if (unit == UnitOhm || unit == UnitMillivolt)
        return unitLabels[UnitCelsius];
    return unitLabel(unit) ? unitLabel(unit) : errLabel;
}

int pvDecimals(int sensorType)
{
    // Indexes 0 and 1, and also -1 from an empty combo, get 2 decimals.
    return sensorType <= SensorPt100 ? 2 : 1;
}
