/*
 * Builds HART request frames, reads back the header of a sent request, and tests reply delimiters.
 * Each command's reply data is decoded into items through a layout string. decodeLayout checks the
 * announced length against the layout before it looks at how many bytes arrived, so a wrongly
 * shaped reply is refused even when cut short. Received chunks are kept in a fixed buffer that
 * holds the newest bytes when it overflows.
 */
#include "hart_frame.h"

#include <cstring>

namespace {

// 0x06 & 0x07 and 0x86 & 0x07 both give 0x06; 0x81 & 0x87 gives 0x81.
const uchar ReplyLowBitsMask = 0x07;
const uchar ReplyLowBits = 0x06;
const uchar ReplyAltMask = 0x87;
const uchar ReplyAltBits = 0x81;
const int FloatSize = 4;
const int DeviceDataHeader = 3; // marker, sub-command, transmitter status
// The first byte after the header, so the calibration selector is also the first B item of its
// layout.
const int SelectorOffset = 3;
const uchar SelectorMillivolt = 0;
const uchar SelectorResistance = 1;
const int IdentityOffset = 1;
// 12 = the 14-byte count of a command-0 reply less its two status bytes: the marker plus the
// eleven items of Identity.
const int IdentityDataLength = 12;

quint32 readBigEndian32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// One byte per B and four per F: "FBFBFBF" gives 4 × 4 + 3 = 19.
int layoutSize(const char *layout)
{
    int size = 0;
    for (const char *c = layout; *c; ++c)
        size += *c == 'F' ? FloatSize : 1;
    return size;
}

// Layout letters: B one byte item, F one float item.
HartFrame::DecodeOutcome decodeLayout(
    const uchar *data, int length, int received, int offset, const char *layout, QVector<HartDataItem> *items)
{
    // The length must match exactly, so a command-3 reply that announces 20 data bytes instead of
    // 19 is refused.
    if (length != offset + layoutSize(layout))
        return HartFrame::DecodeRefused;
    if (received < length)
        return HartFrame::DecodeCutShort;
    // Cleared only once every byte is known to be there, so any other outcome leaves the caller's
    // items untouched.
    items->clear();
    const uchar *p = data + offset;
    for (const char *c = layout; *c; ++c) {
        HartDataItem item;
        if (*c == 'F') {
            item.type = ItemFloat;
            // The raw IEEE bits are kept, not a converted number; HartDataItem::toFloat reads them
            // back.
            item.value = readBigEndian32(p);
            p += FloatSize;
        } else {
            item.type = ItemByte;
            item.value = *p++;
        }
        items->append(item);
    }
    return HartFrame::DecodeReplaced;
}

const char Identity[] = "BBBBBBBBBBB";
const char Bytes3[] = "BBB";
const char Bytes21[] = "BBBBBBBBBBBBBBBBBBBBB";
const char Bytes24[] = "BBBBBBBBBBBBBBBBBBBBBBBB";
const char DynamicVars[] = "FBFBFBF";
const char OneByte[] = "B";
const char OneFloat[] = "F";
const char TwoFloats[] = "FF";
const char SensorData[] = "BBFFFBF";
const char MillivoltPoints[] = "BFF";
const char ResistancePoints[] = "BFFFF";
const char ProcessValues[] = "FFFFFF";

HartFrame::DecodeOutcome decodeDeviceData(
    const uchar *data, int length, int received, QVector<HartDataItem> *items)
{
    // Tests run in byte order, each only once the bytes it reads have arrived: marker, then
    // sub-command and status, then the layout. A zero status byte is refused.
    if (length < DeviceDataHeader)
        return HartFrame::DecodeRefused;
    if (received < 1)
        return HartFrame::DecodeCutShort;
    if (data[0] != DeviceDataMarker)
        return HartFrame::DecodeRefused;
    if (received < DeviceDataHeader)
        return HartFrame::DecodeCutShort;
    if (data[2] == 0)
        return HartFrame::DecodeRefused;
    switch (data[1]) {
    case SubSensor:
        return decodeLayout(data, length, received, DeviceDataHeader, SensorData, items);
    case SubInputCalibration:
    case SubCjc:
        return decodeLayout(data, length, received, DeviceDataHeader, TwoFloats, items);
    case SubCalibrationData:
        if (length <= SelectorOffset)
            return HartFrame::DecodeRefused;
        if (received <= SelectorOffset)
            return HartFrame::DecodeCutShort;
        // A selector other than 0 or 1 is accepted without decoding, and the previous items stay.
        if (data[SelectorOffset] == SelectorMillivolt)
            return decodeLayout(data, length, received, DeviceDataHeader, MillivoltPoints, items);
        if (data[SelectorOffset] == SelectorResistance)
            return decodeLayout(data, length, received, DeviceDataHeader, ResistancePoints, items);
        return HartFrame::DecodeKept;
    case SubProcessValues:
        return decodeLayout(data, length, received, DeviceDataHeader, ProcessValues, items);
    case SubAlarmCurrent:
        return decodeLayout(data, length, received, DeviceDataHeader, OneFloat, items);
    case SubOutputDirection:
        return decodeLayout(data, length, received, DeviceDataHeader, OneByte, items);
    default:
        return HartFrame::DecodeRefused;
    }
}

} // namespace

