/*
 * Splits the line's byte stream into master request frames with a state machine that takes one
 * byte at a time. feed hunts for two or more 0xFF preambles followed by a master delimiter, then
 * collects the address, command, byte count, data and checksum. Each finished frame is appended to
 * the caller's vector and the parser starts again. Bytes met while hunting that start no frame
 * pile up in stray until takeStray collects them. expire uses the time of the last fed byte to
 * drop a frame whose bytes stopped arriving.
 */
#include "requestparser.h"

namespace {
const uchar Preamble = 0xFF;
const uchar ShortMasterDelimiter = 0x02;
const uchar LongMasterDelimiter = 0x82;
const int MinimumPreambles = 2;
} // namespace

// Clears only per-frame state. stray and lastByteMs survive, so stray bytes are still reported
// after a frame finishes or expires.
void RequestParser::reset()
{
    stage = Hunt;
    preambles = 0;
    current.clear();
    pendingPreambles.clear();
    frame = RequestFrame();
    need = 0;
}

void RequestParser::feed(const QByteArray &bytes, qint64 nowMs, QVector<RequestFrame> *frames)
{
    for (char c : bytes) {
        const uchar b = uchar(c);
        lastByteMs = nowMs;
        if (stage == Hunt) {
            if (b == Preamble) {
                ++preambles;
                pendingPreambles.append(c);
                continue;
            }
            // For example, FF FF 82 opens a long frame, while FF 82 goes to stray because one
            // preamble is below the minimum.
            if (preambles >= MinimumPreambles && (b == ShortMasterDelimiter || b == LongMasterDelimiter)) {
                current = pendingPreambles;
                current.append(c);
                pendingPreambles.clear();
                frame.longFrame = b == LongMasterDelimiter;
                stage = Address;
                need = frame.longFrame ? 5 : 1;
                continue;
            }
            // A byte that neither is a preamble nor opens a frame sends the preambles before it to
            // stray as well, and the count starts over.
            stray.append(pendingPreambles);
            stray.append(c);
            pendingPreambles.clear();
            preambles = 0;
            continue;
        }
        current.append(c);
        switch (stage) {
        case Address:
            if (frame.longFrame)
                frame.longAddress.append(c);
            else
                frame.shortAddress = b;
            if (--need == 0)
                stage = Command;
            break;
        case Command:
            frame.command = b;
            stage = Count;
            break;
        case Count:
            need = b;
            // A byte count of zero skips the Data stage and goes straight to the checksum.
            stage = need > 0 ? Data : Checksum;
            break;
        case Data:
            frame.data.append(c);
            if (--need == 0)
                stage = Checksum;
            break;
        case Checksum: {
            // The checksum covers the delimiter through the last data byte: delimiter, address (5
            // or 1 bytes), command and count make 8 or 4 bytes, plus the data. For a short frame
            // with 5 preambles and 2 data bytes, current holds 12 bytes, so start = 12 - 1 - 4 - 2
            // = 5, the delimiter's index.
            const int start = current.size() - 1 - (frame.longFrame ? 8 : 4) - frame.data.size();
            uchar x = 0;
            for (int i = start; i < current.size() - 1; ++i)
                x ^= uchar(current.at(i));
            // A frame with a bad checksum is still handed out, with checksumOk false, so the
            // caller decides what to do with it.
            frame.checksumOk = x == b;
            frame.raw = current;
            frames->append(frame);
            reset();
            break;
        }
        case Hunt:
            break;
        }
    }
}

QByteArray RequestParser::expire(qint64 nowMs, qint64 gapMs)
{
    // Acts only in the middle of a frame, and only once the gap strictly exceeds gapMs.
    if (stage == Hunt || nowMs - lastByteMs <= gapMs)
        return QByteArray();
    const QByteArray dropped = current;
    reset();
    return dropped;
}

QByteArray RequestParser::takeStray()
{
    QByteArray s = stray;
    stray.clear();
    return s;
}
