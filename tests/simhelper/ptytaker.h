#ifndef PTYTAKER_H
#define PTYTAKER_H

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

// Another program on the machine that takes every pty number up to a limit once it is free and
// counts what is written to it: where a port entry that came back to life would send its frames.
class PtyTaker
{
public:
    PtyTaker();
    ~PtyTaker();

    // Takes the numbers 0..pty's number (e.g. of /dev/pts/7: 0..7); true once it holds every free one.
    bool start(const QString &pty, int timeoutMs = 10000);
    void stop();

    // Read as far as its output has come; the event loop or a wait brings it in.
    QList<int> taken();
    int bytesReceived();
    static int ptyNumber(const QString &pty);

private:
    void readOutput();

    QProcess process;
    QByteArray output;
};

#endif // PTYTAKER_H
