// Transaction times of the link against the simulated transmitter beside the timing floor
// of the line, and the resident memory over many transactions.
//
// usage: linkbench [--runs N] [--transactions M]
#include "hart_serial.h"
#include "simlinesettings.h"
#include "simprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The same name goes to the simulator and to the link's settings, so both ends meet on one line.
const QString Port = QStringLiteral("COM5");
const int Baud = 1200;
const double BitsPerCharacter = 11.0; // start, 8 data, odd parity, stop
// Mirrors the link's own pause after raising RTS, before it writes.
const int LineSettleMs = 2;
// The link sleeps this long per frame byte after the write, whatever the baud rate.
const int MsPerFrameByte = 10;
// The link's HART silence: ten 10 ms ticks with no new byte before the reply is parsed.
const int SilenceMs = 100;
const int TimeoutIndex1000ms = 1;
// applySettings turns this into maxAttempts = 4.
const int RetryIndex = 3;

struct Case
{
    const char *name;
    uchar command;
    QVector<HartDataItem> data;
};

// Reads the VmRSS line of /proc/self/status, whose number is in kB. It returns -1 where the file
// cannot be opened or holds no such line. mid(6) skips the "VmRSS:" label.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Takes a copy and sorts it; an even count averages the two middle values: {3, 1, 4, 2} sorts to 1
// 2 3 4 and gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class Bench
{
public:
    Hart_serial link;
    SimProcess sim;

    // Milliseconds from the send to the result, taken as soon as it is there; -1 on failure.
    double transact(const Case &c)
    {
        QString error;
        QElapsedTimer clock;
        clock.start();
        // Command 0 is sent alone to polling address 0. Any other command goes through
        // sendCommand, which first fetches the long address with command 0 if none is learnt. That
        // is why main warms up with command 0 before timing.
        const bool armed = c.command == CmdReadUniqueId
            ? link.sendCommand0(0, &error, ModelHart, 0, 0)
            : link.sendCommand(c.command, c.data, &error, ModelHart, 0, 0);
        if (!armed) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(error));
            return -1;
        }
        HartResult result;
        // A local loop polls takeResult every millisecond. The link's tick and readyRead run
        // inside this loop. Taking the result clears the link's busy state, so the next send is
        // accepted.
        QEventLoop loop;
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            if (link.takeResult(&result))
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        // Read after the loop ends, so it includes up to one poll interval past the result.
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!result.ok) {
            std::fprintf(stderr, "%s failed: %s\n", c.name, qPrintable(result.message));
            return -1;
        }
        return ms;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 15;
    int transactions = 1000;
    const QStringList args = app.arguments();
    // Arguments are read in pairs. An unknown flag skips its value, and a trailing flag with no
    // value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--transactions"))
            transactions = args[i + 1].toInt();
    }

    QTemporaryDir dir;
    // Set for this process and the processes it starts. The temporary directory is removed when
    // dir goes out of scope at the end of main.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    Bench b;
    if (!b.sim.start(dir.path(), Port, { QStringLiteral("--baud"), QString::number(Baud) })) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(b.sim.errorString()));
        return 1;
    }
    // The window's start-up probe, alone: COM1 to COM250 opened and closed in turn.
    {
        const int probes = 5;
        std::vector<double> times;
        int listed = 0;
        double slowest = 0;
        QString slowestName;
        // Five passes over the 250 names. listed counts the last pass only; slowest covers all
        // passes.
        for (int k = 0; k < probes; ++k) {
            QElapsedTimer clock;
            clock.start();
            listed = 0;
            for (int n = 1; n <= 250; ++n) {
                const qint64 before = clock.nsecsElapsed();
                const QString name = QStringLiteral("COM%1").arg(n);
                listed += b.link.probePort(name) ? 1 : 0;
                const double ms = (clock.nsecsElapsed() - before) / 1e6;
                if (ms > slowest) {
                    slowest = ms;
                    slowestName = name;
                }
            }
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::printf(
            "Probe of COM1-COM250: median %.1f ms (%d runs), %d ports listed; slowest name %s, %.1f ms\n\n",
            median(times), probes, listed, qPrintable(slowestName), slowest);
    }

    // Applied after the probe, because probePort reuses the link's port and leaves it closed.
    b.link.applySettings(simLineSettings(Port, TimeoutIndex1000ms, RetryIndex));

    const Case cases[] = {
        { "command 0", CmdReadUniqueId, {} },
        { "command 3", CmdReadDynamicVars, {} },
        { "command 144/1", CmdReadDeviceData,
            { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubSensor) } },
    };
    // Teaches the link the long address once, so no later timing includes a command-0 exchange.
    if (b.transact(cases[0]) < 0)
        return 1;
    const long rssStart = residentKb();

    std::printf(
        "Link transactions at %d baud, simulator answering when the request has left the line\n", Baud);
    std::printf(
        "floor = 2 ms + 10 ms per request byte + reply wire time + 100 ms silence (ticks: 0-10 ms more)\n");
    std::printf("%-14s %4s %4s %9s %9s %9s %9s %6s\n", "request", "tx B", "rx B", "floor ms", "median", "min",
        "max", "ratio");
    for (const Case &c : cases) {
        // Learn the frame sizes, then let the reply start when the link's transmission ends.
        b.transact(c);
        const int txBytes = b.sim.received().last().size();
        const int rxBytes = b.sim.sent().last().size();
        const int sendMs = LineSettleMs + MsPerFrameByte * txBytes;
        b.sim.setFaults({ QStringLiteral("--turnaround"), QString::number(sendMs) });
        // Wire time of the reply at 11 bits per character: 25 bytes take 25 × 11 × 1000 / 1200 ≈
        // 229.2 ms.
        const double wireMs = rxBytes * BitsPerCharacter * 1000.0 / Baud;
        // Tick rounding comes on top: the first transmission waits up to one tick for the link's
        // tick, and the silence is counted in whole ticks from the first tick after the last byte.
        const double floorMs = sendMs + wireMs + SilenceMs;
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const double ms = b.transact(c);
            if (ms < 0)
                return 1;
            times.push_back(ms);
        }
        const double med = median(times);
        std::printf("%-14s %4d %4d %9.1f %9.1f %9.1f %9.1f %6.3f\n", c.name, txBytes, rxBytes, floorMs, med,
            *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
            med / floorMs);
        std::fflush(stdout);
    }

    if (transactions > 0) {
        // Many transactions quickly: no pacing, no turnaround.
        b.sim.setFaults({ QStringLiteral("--fast"), QStringLiteral("--turnaround"), QStringLiteral("0") });
        std::printf("\nResident memory of the link process (kB)\n");
        std::printf("%-28s %8ld\n", "after start-up", rssStart);
        // Four checkpoints plus the last transaction: 1000 prints at 250, 500, 750 and 1000, and 3
        // prints after each one.
        const int step = qMax(1, transactions / 4);
        for (int i = 1; i <= transactions; ++i) {
            // i % 3 starting at 1 cycles through command 3, command 144/1 and command 0.
            if (b.transact(cases[i % 3]) < 0)
                return 1;
            if (i % step == 0 || i == transactions) {
                std::printf(
                    "%-28s %8ld\n", qPrintable(QStringLiteral("after %1 transactions").arg(i)), residentKb());
                std::fflush(stdout);
            }
        }
    }
    b.sim.stop();
    return 0;
}
