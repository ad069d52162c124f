#ifndef SIMPROCESS_H
#define SIMPROCESS_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One request frame as the simulated transmitter read it.
struct WireFrame
{
    double seconds = 0; // simulator clock when the frame was complete
    uchar delimiter = 0;
    bool longFrame = false;
    uchar addressByte = 0; // first address byte as sent (short frames: master bit and polling address)
    int pollAddress = -1; // short frames
    QByteArray longAddress; // long frames
    int command = -1;
    QByteArray data;
};

// Float of a request's data at the given offset (big-endian IEEE single).
float wireFloat(const QByteArray &data, int at);
QByteArray wireBytes(float value);

// Runs the simulated transmitter for a test: registers it under a COM name in a
// given XDG_CONFIG_HOME, waits until it listens, reads its frame log and state,
// switches its faults at run time and stops it.
class SimProcess : public QObject
{
    Q_OBJECT

public:
    explicit SimProcess(QObject *parent = nullptr);
    ~SimProcess() override;

    static QString executable();

    // Written as the simulator's state file before start (any subset of its keys).
    void setInitialState(const QJsonObject &state) { initialState = state; }
    // How start() gets signals to the simulator before it can have set up any handling of them.
    enum StartSignalWay {
        SignalWhileReadingState, // sent while it reads its state file, then a pipe that start() feeds
        SignalBlockedByParent // sent at once, kept pending by the signal mask it inherits from start()
    };
    void setStartSignals(const QList<int> &numbers, StartSignalWay way = SignalWhileReadingState)
    {
        startSignals = numbers;
        startSignalWay = way;
    }

    // configHome becomes the simulator's XDG_CONFIG_HOME; the log, state and control
    // files go to configHome/transmitter-sim. arguments are further simulator flags.
    bool start(const QString &configHome, const QString &portName, const QStringList &arguments = {},
        int timeoutMs = 10000);
    // SIGTERM, then waits; true when it ended by itself and removed its port entry.
    bool stop(int timeoutMs = 5000);
    // stop(), then start() with what it was last started with, keeping the state files as the
    // simulator left them.
    bool restart(int timeoutMs = 10000);
    // Waits for the simulator to end by itself; true when it ended cleanly and removed its port entry.
    bool waitForEnd(int timeoutMs = 5000);
    // SIGKILL, as when the device goes away: the port entry is left dangling, and opens nothing
    // until a simulator registers under that name again.
    bool kill(int timeoutMs = 5000);
    bool isRunning() const;

    QString ptyPath() const { return pty; }
    QString portEntry() const { return entry; }
    QString workDir() const { return dir; }
    QString errorString() const { return error; }

    QString logText() const;
    QStringList logLines() const;
    QList<QByteArray> received() const; // frames the simulator read, preambles included
    QList<QByteArray> sent() const; // replies as put on the line
    QList<WireFrame> requests() const; // received() taken apart, with the time of each
    QJsonObject state() const;
    // State of a transmitter added with --add-device N:ID, by the polling address N it was added at.
    QJsonObject addedDeviceState(int pollAddress) const;

    // Waits (running the event loop) for a log line containing text.
    bool waitForLog(const QString &text, int timeoutMs = 5000);
    // Replaces the line and fault flags at run time (e.g. {"--silent"}; {} clears all faults).
    bool setFaults(const QStringList &arguments, int timeoutMs = 5000);

private:
    // start(); with keepingState, the state files stay and no start-up signal is sent.
    bool launch(const QString &configHome, const QString &portName, const QStringList &arguments,
        int timeoutMs, bool keepingState);
    QList<QByteArray> frames(const QString &tag) const;
    bool signalWhileReadingState(int timeoutMs);

    QProcess process;
    QJsonObject initialState;
    QList<int> startSignals;
    StartSignalWay startSignalWay = SignalWhileReadingState;
    QString pty;
    QString entry;
    QString dir;
    QString error;
    QByteArray output;
    QString startedHome;
    QString startedPort;
    QStringList startedArguments;
    int controls = 0;
};

#endif // SIMPROCESS_H
