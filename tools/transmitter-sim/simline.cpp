/*
 * Runs the devices' side of a simulated line. The run loop polls the pty master and a signal pipe,
 * feeds received bytes to the request parser, and hands each complete frame to every device. The
 * first addressed device's reply goes through spoil, which applies the active faults, and then
 * through schedule, which splits it into timed queue entries that flushDue writes when they are
 * due. New requests are dropped while any reply is still queued. The counters answers and spoilt
 * drive the every-Nth checksum fault and the fault limit, and they start again from zero on each
 * control reload.
 */
#include "simline.h"

#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {
const uchar Preamble = 0xFF;
const uchar LongFrameBit = 0x80;
const int BitsPerCharacter = 11; // start, 8 data, parity, stop
const qint64 NsPerMs = 1000000;
const qint64 FrameGapMs = 250; // a request stalled this long is dropped
const uchar NoisePattern[] = { 0x00, 0x13, 0x55, 0xAA, 0x7E, 0x81, 0x3C, 0xE7 };

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
} // namespace

SimLine::SimLine(int masterFd, int signalFdIn, const SimOptions &o, const QVector<SimDevice *> &d)
    : master(masterFd)
    , signalFd(signalFdIn)
    , options(o)
    , devices(d)
{
    clock.start();
}

// Without a log file the frame log goes to stderr. A named file is appended to, not truncated, and
// both are unbuffered so each line appears at once.
bool SimLine::openLog(QString *error)
{
    bool ok;
    if (options.logFile.isEmpty()) {
        ok = log.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        log.setFileName(options.logFile);
        ok = log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }
    if (!ok)
        *error = log.errorString();
    return ok;
}

void SimLine::logLine(const QString &text)
{
    // Each line starts with the seconds since construction, with three decimals in a nine-wide
    // field, so 12.3456 s is written as "   12.346".
    const QByteArray line = QStringLiteral("%1 %2\n").arg(nowNs() / 1e9, 9, 'f', 3).arg(text).toUtf8();
    log.write(line);
    log.flush();
}

void SimLine::logNote(const QString &text)
{
    logLine(QStringLiteral("-- ") + text);
}

void SimLine::writeState()
{
    // stateFileOf returns an empty path for every index when no state file is set, so the first
    // empty path ends the loop. A failure for one device is logged and the others are still
    // written.
    for (int i = 0; i < devices.size(); ++i) {
        const QString path = options.stateFileOf(i);
        if (path.isEmpty())
            return;
        // QSaveFile replaces the target only on commit, so a reader never sees a half-written
        // state.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            logNote(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
            continue;
        }
        QJsonObject o = devices.at(i)->state.toJson();
        o["faultSettings"] = options.faults.describe();
        o["twoWire"] = options.line.twoWire;
        f.write(QJsonDocument(o).toJson());
        if (!f.commit())
            logNote(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    }
}

void SimLine::writeAll(const QByteArray &bytes)
{
    // Loops until every byte is out, because write may take only part of the buffer. EINTR retries
    // at once and EAGAIN retries after 1 ms; any other error, or a zero-length write, is logged
    // and the remaining bytes are dropped.
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            usleep(1000);
            continue;
        }
        if (n <= 0) {
            logNote(QStringLiteral("write failed: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            return;
        }
        done += int(n);
    }
}

bool SimLine::replyQueued() const
{
    for (const Pending &p : queue)
        if (p.reply)
            return true;
    return false;
}

void SimLine::onBytes(const QByteArray &bytes)
{
    // The echo is written at once, before parsing, so it goes out ahead of any reply scheduled for
    // this request.
    if (options.line.twoWire)
        writeAll(bytes); // the two-wire interface hears the master's own bytes
    QVector<RequestFrame> frames;
    parser.feed(bytes, nowNs() / NsPerMs, &frames);
    const QByteArray stray = parser.takeStray();
    if (!stray.isEmpty())
        logLine(QStringLiteral("rx? ") + hex(stray));
    for (const RequestFrame &f : frames)
        onFrame(f);
}

