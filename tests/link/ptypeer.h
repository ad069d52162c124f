#ifndef PTYPEER_H
#define PTYPEER_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// The far end of a pseudo-terminal, on its own thread so that it answers while
// the link blocks: collects the master frames the link sends and answers each
// with what the test's script returns (nothing: silence).
class PtyPeer
{
public:
    using Script = std::function<QByteArray(const QByteArray &frame, int index)>;

    PtyPeer();
    ~PtyPeer();

    bool isOpen() const { return master >= 0; }
    QString deviceName() const { return slaveName; }
    int masterFd() const { return master; }
    // Makes the port name open this terminal, through the ports folder of the settings store.
    bool linkAs(const QString &portName) const;

    void setScript(Script script);
    QList<QByteArray> frames() const;
    // Both ends closed: the device behind the port is gone.
    void hangUp();

    // Command number of a master frame (short or long), -1 when it is none.
    static int commandOf(const QByteArray &frame);

private:
    void run();
    void write(const QByteArray &bytes);

    int master = -1;
    int slave = -1;
    QString slaveName;
    std::thread thread;
    std::atomic<bool> stopping { false };
    mutable std::mutex lock;
    QList<QByteArray> received;
    Script answer;
};

#endif // PTYPEER_H
