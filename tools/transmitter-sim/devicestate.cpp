/*
 * Serializes the simulated transmitter's state to a JSON object and reads it back, and builds the
 * five-byte long address from the identity fields. toJson writes every field under its own name.
 * Floats are widened to double, and the two 24-bit numbers are stored as 64-bit integers. fromJson
 * reads the same keys through the overloaded take helpers, which leave a field untouched when its
 * key is absent. A state file that names only some fields therefore loads over the current values
 * and keeps the rest.
 */
#include "devicestate.h"

#include <QJsonArray>

QJsonObject DeviceState::toJson() const
{
    QJsonObject o;
    o["manufacturerId"] = manufacturerId;
    o["deviceType"] = deviceType;
    o["requestPreambles"] = requestPreambles;
    o["universalRevision"] = universalRevision;
    o["deviceRevision"] = deviceRevision;
    o["softwareRevision"] = softwareRevision;
    o["hardwareRevision"] = hardwareRevision;
    o["deviceFlags"] = deviceFlags;
    // The explicit qint64 cast picks one QJsonValue integer constructor for the unsigned value, so
    // the number is stored as an integer. fromJson reads it back through the quint32 overload of
    // take.
    o["deviceId"] = qint64(deviceId);
    o["pollAddress"] = pollAddress;
    o["sensorType"] = sensorType;
    o["unitCode"] = unitCode;
    o["full"] = double(full);
    o["zero"] = double(zero);
    o["offset"] = double(offset);
    o["wiring"] = wiring;
    o["damping"] = double(damping);
    // The five points go out as an array in index order, and fromJson reads them back by position.
    QJsonArray points;
    for (float p : inputCalibration)
        points.append(double(p));
    o["inputCalibration"] = points;
    o["inputCalibrationZero"] = double(inputCalibrationZero);
    o["vMinus10mV"] = double(vMinus10mV);
    o["v75mV"] = double(v75mV);
    o["rZero"] = double(rZero);
    o["r0Ohm"] = double(r0Ohm);
    o["r200Ohm"] = double(r200Ohm);
    o["r400Ohm"] = double(r400Ohm);
    o["cjcZero"] = double(cjcZero);
    o["alarmCurrent"] = double(alarmCurrent);
    o["outputDirection"] = outputDirection;
    o["tag"] = tag;
    o["descriptor"] = descriptor;
    o["message"] = message;
    o["day"] = day;
    o["month"] = month;
    o["year"] = year;
    o["finalAssembly"] = qint64(finalAssembly);
    o["fixedCurrent"] = double(fixedCurrent);
    o["trimZero"] = double(trimZero);
    o["trimGain"] = double(trimGain);
    o["processTemperature"] = processTemperature;
    o["coldJunction"] = coldJunction;
    o["requests"] = requests;
    o["replies"] = replies;
    o["ignored"] = ignored;
    o["faults"] = faults;
    o["resets"] = resets;
    return o;
}

namespace {

void take(const QJsonObject &o, const char *key, int *v)
{
    if (o.contains(key))
        *v = o.value(key).toInt(*v);
}

// JSON numbers are doubles, so the unsigned field is read as a double and then converted.
void take(const QJsonObject &o, const char *key, quint32 *v)
{
    if (o.contains(key))
        *v = quint32(o.value(key).toDouble(*v));
}

void take(const QJsonObject &o, const char *key, float *v)
{
    if (o.contains(key))
        *v = float(o.value(key).toDouble(double(*v)));
}

void take(const QJsonObject &o, const char *key, double *v)
{
    if (o.contains(key))
        *v = o.value(key).toDouble(*v);
}

void take(const QJsonObject &o, const char *key, QString *v)
{
    if (o.contains(key))
        *v = o.value(key).toString(*v);
}

} // namespace

// Fields whose keys are missing from o keep their present values. Called on a default-constructed
// state, it applies only what the file holds.
void DeviceState::fromJson(const QJsonObject &o)
{
    take(o, "manufacturerId", &manufacturerId);
    take(o, "deviceType", &deviceType);
    take(o, "requestPreambles", &requestPreambles);
    take(o, "universalRevision", &universalRevision);
    take(o, "deviceRevision", &deviceRevision);
    take(o, "softwareRevision", &softwareRevision);
    take(o, "hardwareRevision", &hardwareRevision);
    take(o, "deviceFlags", &deviceFlags);
    take(o, "deviceId", &deviceId);
    // Keeps only the 24 bits that longAddress and the three-byte reply field carry. For example,
    // 0x100002A read from a file becomes 42 (0x2A).
    deviceId &= 0xFFFFFF;
    take(o, "pollAddress", &pollAddress);
    take(o, "sensorType", &sensorType);
    take(o, "unitCode", &unitCode);
    take(o, "full", &full);
    take(o, "zero", &zero);
    take(o, "offset", &offset);
    take(o, "wiring", &wiring);
    take(o, "damping", &damping);
    // A missing key or a non-array value gives an empty array, so no point changes. At most five
    // entries are read and any further ones are ignored. An entry that is not a number keeps that
    // point's current value.
    const QJsonArray points = o.value("inputCalibration").toArray();
    for (int i = 0; i < points.size() && i < 5; ++i)
        inputCalibration[i] = float(points.at(i).toDouble(double(inputCalibration[i])));
    take(o, "inputCalibrationZero", &inputCalibrationZero);
    take(o, "vMinus10mV", &vMinus10mV);
    take(o, "v75mV", &v75mV);
    take(o, "rZero", &rZero);
    take(o, "r0Ohm", &r0Ohm);
    take(o, "r200Ohm", &r200Ohm);
    take(o, "r400Ohm", &r400Ohm);
    take(o, "cjcZero", &cjcZero);
    take(o, "alarmCurrent", &alarmCurrent);
    take(o, "outputDirection", &outputDirection);
    take(o, "tag", &tag);
    take(o, "descriptor", &descriptor);
    take(o, "message", &message);
    take(o, "day", &day);
    take(o, "month", &month);
    take(o, "year", &year);
    take(o, "finalAssembly", &finalAssembly);
    // Masked to 24 bits for the same reason as deviceId, since the final assembly number also
    // travels as three bytes.
    finalAssembly &= 0xFFFFFF;
    take(o, "fixedCurrent", &fixedCurrent);
    take(o, "trimZero", &trimZero);
    take(o, "trimGain", &trimGain);
    take(o, "processTemperature", &processTemperature);
    take(o, "coldJunction", &coldJunction);
    take(o, "requests", &requests);
    take(o, "replies", &replies);
    take(o, "ignored", &ignored);
    take(o, "faults", &faults);
    take(o, "resets", &resets);
}

// The bytes are the manufacturer, the device type, then the device id most significant byte first,
// each int cut to its low byte by the char cast. With the defaults 17, 10 and 42 this gives 11 0A
// 00 00 2A.
QByteArray DeviceState::longAddress() const
{
    QByteArray a(5, '\0');
    a[0] = char(manufacturerId);
    a[1] = char(deviceType);
    a[2] = char(deviceId >> 16);
    a[3] = char(deviceId >> 8);
    a[4] = char(deviceId);
    return a;
}
