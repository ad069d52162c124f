#ifndef HARTREPLIES_H
#define HARTREPLIES_H

#include "hart_frame.h"

#include <QByteArray>

// Reply frames as a transmitter sends them, for the tests.
namespace HartReplies {

const QByteArray Address = QByteArray::fromHex("110A00002A");

inline QByteArray preambles(int n = 5)
{
    return QByteArray(n, char(0xFF));
}

inline QByteArray withChecksum(QByteArray body)
{
    body.append(char(HartFrame::checksum(reinterpret_cast<const uchar *>(body.constData()), body.size())));
    return body;
}

// data is what follows the response code and the field device status.
inline QByteArray shortReply(
    int command, const QByteArray &data, int responseCode = 0, int status = 0, int addressByte = 0x80)
{
    QByteArray body;
    body.append(char(0x06)).append(char(addressByte)).append(char(command)).append(char(data.size() + 2));
    body.append(char(responseCode)).append(char(status)).append(data);
    return preambles() + withChecksum(body);
}

inline QByteArray longReply(
    int command, const QByteArray &data, const QByteArray &address = Address, int status = 0)
{
    QByteArray body;
    body.append(char(0x86)).append(address).append(char(command)).append(char(data.size() + 2));
    body.append(char(0)).append(char(status)).append(data);
    return preambles() + withChecksum(body);
}

// The command-0 request a short reply answers.
inline QByteArray shortRequest(int pollAddress = 0)
{
    uchar out[HartFrame::MaxFrameLength];
    const int n = HartFrame::buildShortFrame(out, HartFrame::HartShortPreambles, uchar(pollAddress));
    return QByteArray(reinterpret_cast<const char *>(out), n);
}

// The long-frame request to Address that a reply answers; data as raw bytes.
inline QByteArray longRequest(int command, const QByteArray &data = QByteArray())
{
    QVector<HartDataItem> items;
    for (char c : data)
        items.append(HartDataItem::byte(uchar(c)));
    uchar out[HartFrame::MaxFrameLength];
    const int n = HartFrame::buildLongFrame(out, HartFrame::HartShortPreambles,
        reinterpret_cast<const uchar *>(Address.constData()), uchar(command), items);
    return QByteArray(reinterpret_cast<const char *>(out), n);
}

// Command-0 data: marker, manufacturer 0x11, device type 0x0A, the request
// preamble count, revisions and flags, device number 00 00 2A.
inline QByteArray identity(int requestPreambles = 5)
{
    QByteArray data = QByteArray::fromHex("FE110A05050102030400002A");
    data[3] = char(requestPreambles);
    return data;
}

inline QByteArray floatBytes(float f)
{
    uchar out[4];
    HartFrame::encodeItem(HartDataItem::real(f), out);
    return QByteArray(reinterpret_cast<const char *>(out), 4);
}

inline QByteArray deviceData(int sub, const QByteArray &payload, int status = 1)
{
    QByteArray data;
    data.append(char(DeviceDataMarker)).append(char(sub)).append(char(status)).append(payload);
    return data;
}

} // namespace HartReplies

#endif // HARTREPLIES_H
