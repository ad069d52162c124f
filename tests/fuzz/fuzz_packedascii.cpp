// Packed-ASCII fields as they come back from the transmitter (tag, descriptor, message).
#include "fuzzcheck.h"
#include "hartformats.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const auto copy = FuzzCheck::exactCopy(data, size);
    const QByteArray packed = QByteArray::fromRawData(reinterpret_cast<const char *>(copy.get()), int(size));

    const QString text = unpackAscii(packed);
    const int groups = int(size) / 3;
    FUZZ_CHECK(text.size() <= groups * 4);
    for (const QChar c : text)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() <= 0x5F);
    FUZZ_CHECK(text.isEmpty() || text.back() != QLatin1Char(' '));

    // Every six-bit code survives a trip back through the packer.
    if (groups > 0)
        FUZZ_CHECK(packAscii(text, groups * 4) == packed.left(groups * 3));

    const QVector<HartDataItem> items = byteItems(packed);
    QString tag;
    QString descriptor;
    QDate date;
    if (decodeTagDescriptorDate(items, &tag, &descriptor, &date))
        FUZZ_CHECK(date.isValid());
    QString message;
    decodeMessage(items, &message);
    return 0;
}
