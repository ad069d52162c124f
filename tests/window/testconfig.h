#ifndef TESTCONFIG_H
#define TESTCONFIG_H

#include <QString>
#include <QVariantMap>

class QTemporaryDir;

// Isolation of one test: a settings store and a ports folder of its own.
namespace TestConfig {

// Points XDG_CONFIG_HOME and the settings store at dir; every COM name that would reach a
// device of this machine is masked, so that only ports registered by the test exist.
bool isolate(const QString &dir);
// Makes COMn open the given device.
bool registerPort(const QString &portName, const QString &device);
QString storeFileName();
// The store an earlier run leaves: the given port, 1200 baud, odd parity, 8 data bits, 1 stop bit,
// the given reply-timeout and retry indexes, device-number counter 0.
QVariantMap earlierRun(const QString &portName, int timeoutIndex, int retryIndex);
void writeStore(const QVariantMap &values);
QVariantMap readStore();

} // namespace TestConfig

#endif // TESTCONFIG_H
