/*
 * Parses the simulator's command line, and the subset of it a control file may hold, into
 * SimOptions. Small helpers range-check each option and leave a field untouched when its option is
 * absent. The result is copied back only when every option is valid. FaultOptions supplies the
 * text used in the log and the state file, and the filter that decides which requests a fault
 * affects. stateFileOf derives each added device's state file name from the first one.
 */
#include "simoptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

// Lists only the faults that are set, in a fixed order, or "none" when none are; e.g. chunk 4 with
// gap 150 and limit 2 gives "chunk 4 gap 150 ms, limit 2".
QString FaultOptions::describe() const
{
    QStringList parts;
    if (silent)
        parts << QStringLiteral("silent");
    if (badChecksumEvery > 0)
        parts << QStringLiteral("bad-checksum %1").arg(badChecksumEvery);
    if (wrongAddress)
        parts << QStringLiteral("wrong-address");
    if (truncateTo >= 0)
        parts << QStringLiteral("truncate %1").arg(truncateTo);
    if (chunkSize > 0)
        parts << QStringLiteral("chunk %1 gap %2 ms").arg(chunkSize).arg(chunkGapMs);
    if (noise > 0)
        parts << QStringLiteral("noise %1").arg(noise);
    if (lateMs > 0)
        parts << QStringLiteral("late %1 ms").arg(lateMs);
    if (answerAsCommand >= 0)
        parts << QStringLiteral("answer as ") + answerAs();
    if (faultLimit > 0)
        parts << QStringLiteral("limit %1").arg(faultLimit);
    if (onlyCommand >= 0)
        parts << (onlySubCommand >= 0 ? QStringLiteral("only %1/%2").arg(onlyCommand).arg(onlySubCommand)
                                      : QStringLiteral("only %1").arg(onlyCommand));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QString FaultOptions::answerAs() const
{
    // Gives "144/10" when there is a sub-command, or just "3" without one.
    return answerAsSubCommand >= 0 ? QStringLiteral("%1/%2").arg(answerAsCommand).arg(answerAsSubCommand)
                                   : QString::number(answerAsCommand);
}

bool FaultOptions::appliesTo(int command, const QByteArray &data) const
{
    // A negative onlyCommand or onlySubCommand matches any value. With a sub-command set, a
    // request with fewer than two data bytes never matches.
    if (onlyCommand >= 0 && command != onlyCommand)
        return false;
    // data byte 0 is the marker, byte 1 the sub-command
    return onlySubCommand < 0 || (data.size() >= 2 && uchar(data.at(1)) == onlySubCommand);
}

namespace {

// "cmd" or "cmd/sub"
bool toCommand(const QCommandLineParser &p, const QString &name, int *command, int *sub, QString *error)
{
    // An absent option leaves command and sub unchanged and is not an error.
    if (!p.isSet(name))
        return true;
    const QStringList parts = p.value(name).split(QLatin1Char('/'));
    bool ok = parts.size() <= 2;
    // Base 0 accepts decimal, 0x hex and leading-zero octal. "144/10" gives 144 and 10, while
    // "1/2/3" and "144/" fail.
    const int c = ok ? parts.at(0).toInt(&ok, 0) : -1;
    int s = -1;
    if (ok && parts.size() == 2)
        s = parts.at(1).toInt(&ok, 0);
    // sub stays -1 when there is no slash. A negative sub after a slash is rejected, as is any
    // value over 255.
    if (!ok || c < 0 || c > 255 || s > 255 || (parts.size() == 2 && s < 0)) {
        *error = QStringLiteral("--%1: expected a command 0-255, optionally /sub-command").arg(name);
        return false;
    }
    *command = c;
    *sub = s;
    return true;
}

// "address:device-id", e.g. 5:43 or 5:0x00002B
bool toAddedDevices(const QCommandLineParser &p, QVector<AddedDevice> *out, QString *error)
{
    // Each repeated value is appended after the entries already in out, e.g. 5:0x2B gives polling
    // address 5 and device number 43. The first bad value stops parsing with the error.
    for (const QString &value : p.values(QStringLiteral("add-device"))) {
        const QStringList parts = value.split(QLatin1Char(':'));
        bool ok = parts.size() == 2;
        AddedDevice d;
        d.pollAddress = ok ? parts.at(0).toInt(&ok, 0) : -1;
        const int id = ok ? parts.at(1).toInt(&ok, 0) : -1;
        if (!ok || d.pollAddress < 0 || d.pollAddress > 15 || id < 0 || id > 0xFFFFFF) {
            *error = QStringLiteral("--add-device: expected a polling address 0-15, a colon and a device "
                                    "number 0-0xFFFFFF, e.g. 5:43");
            return false;
        }
        d.deviceId = quint32(id);
        out->append(d);
    }
    return true;
}

// Bounds are inclusive. An absent option leaves out unchanged and is not an error.
bool toInt(const QCommandLineParser &p, const QString &name, int low, int high, int *out, QString *error)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int v = p.value(name).toInt(&ok, 0);
    if (!ok || v < low || v > high) {
        *error = QStringLiteral("--%1: expected a number from %2 to %3").arg(name).arg(low).arg(high);
        return false;
    }
    *out = v;
    return true;
}

} // namespace