namespace HartFrame {

// XOR over the bytes from the delimiter through the last data byte.
uchar checksum(const uchar *bytes, int length)
{
    uchar sum = 0;
    for (int i = 0; i < length; ++i)
        sum ^= bytes[i];
    return sum;
}

int itemWireSize(const HartDataItem &item)
{
    switch (item.type) {
    case ItemByte:
        return 1;
    case ItemFloat:
        return FloatSize;
    default:
        return 0;
    }
}

// A byte item keeps only the low eight bits of value: 0x1234 goes out as 0x34.
int encodeItem(const HartDataItem &item, uchar *out)
{
    switch (item.type) {
    case ItemByte:
        out[0] = uchar(item.value & 0xFF);
        return 1;
    case ItemFloat:
        out[0] = uchar(item.value >> 24);
        out[1] = uchar(item.value >> 16);
        out[2] = uchar(item.value >> 8);
        out[3] = uchar(item.value);
        return FloatSize;
    default:
        return 0;
    }
}

// out needs room for preambles + 5 bytes. For polling address 0 the frame is 02 80 00 00 with
// checksum 0x02 ^ 0x80 = 0x82.
int buildShortFrame(uchar *out, int preambles, uchar pollAddress)
{
    std::memset(out, Preamble, size_t(preambles));
    uchar *frame = out + preambles;
    frame[0] = ShortMasterDelimiter;
    frame[1] = uchar(PollAddressBase + pollAddress);
    frame[2] = CmdReadUniqueId;
    frame[3] = 0;
    frame[ShortHeaderLength] = checksum(frame, ShortHeaderLength);
    return preambles + ShortHeaderLength + 1;
}

int buildLongFrame(
    uchar *out, int preambles, const uchar *address, uchar command, const QVector<HartDataItem> &data)
{
    std::memset(out, Preamble, size_t(preambles));
    uchar *frame = out + preambles;
    frame[0] = LongMasterDelimiter;
    std::memcpy(frame + 1, address, AddressLength);
    frame[6] = command;
    int count = 0;
    for (const HartDataItem &item : data) {
        // Stops at the first item that would pass 242 data bytes, so no later item is written even
        // if it would fit.
        if (count + itemWireSize(item) > MaxRequestData)
            break;
        count += encodeItem(item, frame + LongHeaderLength + count);
    }
    // The byte count is written only after the items, since items that do not fit change it.
    frame[7] = uchar(count);
    frame[LongHeaderLength + count] = checksum(frame, LongHeaderLength + count);
    return preambles + LongHeaderLength + count + 1;
}

bool readRequest(const uchar *frame, int length, RequestHeader *request)
{
    int d = 0;
    // Skips any run of preambles; a frame made only of preambles falls to the final false.
    while (d < length && frame[d] == Preamble)
        ++d;
    RequestHeader read;
    if (d < length && frame[d] == ShortMasterDelimiter) {
        if (d + ShortHeaderLength > length)
            return false;
        read.shortFrame = true;
        // Keeps the low six bits, the polling address, dropping the master and burst bits.
        read.pollAddress = frame[d + 1] & PollAddressMask;
        read.command = frame[d + 2];
    } else if (d < length && frame[d] == LongMasterDelimiter) {
        if (d + LongHeaderLength > length)
            return false;
        read.command = frame[d + 6];
        const int subCommandAt = d + LongHeaderLength + 1;
        // Data byte 1 is read as the sub-command only for 144/145, only with a byte count of at
        // least 2, and only when it lies inside length.
        if ((read.command == CmdReadDeviceData || read.command == CmdWriteDeviceData) && frame[d + 7] >= 2
            && subCommandAt < length)
            read.subCommand = frame[subCommandAt];
    } else {
        return false;
    }
    *request = read;
    return true;
}

bool isReplyDelimiter(uchar delimiter)
{
    return (delimiter & ReplyLowBitsMask) == ReplyLowBits || (delimiter & ReplyAltMask) == ReplyAltBits;
}

DecodeOutcome decodeReplyData(int command, const uchar *data, int length, int received, uchar deviceStatus,
    QVector<HartDataItem> *items)
{
    switch (command) {
    case CmdReadUniqueId:
        // Command 0 needs exactly 12 data bytes whose first is the marker; the items start after
        // it.
        if (length != IdentityDataLength)
            return DecodeRefused;
        if (received < 1)
            return DecodeCutShort;
        if (data[0] != DeviceDataMarker)
            return DecodeRefused;
        return decodeLayout(data, length, received, IdentityOffset, Identity, items);
    case CmdReadDynamicVars:
        return decodeLayout(data, length, received, 0, DynamicVars, items);
    case CmdWritePollAddress:
        return decodeLayout(data, length, received, 0, OneByte, items);
    case CmdReadMessage:
    case CmdWriteMessage:
        return decodeLayout(data, length, received, 0, Bytes24, items);
    case CmdReadTagDescDate:
    case CmdWriteTagDescDate:
        return decodeLayout(data, length, received, 0, Bytes21, items);
    case CmdReadFinalAssembly:
    case CmdWriteFinalAssembly:
    case CmdWriteDeviceData:
        return decodeLayout(data, length, received, 0, Bytes3, items);
    case CmdSetUpperRange:
    case CmdSetLowerRange:
        // Range-setting replies are accepted whatever their data, and the previous items stay.
        return DecodeKept;
    case CmdFixedCurrent:
        return decodeLayout(data, length, received, 0, OneFloat, items);
    case CmdTrimCurrentZero:
    case CmdTrimCurrentGain: {
        const DecodeOutcome decoded = decodeLayout(data, length, received, 0, OneFloat, items);
        // The device status follows the float as a last byte item, only when the float was
        // decoded.
        if (decoded == DecodeReplaced)
            items->append(HartDataItem::byte(deviceStatus));
        return decoded;
    }
    case CmdReadDeviceData:
        return decodeDeviceData(data, length, received, items);
    default:
        return DecodeUnknownCommand;
    }
}

// The buffer holds 1024 bytes. With length 1000 and a 100-byte chunk, the chunk goes to 924–1023
// over the older bytes and 1024 is returned. A chunk of 1024 bytes or more keeps only its last
// 1024.
int appendReceived(uchar *buffer, int length, const char *chunk, int chunkLength)
{
    if (chunkLength <= 0)
        return length;
    if (length + chunkLength < ReceiveBufferSize) {
        std::memcpy(buffer + length, chunk, size_t(chunkLength));
        return length + chunkLength;
    }
    if (chunkLength >= ReceiveBufferSize) {
        std::memcpy(buffer, chunk + chunkLength - ReceiveBufferSize, ReceiveBufferSize);
    } else {
        std::memcpy(buffer + ReceiveBufferSize - chunkLength, chunk, size_t(chunkLength));
    }
    return ReceiveBufferSize;
}

} // namespace HartFrame
