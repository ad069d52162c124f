/*
 * Converts text to and from packed 6-bit form, where each group of four characters' low six bits
 * is packed into three bytes.
 */
#include "sixbittext.h"

QByteArray SixBitText::pack(const QString &text, int chars)
{
    const QByteArray latin = text.toLatin1();
    QByteArray out;
    quint32 acc = 0;
    for (int i = 0; i < chars; ++i) {
        uchar c = i < latin.size() ? uchar(latin.at(i)) : ' ';
        if (c >= 'a' && c <= 'z')
            c = uchar(c - 'a' + 'A');
        acc = (acc << 6) | (c & 0x3F);
        // Bytes are emitted only after each fourth character, so with chars=6 the last two
        // characters are dropped.
        if (i % 4 == 3) {
            out.append(char(acc >> 16));
            out.append(char(acc >> 8));
            out.append(char(acc));
            acc = 0;
        }
    }
    return out;
}

QString SixBitText::unpack(const QByteArray &bytes)
{
    QString out;
    // Any trailing one or two bytes are ignored.
    for (int i = 0; i + 2 < bytes.size(); i += 3) {
        const quint32 acc
            = (quint32(uchar(bytes[i])) << 16) | (quint32(uchar(bytes[i + 1])) << 8) | uchar(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            const int code = (acc >> shift) & 0x3F;
            // Code 1 becomes 'A' (65); codes 32–63 stand for themselves.
            out.append(QChar(code < 32 ? code + 64 : code));
        }
    }
    return out;
}
