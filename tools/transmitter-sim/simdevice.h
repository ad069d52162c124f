#ifndef SIMDEVICE_H
#define SIMDEVICE_H

#include "devicestate.h"
#include "requestparser.h"

#include <QByteArray>

// What the sensor input and the output stage show at one moment.
struct Measurement
{
    double temperature = 0; // at the sensor, degrees Celsius
    double coldJunction = 0; // degrees Celsius, zero correction included
    double resistance = 0; // ohm
    double millivolts = 0;
    double pv = 0; // in the configured unit, offset included
    double percent = 0;
    double loopCurrent = 0; // mA
};

// How the device answers one request.
struct DeviceReply
{
    bool answer = false;
    bool addressed = false; // the request was for this device (a reset is, and has no answer)
    QByteArray frame; // delimiter through checksum, no preambles
    QString note; // why there is no answer, for the log
};

// The simulated field device: filters requests by address and answers them
// from its state; builds its reply frames with its own code.
class SimDevice
{
public:
    DeviceState state;
    // Status byte of the reply to a sensor-settings write that is taken.
    int sensorWriteStatus = 1;

    // answerAsCommand >= 0: answers as if asked that command (and, for 144/145, that sub-command).
    DeviceReply handle(const RequestFrame &request, double nowSeconds, int answerAsCommand = -1,
        int answerAsSubCommand = -1);
    Measurement measure(double nowSeconds) const;

    enum ResponseCode {
        Success = 0,
        InvalidSelection = 2,
        TooFewDataBytes = 5,
        WrongCurrentMode = 9,
        CommandNotImplemented = 64
    };

private:
    bool addressedToMe(const RequestFrame &request, QString *why) const;
    RequestFrame answeredAs(const RequestFrame &request, int command, int subCommand) const;
    QByteArray answer(const RequestFrame &request, double nowSeconds, int *responseCode, bool *statusNine);
    QByteArray readDeviceData(const QByteArray &data, double nowSeconds, int *responseCode);
    QByteArray writeDeviceData(const QByteArray &data, double nowSeconds, int *responseCode);
    QByteArray identity() const;
    double inUnit(double celsius) const;
};

#endif // SIMDEVICE_H
