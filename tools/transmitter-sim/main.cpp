// Simulated HART temperature transmitter: plays the field device on a pseudo-terminal.

#include "simdevice.h"
#include "simline.h"
#include "simoptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

int signalPipe[2] = { -1, -1 };
const int HandledSignals[] = { SIGTERM, SIGINT, SIGHUP, SIGUSR1 };

// Held pending from the first line of main until the handlers are in place, so that a signal
// sent while the simulator starts up is acted on once it is ready instead of ending it.
void holdSignals(int how)
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : HandledSignals)
        sigaddset(&set, s);
    sigprocmask(how, &set, nullptr);
}

void onSignal(int number)
{
    const char c = number == SIGUSR1 ? 'u' : 't';
    const int saved = errno;
    (void)!::write(signalPipe[1], &c, 1);
    errno = saved;
}

bool installSignals()
{
    if (pipe(signalPipe) != 0)
        return false;
    for (int fd : signalPipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : HandledSignals)
        sigaction(s, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Also lets through signals a parent left blocked: they would otherwise never arrive.
    holdSignals(SIG_UNBLOCK);
    return true;
}

// Same folder the link looks in for COM names.
QString portsFolder()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Morvantic Inc./ports");
}

bool registerPort(const QString &entry, const QString &target, QString *error)
{
    if (!QDir().mkpath(QFileInfo(entry).absolutePath())) {
        *error = QStringLiteral("cannot create %1").arg(QFileInfo(entry).absolutePath());
        return false;
    }
    const QByteArray path = QFile::encodeName(entry);
    struct stat st;
    if (lstat(path.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = QStringLiteral("%1 exists and is not a link").arg(entry);
            return false;
        }
        unlink(path.constData()); // left over from a simulator that was killed
    }
    if (symlink(QFile::encodeName(target).constData(), path.constData()) != 0) {
        *error = QStringLiteral("cannot link %1: %2").arg(entry, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

void unregisterPort(const QString &entry, const QString &target)
{
    const QByteArray path = QFile::encodeName(entry);
    char buf[4096];
    const ssize_t n = readlink(path.constData(), buf, sizeof buf - 1);
    if (n > 0 && QByteArray(buf, int(n)) == QFile::encodeName(target))
        unlink(path.constData());
}

// Loads a device's state file if it exists; false (with the reason printed) when it is unreadable.
bool loadState(const QString &path, SimDevice *device)
{
    if (path.isEmpty())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (!doc.isObject()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(parseError.errorString()));
        return false;
    }
    device->state.fromJson(doc.object());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // A signal that comes still earlier, while the loader maps the libraries, meets the default
    // action: a caller that must signal at once blocks the signals before it starts the simulator.
    holdSignals(SIG_BLOCK);
    QCoreApplication app(argc, argv);
    SimOptions options;
    QString error;
    if (!SimOptions::parse(app.arguments(), &options, &error, false)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return app.arguments().contains(QStringLiteral("--help"))
                || app.arguments().contains(QStringLiteral("-h"))
            ? 0
            : 2;
    }

    SimDevice device;
    if (!loadState(options.stateFile, &device))
        return 2;
    if (options.pollAddress >= 0)
        device.state.pollAddress = options.pollAddress;
    if (options.deviceId >= 0)
        device.state.deviceId = quint32(options.deviceId);
    if (options.requestPreambles >= 0)
        device.state.requestPreambles = options.requestPreambles;
    if (options.sensorWriteStatus >= 0)
        device.sensorWriteStatus = options.sensorWriteStatus;

    std::vector<std::unique_ptr<SimDevice>> added;
    QVector<SimDevice *> devices { &device };
    for (int i = 0; i < options.addedDevices.size(); ++i) {
        added.emplace_back(new SimDevice);
        SimDevice *other = added.back().get();
        // N:ID are where an added transmitter starts; what was written into it since, kept in its
        // own state file, holds as it does for the first one.
        other->state.pollAddress = options.addedDevices.at(i).pollAddress;
        other->state.deviceId = options.addedDevices.at(i).deviceId;
        if (!loadState(options.stateFileOf(i + 1), other))
            return 2;
        if (options.requestPreambles >= 0)
            other->state.requestPreambles = options.requestPreambles;
        if (options.sensorWriteStatus >= 0)
            other->sensorWriteStatus = options.sensorWriteStatus;
        for (const SimDevice *d : qAsConst(devices)) {
            if (d->state.pollAddress == other->state.pollAddress
                || d->state.longAddress() == other->state.longAddress()) {
                std::fprintf(stderr,
                    "--add-device: two transmitters at polling address %d or long address %s\n",
                    other->state.pollAddress, other->state.longAddress().toHex(' ').toUpper().constData());
                return 2;
            }
        }
        devices.append(other);
    }

    if (!installSignals()) {
        std::perror("pipe");
        return 1;
    }
    if (options.exitWithParent) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            raise(SIGTERM); // the parent went before the request took hold
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pseudo-terminal");
        return 1;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    const QString slavePath = QString::fromLocal8Bit(ptsname(master));
    // Holding the slave open keeps the master readable while the tool has the port closed,
    // and keeps the raw settings between the tool's opens.
    const int slaveKeeper = ::open(QFile::encodeName(slavePath).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeeper < 0) {
        std::perror("open slave");
        return 1;
    }
    struct termios tio;
    tcgetattr(slaveKeeper, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B1200);
    cfsetospeed(&tio, B1200);
    tcsetattr(slaveKeeper, TCSANOW, &tio);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    SimLine line(master, signalPipe[0], options, devices);
    if (!line.openLog(&error)) {
        std::fprintf(stderr, "log: %s\n", qPrintable(error));
        return 1;
    }

    QString entry;
    if (!options.registerName.isEmpty()) {
        entry = portsFolder() + QLatin1Char('/') + options.registerName;
        if (!registerPort(entry, slavePath, &error)) {
            std::fprintf(stderr, "register: %s\n", qPrintable(error));
            return 1;
        }
    }

    line.logNote(QStringLiteral("transmitter on %1, polling address %2, long address %3, %4, faults: %5")
                     .arg(slavePath)
                     .arg(device.state.pollAddress)
                     .arg(QString::fromLatin1(device.state.longAddress().toHex(' ').toUpper()))
                     .arg(options.line.twoWire ? QStringLiteral("two-wire") : QStringLiteral("HART"))
                     .arg(options.faults.describe()));
    for (int i = 1; i < devices.size(); ++i)
        line.logNote(QStringLiteral("also a transmitter at polling address %1, long address %2")
                         .arg(devices.at(i)->state.pollAddress)
                         .arg(QString::fromLatin1(devices.at(i)->state.longAddress().toHex(' ').toUpper())));
    line.writeState();

    std::printf("pty %s\n", qPrintable(slavePath));
    if (!entry.isEmpty())
        std::printf("registered %s %s\n", qPrintable(options.registerName), qPrintable(entry));
    std::printf("ready\n");
    std::fflush(stdout);

    line.run();

    if (!entry.isEmpty())
        unregisterPort(entry, slavePath);
    line.writeState();
    line.logNote(QStringLiteral("stopped"));
    ::close(slaveKeeper);
    ::close(master);
    return 0;
}
