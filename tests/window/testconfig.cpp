/*
 * Gives one test its own configuration home. isolate() points XDG_CONFIG_HOME and the settings
 * paths at a directory and fills its ports folder with dangling links. registerPort() then points
 * one name at a real device. The store helpers clear and write, read back, or name the settings
 * file the window uses. isolate() has to come first, because both portsDir() and the store's
 * location follow from the paths it sets.
 */
#include "testconfig.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

const char Organization[] = "Morvantic Inc.";
const char Application[] = "HART";
// COM1..COM96 map to ttyS, ttyUSB and ttyACM devices; higher numbers map to nothing.
const int LastMappedPort = 96;

QString portsDir()
{
    // The environment is read on each call, so the result follows whatever isolate() last set.
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QLatin1Char('/') + QLatin1String(Organization)
        + QStringLiteral("/ports");
}

} // namespace

namespace TestConfig {

bool isolate(const QString &dir)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir));
    // The store's paths are fixed at its first use in a process; set them for this test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
    if (!QDir().mkpath(portsDir()))
        return false;
    // Each of COM1 to COM96 becomes a link to a path that does not exist, so opening any of them
    // fails instead of reaching a device.
    const QString nowhere = dir + QStringLiteral("/no-such-device");
    for (int n = 1; n <= LastMappedPort; ++n) {
        // QFile::link returns false when the entry already exists, so isolate() needs a directory
        // whose ports folder is still empty.
        if (!QFile::link(nowhere, portsDir() + QStringLiteral("/COM%1").arg(n)))
            return false;
    }
    return true;
}

bool registerPort(const QString &portName, const QString &device)
{
    const QString entry = portsDir() + QLatin1Char('/') + portName;
    // Removing first lets a registered port replace its masking link; removing an entry that is
    // absent simply fails and is ignored.
    QFile::remove(entry);
    return QFile::link(device, entry);
}

QString storeFileName()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(Organization),
        QLatin1String(Application));
    return store.fileName();
}

QVariantMap earlierRun(const QString &portName, int timeoutIndex, int retryIndex)
{
    return { { QStringLiteral("Initialization"), 12345 }, { QStringLiteral("Model"), 0 },
        { QStringLiteral("SerialPort"), portName }, { QStringLiteral("SerialBaud"), 0 },
        { QStringLiteral("SerialParity"), 1 }, { QStringLiteral("SerialDataBit"), 3 },
        { QStringLiteral("SerialStopBit"), 0 }, { QStringLiteral("SerialTimeOut"), timeoutIndex },
        { QStringLiteral("SerialRetry"), retryIndex }, { QStringLiteral("SerialId"), 0u } };
}

void writeStore(const QVariantMap &values)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(Organization),
        QLatin1String(Application));
    // clear() runs first, so keys from an earlier write or run do not survive and the store holds
    // exactly values.
    store.clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        store.setValue(it.key(), it.value());
}

QVariantMap readStore()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(Organization),
        QLatin1String(Application));
    QVariantMap values;
    // allKeys() gives grouped keys as slash-separated paths, so the map can be passed back to
    // writeStore() as it is.
    for (const QString &key : store.allKeys())
        values.insert(key, store.value(key));
    return values;
}

} // namespace TestConfig
