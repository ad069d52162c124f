/*
 * Starts a helper program that holds every pseudo-terminal number from 0 up to a given pty's
 * number, then reads its line output ("ready", "took N", "bytes K on N") into one growing buffer.
 * start clears that buffer and must see "ready" before taken and bytesReceived mean anything. stop
 * ends the helper, first politely and then by force.
 */
#include "ptytaker.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

PtyTaker::PtyTaker()
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

PtyTaker::~PtyTaker()
{
    stop();
}

int PtyTaker::ptyNumber(const QString &pty)
{
    bool ok = false;
    // "/dev/pts/7" gives the file name "7" and so 7; a name that is not a number, such as "ttyS0",
    // makes toInt fail and gives -1, which start refuses.
    const int n = QFileInfo(pty).fileName().toInt(&ok);
    return ok ? n : -1;
}

bool PtyTaker::start(const QString &pty, int timeoutMs)
{
    const int limit = ptyNumber(pty);
    if (limit < 0)
        return false;
    output.clear();
    process.start(QStringLiteral(PTY_TAKER_EXECUTABLE), { QString::number(limit) });
    if (!process.waitForStarted(timeoutMs))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Polls in 100 ms waits until the helper says it holds every free number, and fails if it ends
    // first or the timeout passes.
    while (!output.contains("ready\n")) {
        if (process.state() == QProcess::NotRunning || clock.elapsed() > timeoutMs)
            return false;
        process.waitForReadyRead(100);
        readOutput();
    }
    return true;
}

void PtyTaker::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // The helper leaves its loop on SIGTERM; it is killed only if it takes longer than 5 s.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // Reads what was printed before the end, so taken and bytesReceived still see it after stop.
    readOutput();
}

void PtyTaker::readOutput()
{
    // A taker that was never started has nothing to read.
    if (process.isOpen())
        output += process.readAllStandardOutput();
}

QList<int> PtyTaker::taken()
{
    readOutput();
    QList<int> numbers;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("took "))
            numbers << line.mid(5).toInt();
    }
    return numbers;
}

int PtyTaker::bytesReceived()
{
    readOutput();
    int total = 0;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("bytes "))
            total += line.mid(6, line.indexOf(' ', 6) - 6).toInt();
    }
    return total;
}
