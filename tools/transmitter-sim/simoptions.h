#ifndef SIMOPTIONS_H
#define SIMOPTIONS_H

#include <QString>
#include <QStringList>

// How the line behaves: echo, pacing, turnaround.
struct LineOptions
{
    bool twoWire = false;
    int baud = 1200;
    bool fast = false;
    int turnaroundMs = 20;
    int replyPreambles = 5;
};

// Faults put into replies; each applies to every reply (bad checksum: every Nth)
// until faultLimit replies have been spoilt (0: no limit).
struct FaultOptions
{
    bool silent = false;
    int badChecksumEvery = 0;
    bool wrongAddress = false;
    int truncateTo = -1;
    int chunkSize = 0;
    int chunkGapMs = 150;
    int noise = 0;
    int lateMs = 0;
    int faultLimit = 0;

    bool any() const
    {
        return silent || badChecksumEvery > 0 || wrongAddress || truncateTo >= 0 || chunkSize > 0 || noise > 0
            || lateMs > 0;
    }
    QString describe() const;
};

// Command line of the simulator; a control file holds the line and fault part of it.
struct SimOptions
{
    int pollAddress = -1; // -1: from the state file or the default
    int deviceId = -1;
    int requestPreambles = -1;
    QString stateFile;
    QString logFile;
    QString registerName;
    QString controlFile;
    LineOptions line;
    FaultOptions faults;

    // args[0] is the program name. controlOnly accepts only line and fault options,
    // starting from *options with its faults cleared.
    static bool parse(const QStringList &args, SimOptions *options, QString *error, bool controlOnly);
};

#endif // SIMOPTIONS_H
