#ifndef REQUESTPARSER_H
#define REQUESTPARSER_H

#include <QByteArray>
#include <QVector>

// One master frame as it came off the line.
struct RequestFrame
{
    QByteArray raw; // preambles through checksum, as received
    bool longFrame = false;
    quint8 shortAddress = 0;
    QByteArray longAddress;
    quint8 command = 0;
    QByteArray data;
    bool checksumOk = false;
};

// Finds master frames (at least two 0xFF, then 0x02 or 0x82) in the byte stream
// of the line; anything else is collected as stray bytes.
class RequestParser
{
public:
    // Feeds bytes that arrived at nowMs; complete frames are appended to frames.
    void feed(const QByteArray &bytes, qint64 nowMs, QVector<RequestFrame> *frames);
    // A frame left half-way for longer than gapMs is dropped; returns its bytes (empty if none).
    QByteArray expire(qint64 nowMs, qint64 gapMs);
    // Bytes that belonged to no frame since the last call.
    QByteArray takeStray();
    bool inFrame() const { return stage != Hunt; }

private:
    enum Stage { Hunt, Address, Command, Count, Data, Checksum };
    void reset();

    Stage stage = Hunt;
    int preambles = 0;
    QByteArray current;
    QByteArray pendingPreambles;
    QByteArray stray;
    RequestFrame frame;
    int need = 0;
    qint64 lastByteMs = 0;
};

#endif // REQUESTPARSER_H
