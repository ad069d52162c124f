/*
 * Gives a test direct read and write access to one Hart_serial's transaction state without going
 * through a port. It keeps only a reference, so the link must outlive the probe. Tests usually
 * seed a request frame and a known long address, then call parse or tick, and read the outcome
 * through the getters.
 */
#ifndef HARTSERIALPROBE_H
#define HARTSERIALPROBE_H

#include "hart_serial.h"

#include <QByteArray>
#include <QSerialPort>
#include <QTimer>

#include <cstring>

// Test access to the link's transaction internals. With TestTicks every tick comes from the
// test: the link still starts and stops its timer, but the timer no longer reaches it.
class HartSerialProbe
{
public:
    enum Ticks { TestTicks, TimerTicks };

    explicit HartSerialProbe(Hart_serial &link, Ticks ticks = TestTicks)
        : link(link)
    {
        // Only the link's own timeout connection is removed; the timer keeps running, and tick()
        // becomes the only way to advance the link's timed steps.
        if (ticks == TestTicks)
            QObject::disconnect(link.timer, &QTimer::timeout, &link, &Hart_serial::onTimerTimeout);
    }

    QTimer *timer() const { return link.timer; }
    QSerialPort *port() const { return link.port; }
    void tick() { link.onTimerTimeout(); }
    bool openPort() { return link.openPort(); }

    bool parse(const QByteArray &bytes, int length = -1)
    {
        // A negative length means the whole array. A shorter length makes the parser see only a
        // prefix of the bytes.
        return link.parseReply(
            reinterpret_cast<const uchar *>(bytes.constData()), length < 0 ? bytes.size() : length);
    }

    // The request frame the parsed replies answer, as if it had gone out.
    void setRequest(const QByteArray &frame)
    {
        // A frame longer than the link's send buffer is cut to fit instead of overflowing it, so a
        // parsed reply is then matched against the shortened request.
        link.txLen = qMin(frame.size(), int(sizeof link.txBuf));
        std::memcpy(link.txBuf, frame.constData(), size_t(link.txLen));
    }

    // As if a command-0 reply from the transmitter at pollAddress had taught the address.
    void setLongAddress(const QByteArray &address, bool valid, int preambles, int pollAddress = 0)
    {
        // Reads five bytes with `at`, so the address must hold at least five. Preambles and the
        // poll address are set together with it, because the reply parser checks them as a set.
        for (int i = 0; i < 5; ++i)
            link.longAddress[i] = uchar(address.at(i));
        link.longAddressValid = valid;
        link.preambleCount = preambles;
        link.learntPollAddress = uchar(pollAddress);
    }
    // Always five bytes, the size of the stored long address, whether or not it is marked valid.
    QByteArray longAddress() const { return QByteArray(reinterpret_cast<const char *>(link.longAddress), 5); }
    bool longAddressValid() const { return link.longAddressValid; }
    int learntPollAddress() const { return link.learntPollAddress; }
    int preambleCount() const { return link.preambleCount; }

    QByteArray txFrame() const { return QByteArray(reinterpret_cast<const char *>(link.txBuf), link.txLen); }
    // Copies only the first rxLen bytes, so whatever is left in the buffer past that length is not
    // shown.
    QByteArray rxBytes() const { return QByteArray(reinterpret_cast<const char *>(link.rxBuf), link.rxLen); }
    int rxLen() const { return link.rxLen; }

    HartResult result() const { return link.result; }
    void setResultData(const QVector<HartDataItem> &data) { link.result.data = data; }
    int errorCode() const { return link.errorCode; }
    void setErrorCode(int code) { link.errorCode = code; }
    uchar deviceStatus() const { return link.deviceStatus; }
    int replyCommand() const { return link.replyCommand; }

    int mode() const { return link.mode; }
    int timeoutTicks() const { return link.timeoutTicks; }
    int maxAttempts() const { return link.maxAttempts; }
    int attempts() const { return link.attempts; }
    int delayTicks() const { return link.delayTicks; }
    bool busy() const { return link.busy; }
    bool sendPending() const { return link.sendPending; }
    bool waitingReply() const { return link.waitingReply; }
    bool resultReady() const { return link.resultReady; }
    bool chainPending() const { return link.chainPending; }
    bool noReplyPending() const { return link.noReplyPending; }

private:
    Hart_serial &link;
};

#endif // HARTSERIALPROBE_H