void SimLine::onFrame(const RequestFrame &frame)
{
    logLine(QStringLiteral("rx ") + hex(frame.raw));
    // While a reply is still queued, including one held back by a late fault, every device counts
    // the request as received and ignored, and nothing answers it.
    if (replyQueued()) {
        for (SimDevice *device : qAsConst(devices)) {
            ++device->state.requests;
            ++device->state.ignored;
        }
        logNote(QStringLiteral("busy with the previous reply, request dropped"));
        writeState();
        return;
    }
    const FaultOptions &f = options.faults;
    const bool active = faultApplies(frame);
    SimDevice *device = nullptr;
    DeviceReply reply;
    // These hold the device's addresses from before handle runs, so an address change made by the
    // request can be logged after the reply.
    QByteArray oldAddress;
    int oldPoll = 0;
    QStringList notes;
    // Every device handles the frame even after one has answered, so a second addressed device can
    // still change its own state. Only the first addressed device's reply is kept.
    for (SimDevice *d : qAsConst(devices)) {
        const QByteArray address = d->state.longAddress();
        const int poll = d->state.pollAddress;
        // When the fault applies, the device builds its reply as if asked the answer-as command;
        // otherwise those arguments keep their -1 defaults.
        const DeviceReply r = active
            ? d->handle(frame, nowNs() / 1e9, f.answerAsCommand, f.answerAsSubCommand)
            : d->handle(frame, nowNs() / 1e9);
        if (!r.addressed) {
            notes << r.note;
        } else if (!device) {
            device = d;
            reply = r;
            oldAddress = address;
            oldPoll = poll;
        } else {
            logNote(
                QStringLiteral("the transmitter at polling address %1 was addressed too; its reply is lost")
                    .arg(poll));
        }
    }
    // When no device was addressed, each distinct reason the devices gave is logged once.
    if (!device) {
        notes.removeDuplicates();
        logNote(notes.join(QStringLiteral("; ")));
        writeState();
        return;
    }
    if (!reply.answer) {
        logNote(reply.note);
        writeState();
        return;
    }
    if (devices.size() > 1)
        logNote(QStringLiteral("answered by the transmitter at polling address %1, long address %2")
                    .arg(oldPoll)
                    .arg(hex(oldAddress)));
    // answers is counted before spoil, so the first answer is 1 and a bad checksum every 3 hits
    // answers 3, 6, 9.
    ++answers;
    qint64 extraNs = 0;
    int chunk = 0;
    QStringList applied;
    QByteArray bytes = spoil(reply.frame, active, &extraNs, &chunk, &applied);
    if (!applied.isEmpty()) {
        ++spoilt;
        ++device->state.faults;
        logNote(QStringLiteral("fault: ") + applied.join(QStringLiteral(", ")));
    }
    // A null result comes only from the silent fault. An empty but non-null result from truncation
    // is still scheduled.
    if (!bytes.isNull()) {
        logLine(QStringLiteral("tx ") + hex(bytes));
        // The reply starts after the turnaround plus any late delay, e.g. a 20 ms turnaround with
        // late 500 starts 520 ms from now.
        schedule(bytes, nowNs() + options.line.turnaroundMs * NsPerMs + extraNs, chunk);
    }
    if (device->state.longAddress() != oldAddress)
        logNote(QStringLiteral("long address now %1").arg(hex(device->state.longAddress())));
    if (device->state.pollAddress != oldPoll)
        logNote(QStringLiteral("polling address now %1").arg(device->state.pollAddress));
    writeState();
}

bool SimLine::faultApplies(const RequestFrame &request) const
{
    const FaultOptions &f = options.faults;
    // A fault is active only when some fault is set, the request passes the fault-only filter, and
    // either the limit is 0 (no limit) or fewer than faultLimit replies have been spoilt.
    return f.any() && f.appliesTo(request.command, request.data)
        && (f.faultLimit == 0 || spoilt < f.faultLimit);
}

