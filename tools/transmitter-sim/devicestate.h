#ifndef DEVICESTATE_H
#define DEVICESTATE_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Everything the simulated transmitter remembers for the length of a run
// (and across runs when a state file is given).
struct DeviceState
{
    // identity, as command 0 reports it
    int manufacturerId = 17;
    int deviceType = 10;
    int requestPreambles = 5;
    int universalRevision = 5;
    int deviceRevision = 1;
    int softwareRevision = 1;
    int hardwareRevision = 1;
    int deviceFlags = 0;
    quint32 deviceId = 42; // 24 bits
    int pollAddress = 0;

    // sensor settings
    int sensorType = 1; // Pt100
    int unitCode = 32; // degrees Celsius
    float full = 600.0f;
    float zero = 0.0f;
    float offset = 0.0f;
    int wiring = 1;
    float damping = 1.0f;

    // collected input-calibration points (-10 mV, 75 mV, 0, 200, 400 ohm) and lead resistance
    float inputCalibration[5] = { -10.0f, 75.0f, 0.0f, 200.0f, 400.0f };
    float inputCalibrationZero = 0.0f;

    // calibration data sets
    float vMinus10mV = -10.0f;
    float v75mV = 75.0f;
    float rZero = 0.0f;
    float r0Ohm = 0.0f;
    float r200Ohm = 200.0f;
    float r400Ohm = 400.0f;

    float cjcZero = 0.0f;
    float alarmCurrent = 21.0f;
    int outputDirection = 0;

    // HART information, texts as the 6-bit character set holds them
    QString tag = QStringLiteral("TT-101");
    QString descriptor = QStringLiteral("TEMPERATURE");
    QString message = QStringLiteral("SIMULATED TRANSMITTER");
    int day = 7;
    int month = 4;
    int year = 2017;
    quint32 finalAssembly = 123456;

    // loop current
    float fixedCurrent = 0.0f; // 0: not in fixed-current mode
    float trimZero = 0.0f;
    float trimGain = 1.0f;

    // the simulated process
    double processTemperature = 25.0; // degrees Celsius at the sensor, centre of the drift
    double coldJunction = 23.0;

    // counters
    int requests = 0;
    int replies = 0;
    int ignored = 0;
    int faults = 0;
    int resets = 0;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &json);
    QByteArray longAddress() const;
};

#endif // DEVICESTATE_H
