/*
 * Gives tests a raw, non-blocking connection to a tty. open switches the device to raw mode so
 * bytes pass through unchanged. The read helpers all accumulate short polled reads until their own
 * stop condition is met: readReply until replyEnd sees a complete slave frame, readCount until a
 * byte count is reached, and readFor until a time span has passed. The single descriptor is the
 * only state; close and the destructor release it and reset it to -1.
 */
#include "rawport.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

RawPort::~RawPort()
{
    close();
}

bool RawPort::open(const QString &path)
{
    // O_NONBLOCK lets readSome call read after poll without ever blocking, and O_NOCTTY keeps the
    // port from becoming the controlling terminal.
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct termios tio;
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return true;
}

void RawPort::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool RawPort::write(const QByteArray &bytes)
{
    // A partial write counts as failure; there is no retry for the remaining bytes.
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray RawPort::readSome(int waitMs)
{
    struct pollfd p = { fd, POLLIN, 0 };
    // A timeout or a poll error both yield an empty array, so callers just keep looping until
    // their own deadline.
    if (poll(&p, 1, waitMs) <= 0)
        return QByteArray();
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

int RawPort::replyEnd(const QByteArray &b, int from)
{
    // Stops one byte short of the end because a preamble needs two bytes.
    for (int i = from; i + 1 < b.size(); ++i) {
        // two preambles, then a slave delimiter
        if (uchar(b[i]) != 0xFF || uchar(b[i + 1]) != 0xFF)
            continue;
        int d = i + 2;
        while (d < b.size() && uchar(b[d]) == 0xFF)
            ++d;
        if (d >= b.size())
            return -1;
        const uchar delimiter = uchar(b[d]);
        // A non-FF byte that is not a slave delimiter is skipped; setting i to d makes the loop
        // resume just after it.
        if (delimiter != 0x06 && delimiter != 0x86) {
            i = d;
            continue;
        }
        // The count byte sits 3 bytes after a 0x06 delimiter and 7 after 0x86. For FF FF 06 80 00
        // 02 x y c: d=2, countAt=5, end=5+1+2+1=9, which covers the trailing check byte.
        const int countAt = d + (delimiter == 0x86 ? 7 : 3);
        if (countAt >= b.size())
            return -1;
        const int end = countAt + 1 + uchar(b[countAt]) + 1;
        // An incomplete frame returns -1 rather than searching further, so readReply keeps
        // reading.
        return end <= b.size() ? end : -1;
    }
    return -1;
}

QByteArray RawPort::readReply(int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (replyEnd(got) < 0 && clock.elapsed() < timeoutMs)
        got += readSome(20);
    return got;
}

QByteArray RawPort::readCount(int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs)
        got += readSome(20);
    return got;
}

QByteArray RawPort::readFor(int ms)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    // Each poll waits for the time still left, but at least 1 ms so poll never gets a zero
    // timeout.
    while (clock.elapsed() < ms)
        got += readSome(qMax(1, int(ms - clock.elapsed())));
    return got;
}