QByteArray SimLine::spoil(
    const QByteArray &frame, bool active, qint64 *extraNs, int *chunk, QStringList *applied)
{
    const FaultOptions &f = options.faults;
    QByteArray body = frame;
    const bool longFrame = uchar(body[0]) & LongFrameBit;
    if (active && f.silent) {
        applied->append(QStringLiteral("silent"));
        return QByteArray();
    }
    if (active && f.answerAsCommand >= 0)
        applied->append(QStringLiteral("answered as ") + f.answerAs());
    if (active && f.wrongAddress) {
        // the last long-address byte, or the polling address in a short frame's address byte
        const int addressByte = longFrame ? 5 : 1;
        // Flipping bit 0 moves the address by one. The checksum is recomputed as the XOR of every
        // byte before it, so the frame stays valid but comes from another address.
        body[addressByte] = char(uchar(body[addressByte]) ^ 0x01);
        uchar x = 0;
        for (int i = 0; i < body.size() - 1; ++i)
            x ^= uchar(body[i]);
        body[body.size() - 1] = char(x);
        applied->append(QStringLiteral("wrong address"));
    }
    // This runs after the address change, so a reply with both faults still carries a bad
    // checksum. Inverting every bit of the checksum always makes it differ.
    if (active && f.badChecksumEvery > 0 && answers % f.badChecksumEvery == 0) {
        body[body.size() - 1] = char(uchar(body[body.size() - 1]) ^ 0xFF);
        applied->append(QStringLiteral("bad checksum"));
    }
    QByteArray bytes;
    if (active && f.noise > 0) {
        // Noise bytes are taken from the table in order and wrap around, so 10 noise bytes use
        // entries 0 to 7 and then 0 and 1.
        for (int i = 0; i < f.noise; ++i)
            bytes.append(char(NoisePattern[i % int(sizeof NoisePattern)]));
        applied->append(QStringLiteral("noise %1").arg(f.noise));
    }
    bytes.append(QByteArray(options.line.replyPreambles, char(Preamble)));
    bytes.append(body);
    // Truncation counts from the first noise or preamble byte. With five preambles and no noise,
    // truncate 3 leaves three preambles and no frame.
    if (active && f.truncateTo >= 0 && f.truncateTo < bytes.size()) {
        bytes.truncate(f.truncateTo);
        applied->append(QStringLiteral("truncated to %1").arg(f.truncateTo));
    }
    if (active && f.chunkSize > 0 && f.chunkSize < bytes.size()) {
        *chunk = f.chunkSize;
        applied->append(QStringLiteral("chunks of %1, %2 ms apart").arg(f.chunkSize).arg(f.chunkGapMs));
    }
    if (active && f.lateMs > 0) {
        *extraNs = f.lateMs * NsPerMs;
        applied->append(QStringLiteral("late %1 ms").arg(f.lateMs));
    }
    if (bytes.isNull())
        bytes = QByteArray("", 0); // an empty reply after truncation still counts as sent
    return bytes;
}

void SimLine::schedule(const QByteArray &bytes, qint64 startNs, int chunk)
{
    // At 1200 baud one 11-bit character takes 11e9 / 1200 = 9,166,666 ns, so each byte is due
    // about 9.17 ms after the one before. In fast mode every byte has the same time.
    const qint64 byteNs = options.line.fast ? 0 : qint64(BitsPerCharacter) * 1000000000 / options.line.baud;
    const qint64 gapNs = options.faults.chunkGapMs * NsPerMs;
    qint64 t = startNs;
    for (int i = 0; i < bytes.size(); ++i) {
        // A gap is added before each chunk after the first, e.g. chunk 4 on 10 bytes delays bytes
        // 4 and 8.
        if (chunk > 0 && i > 0 && i % chunk == 0)
            t += gapNs;
        // Without pacing, bytes due at the same time share one queue entry; with pacing each byte
        // gets its own entry.
        if (byteNs == 0 && !queue.empty() && queue.back().dueNs == t)
            queue.back().bytes.append(bytes[i]);
        else
            queue.push_back({ t, QByteArray(1, bytes[i]), true });
        t += byteNs;
    }
}

