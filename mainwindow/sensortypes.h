#ifndef SENSORTYPES_H
#define SENSORTYPES_H

#include "hart_serial.h"

#include <QVector>

// Sensor types, units and wiring of the sensor group, and the pure checks on them.

const int SensorTypeCount = 11;
const int UnitCount = 6;
const int WiringCount = 3;
// Unit code on the wire = UnitIndex + this.
const int UnitCodeOffset = 32;

enum SensorTypeIndex {
    SensorCu50 = 0,
    SensorPt100 = 1,
    SensorTypeB = 2,
    SensorTypeE = 3,
    SensorTypeJ = 4,
    SensorTypeK = 5,
    SensorTypeN = 6,
    SensorTypeR = 7,
    SensorTypeS = 8,
    SensorTypeT = 9,
    SensorResistance = 10
};

enum WiringIndex { WiringNone = -1, WiringTwo = 0, WiringThree = 1, WiringFour = 2 };

const double DampingMin = 0.0;
const double DampingMax = 5.0;
const double DampingDefault = 1.0;

struct SensorTypeInfo
{
    const char *name; // text of the type combo
    int unit; // UnitIndex set when the type is chosen
    int wiring; // wiring index set when the type is chosen, WiringNone for thermocouples
    const char *zeroText; // zero written when the type is chosen
    const char *fullText; // full written when the type is chosen
    double lowerLimit; // range limits in the base unit: Celsius, Ohm for the resistance input
    double upperLimit;
};

// The type's row, nullptr outside 0..10.
const SensorTypeInfo *sensorTypeInfo(int type);
// Resistance input: only Ohm; every other type (also -1): Celsius, Fahrenheit, Rankine, Kelvin.
bool sensorUnitAllowed(int type, int unit);
// Value already converted to the type's base unit; both limits allowed. False without a row or for NaN.
bool sensorValueInRange(int type, double baseValue);
// Damping outside 0..5 becomes 1.0.
double sensorDamping(double typed);
// Wiring byte of the sensor write: 1 when the combo index is negative or 3 or more.
int sensorWiringByte(int wiringIndex);
// Types 0, 1 and 10 have a wiring choice.
bool sensorHasWiring(int type);

// Sensor read display (command 144, sub-command 1).
int sensorTypeFromReply(uchar typeByte); // 11 or more -> 0
int sensorUnitFromReply(int type, uchar unitCode); // type 10 -> Ohm; codes 32..35 -> 0..3, else 0
int sensorWiringFromReply(int type, uchar wiringByte); // 3 or more -> 1; -1 for thermocouples
// Sensor write reply: 0xFE, 1 and a non-zero status byte.
bool sensorWriteAccepted(const QVector<HartDataItem> &reply);

// Untranslated labels in the MainWindow context (pass them to tr()).
const char *unitLabel(int unit); // unit combo text of a UnitIndex, nullptr outside 0..5
const char *pvUnitLabel(int unitCode); // monitoring process-value unit by unit code, "Err" if unknown
const char *cjcUnitLabel(int unitCode); // monitoring cold-junction unit by unit code, "Err" if unknown
// Decimals of the monitored process value for the type combo's index: 2 for Cu50, Pt100, none.
int pvDecimals(int sensorType);

#endif // SENSORTYPES_H
