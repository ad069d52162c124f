/*
 * Runs the transmitter simulator as a child process in a per-test directory, passing it log, state
 * and control file paths, and waits for its "ready" line, taking the pty and registered entry it
 * prints. Tests then read the log as raw or parsed frames, read its state files, and send fault
 * settings through the control file plus SIGUSR1. launch serves both start, which wipes saved
 * state, and restart, which keeps the state files and reuses the stored home, port and arguments.
 * On a first start, startSignals can be sent either while the parent blocks them or while the
 * simulator reads its state from a pipe. kill repoints the port entry before killing the process.
 */
#include "simprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uchar Preamble = 0xFF;
const uchar ShortMasterDelimiter = 0x02;
const uchar LongMasterDelimiter = 0x82;
// A long-frame address is the five bytes after the delimiter.
const int LongAddressBytes = 5;

// Skips leading preamble bytes, then reads the delimiter, address, command, byte count and data,
// and returns whatever it has filled in so far on short input or an unknown delimiter. Example: FF
// FF 02 80 00 00 gives delimiter 0x02, address byte 0x80, poll address 0, command 0 and empty
// data.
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
    // The address byte is kept for both frame kinds: it is the first byte after the delimiter.
    if (i < raw.size())
        f.addressByte = uchar(raw[i]);
    if (delimiter == LongMasterDelimiter) {
        f.longFrame = true;
        // A cut-short frame gives fewer than five bytes here and pushes i past the end, so the
        // check below returns.
        f.longAddress = raw.mid(i, LongAddressBytes);
        i += LongAddressBytes;
    } else if (delimiter == ShortMasterDelimiter) {
        f.pollAddress = i < raw.size() ? uchar(raw[i]) & 0x0F : -1;
        ++i;
    } else {
        return f;
    }
    // Both the command and the count byte must be present.
    if (i + 1 >= raw.size())
        return f;
    f.command = uchar(raw[i]);
    const int count = uchar(raw[i + 1]);
    // mid clamps to the array, so a truncated frame yields fewer bytes than the count says;
    // anything after the data is not read.
    f.data = raw.mid(i + 2, count);
    return f;
}

} // namespace