void SimLine::flushDue()
{
    const qint64 now = nowNs();
    QByteArray out;
    // All entries due by now are gathered and written in one call, so bytes whose times passed
    // before this wake go out together.
    while (!queue.empty() && queue.front().dueNs <= now) {
        out.append(queue.front().bytes);
        queue.pop_front();
    }
    if (!out.isEmpty())
        writeAll(out);
}

void SimLine::reloadControl()
{
    ++controlReloads;
    QFile f(options.controlFile);
    if (options.controlFile.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        logNote(QStringLiteral("control #%1 failed: cannot read %2")
                    .arg(controlReloads)
                    .arg(options.controlFile));
        return;
    }
    // The file holds command-line options separated by any whitespace. A program name is put in
    // front because the parser takes the first argument as one.
    QStringList args
        = QString::fromUtf8(f.readAll()).split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    args.prepend(QStringLiteral("transmitter-sim"));
    SimOptions next = options;
    QString error;
    // Control mode accepts only line and fault options. On failure the current options stay in
    // force.
    if (!SimOptions::parse(args, &next, &error, true)) {
        logNote(QStringLiteral("control #%1 failed: %2").arg(controlReloads).arg(error.simplified()));
        return;
    }
    options = next;
    // Resetting the counters restarts the bad-checksum count and the fault limit under the new
    // settings.
    answers = 0;
    spoilt = 0;
    logNote(QStringLiteral("control #%1: faults %2, %3")
                .arg(controlReloads)
                .arg(options.faults.describe(),
                    options.line.twoWire ? QStringLiteral("two-wire") : QStringLiteral("HART")));
    writeState();
}

void SimLine::run()
{
    char buf[4096];
    for (;;) {
        flushDue();
        // The wait is 100 ms when idle, and up to the first queued byte's due time when sending.
        // It is 20 ms while a request is half received, so a stalled one is dropped soon after the
        // 250 ms gap.
        qint64 waitNs = 100 * NsPerMs;
        if (!queue.empty())
            waitNs = qMax<qint64>(0, queue.front().dueNs - nowNs());
        else if (parser.inFrame())
            waitNs = 20 * NsPerMs;
        struct timespec ts;
        ts.tv_sec = time_t(waitNs / 1000000000);
        ts.tv_nsec = long(waitNs % 1000000000);
        struct pollfd fds[2] = { { master, POLLIN, 0 }, { signalFd, POLLIN, 0 } };
        const int r = ppoll(fds, 2, &ts, nullptr);
        if (r < 0 && errno != EINTR) {
            logNote(QStringLiteral("poll failed: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            return;
        }
        // Each byte on the signal pipe is a command: 'u' reloads the control file and any other
        // byte stops the loop. Bytes after a stop byte are not looked at.
        if (r > 0 && (fds[1].revents & POLLIN)) {
            char c[16];
            const ssize_t n = ::read(signalFd, c, sizeof c);
            for (ssize_t i = 0; i < n; ++i) {
                if (c[i] == 'u') {
                    reloadControl();
                } else {
                    logNote(QStringLiteral("stopping"));
                    return;
                }
            }
        }
        if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                onBytes(QByteArray(buf, int(n)));
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                usleep(10000); // no one holds the slave side open
        }
        // This check runs on every pass, so a partial request stalled for 250 ms is discarded and
        // logged even when no more bytes arrive.
        const QByteArray dropped = parser.expire(nowNs() / NsPerMs, FrameGapMs);
        if (!dropped.isEmpty())
            logLine(QStringLiteral("rx? ") + hex(dropped) + QStringLiteral(" (incomplete)"));
    }
}
