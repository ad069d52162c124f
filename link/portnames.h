#ifndef PORTNAMES_H
#define PORTNAMES_H

#include <QString>

// Port names as the operator sees them ("COM%1") and the device the serial
// library opens for each on this platform.
namespace PortNames {

// Windows: names longer than four characters (COM10 on) need the "\\.\" device prefix.
QString windowsDeviceName(const QString &portName);

// The number n of "COMn" (n >= 1, no sign, no leading zero), else 0.
int comNumber(const QString &portName);

// Linux default devices: COM1-32 ttyS0-31, COM33-64 ttyUSB0-31, COM65-96 ttyACM0-31; empty otherwise.
QString defaultLinuxDevice(const QString &portName);

// The per-user folder of port mappings, next to the settings store:
// $XDG_CONFIG_HOME/Morvantic Inc./ports (~/.config/... by default).
QString portsFolder();

// Linux: the entry named like the port in portsFolder when it exists (usually a
// symlink to a tty), else the default device; empty when the name maps to nothing.
QString linuxDevice(const QString &portName, const QString &portsFolder);

// The device to open for a port name on the platform this is built for; empty: none.
QString systemDevice(const QString &portName);

} // namespace PortNames

#endif // PORTNAMES_H
