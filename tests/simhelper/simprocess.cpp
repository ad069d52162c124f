#include "simprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTest>

#include <cstring>

#include <signal.h>

namespace {

const uchar Preamble = 0xFF;
const uchar ShortMasterDelimiter = 0x02;
const uchar LongMasterDelimiter = 0x82;
const int LongAddressBytes = 5;

WireFrame parseFrame(double seconds, const QByteArray &raw)
{
    WireFrame f;
    f.seconds = seconds;
    int i = 0;
    while (i < raw.size() && uchar(raw[i]) == Preamble)
        ++i;
    if (i >= raw.size())
        return f;
    const uchar delimiter = uchar(raw[i++]);
    f.delimiter = delimiter;
    if (i < raw.size())
        f.addressByte = uchar(raw[i]);
    if (delimiter == LongMasterDelimiter) {
        f.longFrame = true;
        f.longAddress = raw.mid(i, LongAddressBytes);
        i += LongAddressBytes;
    } else if (delimiter == ShortMasterDelimiter) {
        f.pollAddress = i < raw.size() ? uchar(raw[i]) & 0x0F : -1;
        ++i;
    } else {
        return f;
    }
    if (i + 1 >= raw.size())
        return f;
    f.command = uchar(raw[i]);
    const int count = uchar(raw[i + 1]);
    f.data = raw.mid(i + 2, count);
    return f;
}

} // namespace

float wireFloat(const QByteArray &data, int at)
{
    if (at + 4 > data.size())
        return -99999.0f;
    const quint32 bits = (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16)
        | (quint32(uchar(data[at + 2])) << 8) | uchar(data[at + 3]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QByteArray wireBytes(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out;
    out.append(char(bits >> 24));
    out.append(char(bits >> 16));
    out.append(char(bits >> 8));
    out.append(char(bits));
    return out;
}

SimProcess::SimProcess(QObject *parent)
    : QObject(parent)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimProcess::~SimProcess()
{
    if (isRunning())
        stop();
}

QString SimProcess::executable()
{
    return QStringLiteral(TRANSMITTER_SIM_EXECUTABLE);
}

bool SimProcess::isRunning() const
{
    return process.state() != QProcess::NotRunning;
}

bool SimProcess::start(
    const QString &configHome, const QString &portName, const QStringList &arguments, int timeoutMs)
{
    error.clear();
    output.clear();
    controls = 0;
    dir = configHome + QStringLiteral("/transmitter-sim");
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create ") + dir;
        return false;
    }
    QFile::remove(dir + QStringLiteral("/sim.log"));
    QFile::remove(dir + QStringLiteral("/state.json"));
    if (!initialState.isEmpty()) {
        QFile f(dir + QStringLiteral("/state.json"));
        if (!f.open(QIODevice::WriteOnly)) {
            error = f.errorString();
            return false;
        }
        f.write(QJsonDocument(initialState).toJson());
    }
    QFile control(dir + QStringLiteral("/control"));
    if (control.open(QIODevice::WriteOnly))
        control.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process.setProcessEnvironment(env);
    QStringList args = { QStringLiteral("--log"), dir + QStringLiteral("/sim.log"),
        QStringLiteral("--state-file"), dir + QStringLiteral("/state.json"), QStringLiteral("--control"),
        dir + QStringLiteral("/control"), QStringLiteral("--exit-with-parent") };
    if (!portName.isEmpty())
        args << QStringLiteral("--register") << portName;
    args << arguments;
    process.start(executable(), args);
    if (!process.waitForStarted(timeoutMs)) {
        error = process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("ready\n")) {
        output += process.readAllStandardOutput();
        if (output.contains("ready\n"))
            break;
        if (process.state() == QProcess::NotRunning || clock.elapsed() > timeoutMs) {
            error = QStringLiteral("simulator did not get ready: ") + QString::fromLocal8Bit(output);
            if (isRunning()) {
                process.kill();
                process.waitForFinished(1000);
            }
            return false;
        }
        QTest::qWait(10);
    }
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("pty "))
            pty = QString::fromLocal8Bit(line.mid(4));
        else if (line.startsWith("registered "))
            entry = QString::fromLocal8Bit(line.mid(line.indexOf(' ', 11) + 1));
    }
    return true;
}

bool SimProcess::stop(int timeoutMs)
{
    if (!isRunning())
        return true;
    process.terminate();
    if (!process.waitForFinished(timeoutMs)) {
        error = QStringLiteral("simulator did not stop; killed");
        process.kill();
        process.waitForFinished(timeoutMs);
        return false;
    }
    if (!entry.isEmpty() && QFileInfo(entry).isSymLink()) {
        error = QStringLiteral("port entry left behind");
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool SimProcess::kill(int timeoutMs)
{
    if (!isRunning())
        return false;
    process.kill();
    return process.waitForFinished(timeoutMs);
}

QString SimProcess::logText() const
{
    QFile f(dir + QStringLiteral("/sim.log"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList SimProcess::logLines() const
{
    return logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<QByteArray> SimProcess::frames(const QString &tag) const
{
    QList<QByteArray> out;
    for (const QString &line : logLines()) {
        // "<seconds> <tag> <hex bytes>"
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 2 && words.at(1) == tag)
            out << QByteArray::fromHex(words.mid(2).join(QString()).toLatin1());
    }
    return out;
}

QList<QByteArray> SimProcess::received() const
{
    return frames(QStringLiteral("rx"));
}

QList<QByteArray> SimProcess::sent() const
{
    return frames(QStringLiteral("tx"));
}

QList<WireFrame> SimProcess::requests() const
{
    QList<WireFrame> out;
    for (const QString &line : logLines()) {
        // "<seconds> rx <hex bytes>"
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 3 && words.at(1) == QLatin1String("rx"))
            out << parseFrame(
                words.at(0).toDouble(), QByteArray::fromHex(words.mid(2).join(QString()).toLatin1()));
    }
    return out;
}

QJsonObject SimProcess::state() const
{
    QFile f(dir + QStringLiteral("/state.json"));
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool SimProcess::waitForLog(const QString &text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (logText().contains(text))
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
}

bool SimProcess::setFaults(const QStringList &arguments, int timeoutMs)
{
    if (!isRunning())
        return false;
    QFile control(dir + QStringLiteral("/control"));
    if (!control.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    control.write(arguments.join(QLatin1Char('\n')).toUtf8() + '\n');
    control.close();
    ++controls;
    ::kill(pid_t(process.processId()), SIGUSR1);
    const QString tag = QStringLiteral("control #%1").arg(controls);
    return waitForLog(tag, timeoutMs) && !logText().contains(tag + QStringLiteral(" failed"));
}
