// Bytes from the line, each input the reply to a request it chooses: the receive buffer, the
// reply parser with its decoders, and the window's decoders of what the parser hands back.
#include "fuzzcheck.h"
#include "hart_frame.h"
#include "hart_serial.h"
#include "hartformats.h"
#include "hartserialprobe.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

const QByteArray KnownAddress = QByteArray::fromHex("110A00002A");

// Each input starts with the request its reply answers; the rest is the reply.
// Byte 0: the flags below. Byte 1: the command of a long request, or the polling address of a
// short one (command 0). Byte 2: the sub-command of a long request that carries one.
const int RequestHeaderLength = 3;
const uchar RequestLong = 0x01;
const uchar RequestAddressValid = 0x02; // the long address was already known
const uchar RequestSubCommand = 0x04; // data: the device-data marker, then the sub-command
const uchar RequestTwoWirePreambles = 0x08;

struct Request
{
    QByteArray frame;
    bool addressValid = false;
};

Hart_serial *link = nullptr;

void decodeItems(const QVector<HartDataItem> &items)
{
    QString tag;
    QString descriptor;
    QDate date;
    if (decodeTagDescriptorDate(items, &tag, &descriptor, &date)) {
        FUZZ_CHECK(tag.size() <= TagChars && descriptor.size() <= DescriptorChars);
        FUZZ_CHECK(date.isValid());
    }
    QString message;
    if (decodeMessage(items, &message))
        FUZZ_CHECK(message.size() <= MessageChars);
    quint32 number = 0;
    if (decodeUint24(items, 0, &number))
        FUZZ_CHECK(number <= MaxUint24);
    if (decodeUint24(items, DeviceNumberFirstItem, &number))
        FUZZ_CHECK(number <= MaxUint24);
    downloadSensorStepAccepted(items);
}

// The request frame as the link builds it, from the first RequestHeaderLength input bytes.
Request requestChosenBy(const uint8_t *header)
{
    const uchar flags = header[0];
    const int preambles
        = (flags & RequestTwoWirePreambles) ? HartFrame::TwoWirePreambles : HartFrame::MinPreambles;
    uchar out[HartFrame::MaxFrameLength];
    int n = 0;
    if (flags & RequestLong) {
        QVector<HartDataItem> data;
        if (flags & RequestSubCommand)
            data << HartDataItem::byte(DeviceDataMarker) << HartDataItem::byte(header[2]);
        const uchar *address = reinterpret_cast<const uchar *>(KnownAddress.constData());
        n = HartFrame::buildLongFrame(out, preambles, address, header[1], data);
    } else {
        n = HartFrame::buildShortFrame(out, preambles, header[1] & HartFrame::PollAddressMask);
    }
    Request request;
    request.frame = QByteArray(reinterpret_cast<const char *>(out), n);
    request.addressValid = flags & RequestAddressValid;
    return request;
}

// The parser on exactly length bytes, as the reply to request.
void parse(const Request &request, const unsigned char *bytes, int length)
{
    HartSerialProbe probe(*link);
    probe.setRequest(request.frame);
    probe.setLongAddress(KnownAddress, request.addressValid, HartFrame::MinPreambles);
    probe.setResultData({});
    probe.setErrorCode(ErrTimeout);
    HartFrame::RequestHeader sent;
    FUZZ_CHECK(HartFrame::readRequest(
        reinterpret_cast<const uchar *>(request.frame.constData()), request.frame.size(), &sent));

    const auto copy = FuzzCheck::exactCopy(bytes, size_t(length));
    const bool accepted
        = probe.parse(QByteArray::fromRawData(reinterpret_cast<const char *>(copy.get()), length));
    if (!accepted) {
        FUZZ_CHECK(probe.errorCode() >= ErrLength && probe.errorCode() <= ErrData);
        return;
    }
    FUZZ_CHECK(length >= 8);
    FUZZ_CHECK(probe.replyCommand() == sent.command);
    if (probe.replyCommand() == CmdReadUniqueId) {
        FUZZ_CHECK(probe.longAddressValid());
    } else {
        FUZZ_CHECK(probe.longAddressValid() == request.addressValid);
        FUZZ_CHECK(probe.longAddress() == KnownAddress);
    }
    FUZZ_CHECK(
        probe.preambleCount() >= HartFrame::MinPreambles && probe.preambleCount() <= HartFrame::MaxPreambles);
    decodeItems(probe.result().data);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    link = new Hart_serial(&app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < size_t(RequestHeaderLength)
        || size > size_t(RequestHeaderLength + 4 * HartFrame::ReceiveBufferSize))
        return 0;
    const Request request = requestChosenBy(data);
    const uint8_t *reply = data + RequestHeaderLength;
    const int length = int(size) - RequestHeaderLength;

    // The reply as it is.
    parse(request, reply, length);

    // The reply arriving twice into the receive buffer, then the buffer as the reply.
    std::unique_ptr<uchar[]> buffer(new uchar[HartFrame::ReceiveBufferSize]);
    const auto chunk = FuzzCheck::exactCopy(reply, size_t(length));
    int received
        = HartFrame::appendReceived(buffer.get(), 0, reinterpret_cast<const char *>(chunk.get()), length);
    FUZZ_CHECK(received == qMin(length, HartFrame::ReceiveBufferSize));
    received = HartFrame::appendReceived(
        buffer.get(), received, reinterpret_cast<const char *>(chunk.get()), length);
    FUZZ_CHECK(received >= 0 && received <= HartFrame::ReceiveBufferSize);
    if (length > 0)
        FUZZ_CHECK(buffer[received - 1] == reply[length - 1]);
    parse(request, buffer.get(), received);
    return 0;
}
