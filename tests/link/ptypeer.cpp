/*
 * Plays a HART field device on a pseudo-terminal pair: the link opens the slave side, and this
 * peer reads the master side on its own thread. run polls every few milliseconds, cuts the byte
 * stream into whole master frames, records each under the mutex and writes back the script's
 * answer. Tests install the script and read the recorded frames from another thread through the
 * same mutex. hangUp stops the thread first and only then closes both descriptors, and the
 * destructor repeats it.
 */
#include "ptypeer.h"

#include "portnames.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

const uchar Preamble = 0xFF;
const uchar ShortDelimiter = 0x02;
const uchar LongDelimiter = 0x82;
const int ShortHeader = 4;
const int LongHeader = 8;
const int PollMs = 5;

// Length of the first master frame in buf, preambles included; 0 while incomplete.
int frameLength(const QByteArray &buf)
{
    int p = 0;
    while (p < buf.size() && uchar(buf.at(p)) == Preamble)
        ++p;
    if (p >= buf.size())
        return 0;
    const uchar delimiter = uchar(buf.at(p));
    if (delimiter != ShortDelimiter && delimiter != LongDelimiter)
        return buf.size(); // not a master frame: take it whole
    const int header = delimiter == ShortDelimiter ? ShortHeader : LongHeader;
    if (buf.size() < p + header)
        return 0;
    // The last header byte is the data byte count, and one more byte is the checksum. For example,
    // five preambles and a short frame with count 0 need 5 + 4 + 0 + 1 = 10 bytes.
    const int need = p + header + uchar(buf.at(p + header - 1)) + 1;
    return buf.size() >= need ? need : 0;
}

} // namespace

PtyPeer::PtyPeer()
{
    char name[256] = {};
    // If openpty fails, both descriptors stay -1 and no thread starts, so isOpen() reports false
    // and hangUp has nothing to join or close.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        master = slave = -1;
        return;
    }
    slaveName = QString::fromLocal8Bit(name);
    // Raw from the start, so nothing is echoed before the link configures the line.
    termios tio;
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The thread starts last, after both descriptors and the slave name are set, because run reads
    // them.
    thread = std::thread([this]() { run(); });
}

PtyPeer::~PtyPeer()
{
    hangUp();
}

bool PtyPeer::linkAs(const QString &portName) const
{
    const QString folder = PortNames::portsFolder();
    if (!QDir().mkpath(folder))
        return false;
    const QString entry = folder + QLatin1Char('/') + portName;
    // Any older entry is removed first, because QFile::link does not replace an existing file.
    QFile::remove(entry);
    return QFile::link(slaveName, entry);
}

void PtyPeer::setScript(Script script)
{
    std::lock_guard<std::mutex> guard(lock);
    answer = std::move(script);
}

QList<QByteArray> PtyPeer::frames() const
{
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

void PtyPeer::hangUp()
{
    // The thread checks this flag after each poll of at most PollMs, so join waits no longer than
    // about one poll period plus any write in progress.
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    // Resetting to -1 makes a second call, such as the one from the destructor, skip the close,
    // and the join is already guarded by joinable().
    master = slave = -1;
}

int PtyPeer::commandOf(const QByteArray &frame)
{
    int p = 0;
    while (p < frame.size() && uchar(frame.at(p)) == Preamble)
        ++p;
    // The command is two bytes after a short delimiter, after the address byte, and six bytes
    // after a long one, past the five-byte address. A frame too short to hold it gives -1.
    if (p < frame.size() && uchar(frame.at(p)) == ShortDelimiter && frame.size() > p + 2)
        return uchar(frame.at(p + 2));
    if (p < frame.size() && uchar(frame.at(p)) == LongDelimiter && frame.size() > p + 6)
        return uchar(frame.at(p + 6));
    return -1;
}

void PtyPeer::write(const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size() && !stopping) {
        // A partial write moves the offset on. EAGAIN and EINTR make it retry, while any other
        // error gives up on the rest of the reply.
        const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += int(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
}

void PtyPeer::run()
{
    QByteArray pending;
    char chunk[512];
    while (!stopping) {
        pollfd fd = { master, POLLIN, 0 };
        // A timeout or an error is simply retried, so the stopping flag is checked again within
        // PollMs.
        if (::poll(&fd, 1, PollMs) <= 0 || !(fd.revents & POLLIN))
            continue;
        const ssize_t n = ::read(master, chunk, sizeof(chunk));
        if (n <= 0)
            continue;
        pending.append(chunk, int(n));
        // A read may hold several frames or part of one, so complete frames are taken off the
        // front until frameLength returns 0. The incomplete rest waits for the next read.
        while (const int length = frameLength(pending)) {
            const QByteArray frame = pending.left(length);
            pending.remove(0, length);
            QByteArray reply;
            {
                std::lock_guard<std::mutex> guard(lock);
                received.append(frame);
                if (answer)
                    reply = answer(frame, received.size() - 1);
            }
            // The write happens after the mutex is released, so frames() and setScript never wait
            // on a blocked terminal.
            write(reply);
        }
    }
}
