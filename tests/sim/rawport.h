#ifndef RAWPORT_H
#define RAWPORT_H

#include <QByteArray>
#include <QString>

// A bare tty client for talking to the simulator byte by byte.
class RawPort
{
public:
    ~RawPort();
    bool open(const QString &path);
    void close();
    bool write(const QByteArray &bytes);
    // Reads until one complete slave frame (after any echo/noise) has arrived or timeoutMs passed;
    // returns everything read.
    QByteArray readReply(int timeoutMs = 3000);
    // Reads until count bytes arrived or timeoutMs passed.
    QByteArray readCount(int count, int timeoutMs = 3000);
    // Everything that arrives within ms.
    QByteArray readFor(int ms);

    // Offset just past the first complete slave frame in bytes, or -1.
    static int replyEnd(const QByteArray &bytes, int from = 0);

private:
    QByteArray readSome(int waitMs);
    int fd = -1;
};

#endif // RAWPORT_H