// Reads a big-endian IEEE float at offset at, or returns -99999.0f when fewer than four bytes
// remain.
float wireFloat(const QByteArray &data, int at)
{
    if (at + 4 > data.size())
        return -99999.0f;
    // Example: bytes 3F 80 00 00 build the bit pattern 0x3F800000, which is 1.0f.
    const quint32 bits = (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16)
        | (quint32(uchar(data[at + 2])) << 8) | uchar(data[at + 3]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Inverse of wireFloat: 1.0f becomes 3F 80 00 00, high byte first.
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
    return launch(configHome, portName, arguments, timeoutMs, false);
}

bool SimProcess::launch(const QString &configHome, const QString &portName, const QStringList &arguments,
    int timeoutMs, bool keepingState)
{
    // Per-launch state is cleared; controls restarts at 0, so control tags count from #1 again
    // after every launch.
    error.clear();
    output.clear();
    controls = 0;
    dir = configHome + QStringLiteral("/transmitter-sim");
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create ") + dir;
        return false;
    }
    // Kept so restart can launch the same way.
    startedHome = configHome;
    startedPort = portName;
    startedArguments = arguments;
    // The old log goes on every launch, so logText and waitForLog see only this run.
    QFile::remove(dir + QStringLiteral("/sim.log"));
    // Only a first start removes state.json and every state-N.json; restart lets the simulator
    // resume from them.
    if (!keepingState) {
        QFile::remove(dir + QStringLiteral("/state.json"));
        for (const QString &name : QDir(dir).entryList({ QStringLiteral("state-*.json") }, QDir::Files))
            QFile::remove(dir + QLatin1Char('/') + name);
    }
    // The start-up signals and the initial state are for the first start only.
    const bool signalling = !keepingState && !startSignals.isEmpty();
    // Two ways to deliver startSignals, chosen by startSignalWay; neither applies to a restart.
    const bool readingState = signalling && startSignalWay == SignalWhileReadingState;
    const bool blockedByParent = signalling && startSignalWay == SignalBlockedByParent;
    if (readingState) {
        // state.json becomes a named pipe, so signalWhileReadingState can send the signals while
        // the simulator is still blocked reading it.
        if (mkfifo(QFile::encodeName(dir + QStringLiteral("/state.json")).constData(), 0600) != 0) {
            error = QStringLiteral("cannot make the state pipe: ") + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
    } else if (!keepingState && !initialState.isEmpty()) {
        QFile f(dir + QStringLiteral("/state.json"));
        if (!f.open(QIODevice::WriteOnly)) {
            error = f.errorString();
            return false;
        }
        f.write(QJsonDocument(initialState).toJson());
    }
    // Opening for writing makes sure the control file exists before the simulator is given its
    // path.
    QFile control(dir + QStringLiteral("/control"));
    if (control.open(QIODevice::WriteOnly))
        control.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the simulator's configuration at the test's own home, not the user's.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process.setProcessEnvironment(env);
    QStringList args = { QStringLiteral("--log"), dir + QStringLiteral("/sim.log"),
        QStringLiteral("--state-file"), dir + QStringLiteral("/state.json"), QStringLiteral("--control"),
        dir + QStringLiteral("/control"), QStringLiteral("--exit-with-parent") };
    // With an empty port name no --register is passed, so no "registered" line and no entry are
    // expected.
    if (!portName.isEmpty())
        args << QStringLiteral("--register") << portName;
    args << arguments;
    sigset_t blocked;
    sigset_t parentMask;
    sigemptyset(&blocked);
    for (int number : qAsConst(startSignals))
        sigaddset(&blocked, number);
    // A child starts with its parent's signal mask, so the signals sent below stay pending in the
    // simulator until it unblocks them itself.
    if (blockedByParent)
        pthread_sigmask(SIG_BLOCK, &blocked, &parentMask);
    process.start(executable(), args);
    const bool started = process.waitForStarted(timeoutMs);
    if (blockedByParent) {
        if (started) {
            for (int number : qAsConst(startSignals))
                ::kill(pid_t(process.processId()), number);
        }
        // The caller's mask is restored whether or not the start worked.
        pthread_sigmask(SIG_SETMASK, &parentMask, nullptr);
    }
    if (!started) {
        error = process.errorString();
        return false;
    }
    // A failed pipe hand-off kills the child so it is not left waiting on the pipe.
    if (readingState && !signalWhileReadingState(timeoutMs)) {
        if (isRunning()) {
            process.kill();
            process.waitForFinished(1000);
        }
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("ready\n")) {
        // Read once more after the end: a simulator that stops at once still said it was ready.
        const bool ended = process.state() == QProcess::NotRunning;
        output += process.readAllStandardOutput();
        if (output.contains("ready\n"))
            break;
        if (ended || clock.elapsed() > timeoutMs) {
            error = QStringLiteral("simulator did not get ready: ") + QString::fromLocal8Bit(output);
            if (ended)
                error += process.exitStatus() == QProcess::CrashExit
                    ? QStringLiteral(" (ended by a signal)")
                    : QStringLiteral(" (exit code %1)").arg(process.exitCode());
            if (isRunning()) {
                process.kill();
                process.waitForFinished(1000);
            }
            return false;
        }
        // qWait runs the event loop between reads instead of blocking it.
        QTest::qWait(10);
    }
    // "pty P" sets pty; for a "registered" line, entry is the text after the first space found
    // from index 11, so "registered a /x/y" gives "/x/y".
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("pty "))
            pty = QString::fromLocal8Bit(line.mid(4));
        else if (line.startsWith("registered "))
            entry = QString::fromLocal8Bit(line.mid(line.indexOf(' ', 11) + 1));
    }
    return true;
}

