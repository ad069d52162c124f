#ifndef SIMLINE_H
#define SIMLINE_H

#include "requestparser.h"
#include "simdevice.h"
#include "simoptions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <deque>

// The devices' side of the line: reads requests from the pty master, puts the
// replies back paced like a real line, with the chosen faults, and logs every frame.
// Every device on the line hears every request; the one addressed answers.
class SimLine
{
public:
    // devices[0] is the first transmitter, the others those added, in the order of the options.
    SimLine(int masterFd, int signalFd, const SimOptions &options, const QVector<SimDevice *> &devices);

    bool openLog(QString *error);
    void logNote(const QString &text);
    void writeState();
    // Runs until SIGTERM/SIGINT/SIGHUP arrives through the signal pipe.
    void run();

private:
    struct Pending
    {
        qint64 dueNs;
        QByteArray bytes;
        bool reply;
    };

    void onBytes(const QByteArray &bytes);
    void onFrame(const RequestFrame &frame);
    bool faultApplies(const RequestFrame &request) const;
    QByteArray spoil(
        const QByteArray &frame, bool active, qint64 *extraDelayNs, int *chunk, QStringList *applied);
    void schedule(const QByteArray &bytes, qint64 startNs, int chunk);
    void flushDue();
    bool replyQueued() const;
    void reloadControl();
    void writeAll(const QByteArray &bytes);
    void logLine(const QString &text);
    qint64 nowNs() const { return clock.nsecsElapsed(); }

    int master;
    int signalFd;
    SimOptions options;
    QVector<SimDevice *> devices;
    RequestParser parser;
    QElapsedTimer clock;
    QFile log;
    std::deque<Pending> queue;
    int answers = 0;
    int spoilt = 0;
    int controlReloads = 0;
};

#endif // SIMLINE_H
