// Bytes from the line: the receive buffer, the reply parser with its decoders, and the
// window's decoders of what the parser hands back.
#include "fuzzcheck.h"
#include "hart_frame.h"
#include "hart_serial.h"
#include "hartformats.h"
#include "hartserialprobe.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

const QByteArray KnownAddress = QByteArray::fromHex("110A00002A");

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

// The request that the reply claims to answer, so that the decoders are reached: command 0
// to the polling address of a short reply, else the long command (and 144/145 sub-command)
// found where a long reply carries them.
QByteArray requestNamedBy(const unsigned char *bytes, int length)
{
    const uchar *address = reinterpret_cast<const uchar *>(KnownAddress.constData());
    uchar out[HartFrame::MaxFrameLength];
    int d = 1;
    while (d < length && bytes[d] == HartFrame::Preamble)
        ++d;
    int n = 0;
    if (d + 6 < length && (bytes[d] & HartFrame::LongFrameBit)) {
        QVector<HartDataItem> data;
        if (d + 11 < length)
            data << HartDataItem::byte(DeviceDataMarker) << HartDataItem::byte(bytes[d + 11]);
        n = HartFrame::buildLongFrame(out, HartFrame::MinPreambles, address, bytes[d + 6], data);
    } else {
        const uchar poll = d + 1 < length ? bytes[d + 1] & HartFrame::PollAddressMask : 0;
        n = HartFrame::buildShortFrame(out, HartFrame::MinPreambles, poll);
    }
    return QByteArray(reinterpret_cast<const char *>(out), n);
}

// The parser on exactly length bytes, from a state a command-0 reply to KnownAddress left.
void parse(const unsigned char *bytes, int length)
{
    HartSerialProbe probe(*link);
    probe.setRequest(requestNamedBy(bytes, length));
    probe.setLongAddress(KnownAddress, true, HartFrame::MinPreambles);
    probe.setResultData({});
    probe.setErrorCode(ErrTimeout);

    const auto copy = FuzzCheck::exactCopy(bytes, size_t(length));
    const bool accepted
        = probe.parse(QByteArray::fromRawData(reinterpret_cast<const char *>(copy.get()), length));
    if (!accepted) {
        FUZZ_CHECK(probe.errorCode() >= ErrLength && probe.errorCode() <= ErrData);
        return;
    }
    FUZZ_CHECK(length >= 8);
    FUZZ_CHECK(probe.longAddressValid());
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
    if (size > size_t(4 * HartFrame::ReceiveBufferSize))
        return 0;
    const int length = int(size);

    // The input as the reply itself.
    parse(data, length);

    // The input arriving twice into the receive buffer, then the buffer as the reply.
    std::unique_ptr<uchar[]> buffer(new uchar[HartFrame::ReceiveBufferSize]);
    const auto chunk = FuzzCheck::exactCopy(data, size);
    int received
        = HartFrame::appendReceived(buffer.get(), 0, reinterpret_cast<const char *>(chunk.get()), length);
    FUZZ_CHECK(received == qMin(length, HartFrame::ReceiveBufferSize));
    received = HartFrame::appendReceived(
        buffer.get(), received, reinterpret_cast<const char *>(chunk.get()), length);
    FUZZ_CHECK(received >= 0 && received <= HartFrame::ReceiveBufferSize);
    if (length > 0)
        FUZZ_CHECK(buffer[received - 1] == data[length - 1]);
    parse(buffer.get(), received);
    return 0;
}