bool SimProcess::signalWhileReadingState(int timeoutMs)
{
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/state.json"));
    QElapsedTimer clock;
    clock.start();
    // The writing end opens only once the simulator has opened the reading end; the simulator
    // then waits in its read until that end is closed.
    int fd = -1;
    while ((fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        // Only ENXIO (no reader yet) is retried; any other error, a simulator that has ended, or
        // the timeout gives up.
        if (errno != ENXIO || !isRunning() || clock.elapsed() > timeoutMs) {
            error = QStringLiteral("simulator did not read its state file: ")
                + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        QTest::qWait(1);
    }
    // Written before the signals: a simulator they end leaves no reader to write to.
    const QByteArray state = QJsonDocument(initialState).toJson();
    // The whole state must go in one write; a short write counts as failure.
    const bool written = ::write(fd, state.constData(), size_t(state.size())) == state.size();
    // The signals are sent while the simulator is still inside its read, before closing the
    // writing end lets that read finish.
    for (int number : qAsConst(startSignals))
        ::kill(pid_t(process.processId()), number);
    ::close(fd);
    if (!written)
        error = QStringLiteral("cannot write the state pipe");
    return written;
}

bool SimProcess::restart(int timeoutMs)
{
    // Relaunches only after a clean stop, so a simulator that crashed or left its entry behind is
    // not restarted.
    if (!stop(timeoutMs))
        return false;
    return launch(startedHome, startedPort, startedArguments, timeoutMs, true);
}

// Asks the simulator to end with SIGTERM and judges how it ended in waitForEnd; a simulator that
// is not running counts as stopped.
bool SimProcess::stop(int timeoutMs)
{
    if (!isRunning())
        return true;
    process.terminate();
    return waitForEnd(timeoutMs);
}

// Succeeds only on a normal exit with code 0 after which no port entry is left; on timeout it
// kills the process and fails.
bool SimProcess::waitForEnd(int timeoutMs)
{
    if (isRunning() && !process.waitForFinished(timeoutMs)) {
        error = QStringLiteral("simulator did not stop; killed");
        process.kill();
        process.waitForFinished(timeoutMs);
        return false;
    }
    // isSymLink is true even for a dangling link, so any link still at the entry's path fails the
    // stop.
    if (!entry.isEmpty() && QFileInfo(entry).isSymLink()) {
        error = QStringLiteral("port entry left behind");
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns false when nothing is running, and false as well when the entry cannot be repointed, in
// which case the process is not killed.
bool SimProcess::kill(int timeoutMs)
{
    if (!isRunning())
        return false;
    // The pty's number goes back to the system once the tool lets go of it, and the next
    // program to open a pty gets it: an entry still naming it would come back to life there.
    // So the entry is turned to a path that never exists before the simulator goes.
    if (!entry.isEmpty()) {
        // The entry is replaced by a link to dir/unplugged, which this code never creates; rename
        // swaps the new link over the entry in one step, so the entry never names nothing or the
        // freed pty in between.
        const QString unplugged = entry + QStringLiteral(".unplugged");
        // A link left by an earlier kill would make QFile::link fail.
        QFile::remove(unplugged);
        if (!QFile::link(dir + QStringLiteral("/unplugged"), unplugged)
            || ::rename(QFile::encodeName(unplugged).constData(), QFile::encodeName(entry).constData())
                != 0) {
            error = QStringLiteral("cannot unplug the port entry ") + entry;
            return false;
        }
    }
    process.kill();
    return process.waitForFinished(timeoutMs);
}

QString SimProcess::logText() const
{
    QFile f(dir + QStringLiteral("/sim.log"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // A missing log reads as empty text.
    return QString::fromUtf8(f.readAll());
}

QStringList SimProcess::logLines() const
{
    // SkipEmptyParts drops the empty piece after the final newline.
    return logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// For tag "rx", a line "1.25 rx ff 02" yields the bytes FF 02; the hex words are joined without
// spaces before decoding, and a line holding only time and tag gives an empty array.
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
        // Unlike frames, a line needs at least one hex word, and its time is kept in the frame.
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
    // A missing file, bad JSON or a non-object document gives an empty object.
    return QJsonDocument::fromJson(f.readAll()).object();
}

QJsonObject SimProcess::addedDeviceState(int pollAddress) const
{
    // One file per added device, for example state-3.json for poll address 3; a first start
    // deletes these.
    QFile f(dir + QStringLiteral("/state-%1.json").arg(pollAddress));
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Rereads the whole log every 10 ms until the text shows up or the timeout passes.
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

// Writes the arguments one per line to the control file and sends SIGUSR1. Success needs the log
// to show "control #N", where N counts setFaults calls since this launch, without "control #N
// failed".
bool SimProcess::setFaults(const QStringList &arguments, int timeoutMs)
{
    if (!isRunning())
        return false;
    QFile control(dir + QStringLiteral("/control"));
    if (!control.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Truncate drops the previous request, so each request replaces the last one rather than
    // adding to it.
    control.write(arguments.join(QLatin1Char('\n')).toUtf8() + '\n');
    control.close();
    ++controls;
    ::kill(pid_t(process.processId()), SIGUSR1);
    const QString tag = QStringLiteral("control #%1").arg(controls);
    return waitForLog(tag, timeoutMs) && !logText().contains(tag + QStringLiteral(" failed"));
}
