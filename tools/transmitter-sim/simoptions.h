#ifndef SIMOPTIONS_H
#define SIMOPTIONS_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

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
    // Answer as if the request were this command (and, for 144/145, this sub-command); -1: as asked.
    int answerAsCommand = -1;
    int answerAsSubCommand = -1;
    int faultLimit = 0;
    // Only replies to this command (and, for 144/145, this sub-command) are spoilt; -1: all.
    int onlyCommand = -1;
    int onlySubCommand = -1;

    bool any() const
    {
        return silent || badChecksumEvery > 0 || wrongAddress || truncateTo >= 0 || chunkSize > 0 || noise > 0
            || lateMs > 0 || answerAsCommand >= 0;
    }
    bool appliesTo(int command, const QByteArray &data) const;
    QString answerAs() const; // "3" or "144/10"
    QString describe() const;
};

// A further transmitter on the same line (multidrop), with the defaults of the first otherwise.
struct AddedDevice
{
    int pollAddress = 0;
    quint32 deviceId = 0;
};

// Command line of the simulator; a control file holds the line and fault part of it.
struct SimOptions
{
    int pollAddress = -1; // -1: from the state file or the default
    int deviceId = -1;
    int requestPreambles = -1;
    int sensorWriteStatus = -1; // -1: the normal status byte
    QString stateFile;
    QString logFile;
    QString registerName;
    QString controlFile;
    bool exitWithParent = false;
    QVector<AddedDevice> addedDevices;
    LineOptions line;
    FaultOptions faults;

    // args[0] is the program name. controlOnly accepts only line and fault options,
    // starting from *options with its faults cleared.
    static bool parse(const QStringList &args, SimOptions *options, QString *error, bool controlOnly);
    // State file of device 0 (the first) or of the added device index - 1; empty: none.
    QString stateFileOf(int device) const;
};

#endif // SIMOPTIONS_H
