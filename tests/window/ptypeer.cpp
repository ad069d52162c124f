/*
 * Opens a non-blocking pseudo-terminal master and keeps its slave path. Each time the master
 * becomes readable, everything waiting is drained and appended to received.
 */
#include "ptypeer.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

PtyPeer::PtyPeer(QObject *parent)
    : QObject(parent)
{
    masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    // On any failure masterFd stays -1, so isOpen() is false and slavePath() stays empty.
    if (masterFd < 0)
        return;
    if (grantpt(masterFd) != 0 || unlockpt(masterFd) != 0) {
        ::close(masterFd);
        masterFd = -1;
        return;
    }
    slave = QString::fromLocal8Bit(ptsname(masterFd));
    notifier = new QSocketNotifier(masterFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PtyPeer::readMaster);
}

PtyPeer::~PtyPeer()
{
    delete notifier;
    if (masterFd >= 0)
        ::close(masterFd);
}

void PtyPeer::readMaster()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
        // The master is non-blocking, so read returns -1 once it is drained and the loop ends
        // instead of waiting.
        if (n <= 0)
            break;
        received.append(buffer, int(n));
    }
}
