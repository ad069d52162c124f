#ifndef PTYPEER_H
#define PTYPEER_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The master side of a pseudo-terminal: a peer that reads what the tool sends and answers nothing.
class PtyPeer : public QObject
{
    Q_OBJECT

public:
    explicit PtyPeer(QObject *parent = nullptr);
    ~PtyPeer() override;

    bool isOpen() const { return masterFd >= 0; }
    QString slavePath() const { return slave; }
    QByteArray received;

private:
    void readMaster();

    int masterFd = -1;
    QString slave;
    QSocketNotifier *notifier = nullptr;
};

#endif // PTYPEER_H
