#ifndef HART_FRAME_H
#define HART_FRAME_H

#include "hart_serial.h"

#include <QVector>

// HART wire formats: request frames, data item encoding, reply data decoders.
// Pure functions, free of ports and timers.
namespace HartFrame {

const uchar Preamble = 0xFF;
const uchar ShortMasterDelimiter = 0x02;
const uchar LongMasterDelimiter = 0x82;
const uchar PollAddressBase = 0x80;
const uchar PollAddressMask = 0x3F; // a short-frame address byte: master bit, burst bit, polling address
const uchar LongFrameBit = 0x80;
const int AddressLength = 5;
const int HartShortPreambles = 5;
const int TwoWirePreambles = 20;
const int MinPreambles = 5;
const int MaxPreambles = 20;
const int ShortHeaderLength = 4; // delimiter, address, command, byte count
const int LongHeaderLength = 8; // delimiter, five address bytes, command, byte count
const int MaxFrameBody = 250; // delimiter through the last data byte
const int MaxRequestData = MaxFrameBody - LongHeaderLength;
const int MaxFrameLength = MaxPreambles + MaxFrameBody + 1;
const int ReceiveBufferSize = 1024;

uchar checksum(const uchar *bytes, int length);

// Bytes the item takes on the wire: 1, 4, or 0 for a type that is skipped.
int itemWireSize(const HartDataItem &item);
// Writes the item at out; returns itemWireSize(item).
int encodeItem(const HartDataItem &item, uchar *out);

// Command 0 in a short frame to a polling address; returns the frame length.
int buildShortFrame(uchar *out, int preambles, uchar pollAddress);
// Any other command in a long frame. Items that would carry the data past
// MaxRequestData bytes are left out whole. Returns the frame length.
int buildLongFrame(
    uchar *out, int preambles, const uchar *address, uchar command, const QVector<HartDataItem> &data);

// What a reply must answer, read back from the request frame that went out.
struct RequestHeader
{
    bool shortFrame = false;
    uchar pollAddress = 0; // short frames
    int command = -1;
    int subCommand = -1; // data byte 1 of a 144/145 request; -1 when it has none
};

// False, leaving *request as it was, when frame holds no master frame.
bool readRequest(const uchar *frame, int length, RequestHeader *request);

// A reply delimiter the master accepts: low bits 110, or (d & 0x87) == 0x81.
bool isReplyDelimiter(uchar delimiter);

enum DecodeOutcome {
    DecodeUnknownCommand, // no decoder for this command
    DecodeRefused, // the data does not have the required shape
    DecodeReplaced, // items holds the decoded items
    DecodeKept, // accepted; the previous items stay
    DecodeCutShort // a byte the decoder needs was not received
};

// Decodes the data of a reply (after the two status bytes): length bytes as the
// reply announces them, of which the first received arrived. items is written
// only with DecodeReplaced.
DecodeOutcome decodeReplyData(int command, const uchar *data, int length, int received, uchar deviceStatus,
    QVector<HartDataItem> *items);

// Appends a received chunk to a 1024-byte receive buffer holding length bytes;
// a chunk that does not fit is placed so that it ends at the end of the buffer.
// Returns the new length.
int appendReceived(uchar *buffer, int length, const char *chunk, int chunkLength);

} // namespace HartFrame

#endif // HART_FRAME_H
