#ifndef SERIALLINE_H
#define SERIALLINE_H

#include <QSerialPort>

// Line parameters of the serial port from the choice indexes of SerialSettings.
namespace SerialLine {

QSerialPort::BaudRate baudRate(int baudIndex); // 1200, 2400, 4800, 9600; other: 1200
QSerialPort::Parity parity(int parityIndex); // none, odd, even; other: none
QSerialPort::DataBits dataBits(int dataBitsIndex); // 5 to 8; other: 8
QSerialPort::StopBits stopBits(int stopBitsIndex); // one, two; other: one
int timeoutTicks(int timeoutIndex); // 500 to 5000 ms in 10 ms ticks

} // namespace SerialLine

#endif // SERIALLINE_H
