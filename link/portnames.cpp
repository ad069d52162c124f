/*
 * Maps a port name as the operator sees it to the device the serial library opens. On Windows only
 * long names change; elsewhere a same-named entry in a per-user ports folder wins, else a COMn
 * number falls into one of three Linux device families of 32 ports each. comNumber accepts only
 * the canonical spelling, so each number has exactly one name that maps.
 */
#include "portnames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char OrganizationName[] = "Morvantic Inc.";
const char PortsFolderName[] = "ports";
const int ShortPortNameLength = 4;
const int PortsPerDeviceKind = 32;

struct DeviceKind
{
    int firstCom;
    const char *devicePrefix;
};

const DeviceKind LinuxDeviceKinds[] = {
    { 1, "/dev/ttyS" },
    { 33, "/dev/ttyUSB" },
    { 65, "/dev/ttyACM" },
};

} // namespace

namespace PortNames {

QString windowsDeviceName(const QString &portName)
{
    // Names of four characters or fewer (COM1 to COM9) pass unchanged; "COM10" has five and gets
    // the prefix.
    if (portName.length() > ShortPortNameLength)
        return QCoreApplication::translate("Hart_serial", "\\\\.\\") + portName;
    return portName;
}

int comNumber(const QString &portName)
{
    if (!portName.startsWith(QLatin1String("COM")))
        return 0;
    const QString digits = portName.mid(3);
    // Rejects "COM" alone, "COM0" and "COM07": a leading zero means no number.
    if (digits.isEmpty() || digits.startsWith(QLatin1Char('0')))
        return 0;
    // Only ASCII digits pass, so no sign or space reaches toInt.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    // A digit string too long for int fails toInt and yields 0.
    return ok ? n : 0;
}

QString defaultLinuxDevice(const QString &portName)
{
    const int n = comNumber(portName);
    for (const DeviceKind &kind : LinuxDeviceKinds) {
        // Example: COM40 gives 40, inside 33 to 64, so "/dev/ttyUSB" + (40 - 33) = "/dev/ttyUSB7";
        // COM97 and up match no family and give an empty string.
        if (n >= kind.firstCom && n < kind.firstCom + PortsPerDeviceKind)
            return QLatin1String(kind.devicePrefix) + QString::number(n - kind.firstCom);
    }
    return QString();
}

QString portsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QLatin1String(OrganizationName) + QLatin1Char('/') + QLatin1String(PortsFolderName);
}

QString linuxDevice(const QString &portName, const QString &portsFolder)
{
    // Only a plain name may select an entry of the folder.
    if (!portName.isEmpty() && !portName.contains(QLatin1Char('/')) && portName != QLatin1String(".")
        && portName != QLatin1String("..")) {
        const QString entry = QDir(portsFolder).filePath(portName);
        const QFileInfo info(entry);
        // isSymLink also accepts a dangling link, so a mapping to an absent tty is still returned
        // instead of the default.
        if (info.exists() || info.isSymLink())
            return entry;
    }
    return defaultLinuxDevice(portName);
}

QString systemDevice(const QString &portName)
{
#ifdef Q_OS_WIN
    return windowsDeviceName(portName);
#else
    return linuxDevice(portName, portsFolder());
#endif
}

} // namespace PortNames
