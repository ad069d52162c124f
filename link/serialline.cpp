/*
 * Turns the choice indexes of SerialSettings into QSerialPort line parameters and a reply timeout
 * counted in 10 ms ticks; an index outside each list falls back to a fixed choice instead of
 * failing.
 */
#include "serialline.h"

namespace {

// Seven choices in 10 ms ticks: index 0 is 500 ms, index 6 is 5000 ms.
const int TimeoutTicks[] = { 50, 100, 150, 200, 300, 400, 500 };
const int TimeoutChoices = int(sizeof(TimeoutTicks) / sizeof(TimeoutTicks[0]));

} // namespace

namespace SerialLine {

QSerialPort::BaudRate baudRate(int baudIndex)
{
    switch (baudIndex) {
    case 1:
        return QSerialPort::Baud2400;
    case 2:
        return QSerialPort::Baud4800;
    case 3:
        return QSerialPort::Baud9600;
    default:
        return QSerialPort::Baud1200;
    }
}

QSerialPort::Parity parity(int parityIndex)
{
    switch (parityIndex) {
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    default:
        return QSerialPort::NoParity;
    }
}

// Only index 3 or an unknown index gives 8 bits; index 0 gives 5.
QSerialPort::DataBits dataBits(int dataBitsIndex)
{
    switch (dataBitsIndex) {
    case 0:
        return QSerialPort::Data5;
    case 1:
        return QSerialPort::Data6;
    case 2:
        return QSerialPort::Data7;
    default:
        return QSerialPort::Data8;
    }
}

QSerialPort::StopBits stopBits(int stopBitsIndex)
{
    // Only index 1 selects two stop bits.
    return stopBitsIndex == 1 ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

// Callers pass 0 to 6; anything else is held to the nearest choice.
int timeoutTicks(int timeoutIndex)
{
    // Example: index 9 is held to 6 (500 ticks), index -1 to 0 (50 ticks).
    return TimeoutTicks[qBound(0, timeoutIndex, TimeoutChoices - 1)];
}

} // namespace SerialLine