bool SimOptions::parse(const QStringList &args, SimOptions *o, QString *error, bool controlOnly)
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Simulated HART temperature transmitter on a pseudo-terminal."));
    p.addHelpOption();
    const QList<QCommandLineOption> device = {
        { "address", "Polling address 0-15 (default 0).", "n" },
        { "device-id", "24-bit device number (default 42).", "n" },
        { "preambles", "Request preambles announced by command 0 (default 5).", "n" },
        { "exit-with-parent", "End (as on SIGTERM) when the process that started it ends." },
        { "sensor-status", "Status byte of the reply to a sensor-settings write (default 1).", "n" },
        { "state-file",
            "Load the device state from this JSON file if it exists; rewrite it after every request.",
            "path" },
        { "log", "Write the frame log to this file instead of stderr.", "path" },
        { "register", "Register the pty as this COM name in the per-user ports folder.", "COMn" },
        { "control", "On SIGUSR1 re-read line and fault options from this file.", "path" },
        { "add-device",
            "Another transmitter on the same line at polling address N with device number ID (e.g. 5:43); "
            "it keeps its own state, in the state file's name with -N before the extension, and N and ID "
            "hold only until that file says otherwise. Repeatable.",
            "N:ID" },
    };
    const QList<QCommandLineOption> line = {
        { "two-wire", "Echo the master's frame ahead of the reply (two-wire interface)." },
        { "baud", "Baud rate for byte pacing, 11-bit characters (default 1200).", "n" },
        { "fast", "No byte pacing." },
        { "turnaround", "Delay in ms between the end of a request and the reply (default 20).", "ms" },
        { "reply-preambles", "Preambles in front of each reply (default 5).", "n" },
    };
    const QList<QCommandLineOption> faults = {
        { "silent", "Never answer." },
        { "bad-checksum", "Corrupt the checksum of every Nth reply.", "n" },
        { "wrong-address",
            "Answer from another address: long frames from another long address, command 0 from another "
            "polling address." },
        { "truncate", "Send only the first N bytes of each reply.", "n" },
        { "chunk", "Send replies in chunks of N bytes with gaps between them.", "n" },
        { "chunk-gap", "Gap between chunks in ms (default 150).", "ms" },
        { "noise", "Send N noise bytes before the preambles.", "n" },
        { "late", "Answer only after this many ms (requests meanwhile are dropped).", "ms" },
        { "answer-as", "Answer as if asked this command, e.g. 3 or 144/10 (its own frame: short for 0).",
            "cmd[/sub]" },
        { "fault-limit", "Spoil only the first K replies (default 0: all).", "k" },
        { "fault-only", "Spoil only replies to this command, e.g. 13 or 144/10.", "cmd[/sub]" },
    };
    // Device options are registered only for the command line, so in a control file they are
    // unknown options and parsing fails.
    if (!controlOnly)
        p.addOptions(device);
    p.addOptions(line);
    p.addOptions(faults);
    if (!p.parse(args)) {
        *error = p.errorText();
        return false;
    }
    // Help text comes back through error together with false, so the caller shows it instead of
    // running.
    if (p.isSet("help")) {
        *error = p.helpText();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first());
        return false;
    }

    // Working on a copy means options that are not given keep their values from o, and o is left
    // unchanged when any option fails.
    SimOptions n = *o;
    // A control file starts from no faults while line settings carry over, so it must name every
    // fault it wants.
    if (controlOnly)
        n.faults = FaultOptions();
    if (!controlOnly) {
        if (!toInt(p, "address", 0, 15, &n.pollAddress, error)
            || !toInt(p, "device-id", 0, 0xFFFFFF, &n.deviceId, error)
            || !toInt(p, "preambles", 0, 255, &n.requestPreambles, error)
            || !toInt(p, "sensor-status", 0, 255, &n.sensorWriteStatus, error))
            return false;
        if (!toAddedDevices(p, &n.addedDevices, error))
            return false;
        if (p.isSet("exit-with-parent"))
            n.exitWithParent = true;
        if (p.isSet("state-file"))
            n.stateFile = p.value("state-file");
        if (p.isSet("log"))
            n.logFile = p.value("log");
        if (p.isSet("control"))
            n.controlFile = p.value("control");
        if (p.isSet("register")) {
            n.registerName = p.value("register");
            if (n.registerName.isEmpty() || n.registerName.contains('/')) {
                *error = QStringLiteral("--register: expected a port name such as COM7");
                return false;
            }
        }
    }
    // These flags can only be switched on, so a control file without --two-wire or --fast leaves
    // an earlier setting in place.
    if (p.isSet("two-wire"))
        n.line.twoWire = true;
    if (p.isSet("fast"))
        n.line.fast = true;
    if (!toInt(p, "baud", 50, 1000000, &n.line.baud, error)
        || !toInt(p, "turnaround", 0, 60000, &n.line.turnaroundMs, error)
        || !toInt(p, "reply-preambles", 0, 64, &n.line.replyPreambles, error))
        return false;
    if (p.isSet("silent"))
        n.faults.silent = true;
    if (p.isSet("wrong-address"))
        n.faults.wrongAddress = true;
    // Zero is accepted for truncate, giving an empty reply, but not for bad-checksum, chunk or
    // noise, where zero in the fields means off.
    if (!toInt(p, "bad-checksum", 1, 1000000, &n.faults.badChecksumEvery, error)
        || !toInt(p, "truncate", 0, 1000, &n.faults.truncateTo, error)
        || !toInt(p, "chunk", 1, 1000, &n.faults.chunkSize, error)
        || !toInt(p, "chunk-gap", 0, 60000, &n.faults.chunkGapMs, error)
        || !toInt(p, "noise", 1, 1000, &n.faults.noise, error)
        || !toInt(p, "late", 0, 600000, &n.faults.lateMs, error)
        || !toCommand(p, "answer-as", &n.faults.answerAsCommand, &n.faults.answerAsSubCommand, error)
        || !toInt(p, "fault-limit", 0, 1000000, &n.faults.faultLimit, error)
        || !toCommand(p, "fault-only", &n.faults.onlyCommand, &n.faults.onlySubCommand, error))
        return false;
    *o = n;
    return true;
}

QString SimOptions::stateFileOf(int device) const
{
    // Device 0 uses stateFile as it is, and so does every device when no state file is set. An
    // index past the added devices is outside this function's range.
    if (stateFile.isEmpty() || device <= 0)
        return stateFile;
    const QFileInfo first(stateFile);
    // Added device i takes the polling address of addedDevices[i-1] and puts it before the last
    // extension in the same directory: state.json with address 5 gives state-5.json, a.b.json
    // gives a.b-5.json, and a name without an extension just gets -5 appended.
    const QString tail = QStringLiteral("-%1").arg(addedDevices.at(device - 1).pollAddress);
    const QString name = first.suffix().isEmpty()
        ? first.fileName() + tail
        : first.completeBaseName() + tail + QLatin1Char('.') + first.suffix();
    return first.dir().filePath(name);
}
