#ifndef SIXBITTEXT_H
#define SIXBITTEXT_H

#include <QByteArray>
#include <QString>

// The 6-bit character set in which HART texts travel, four characters to three bytes.
class SixBitText
{
public:
    // Packs the first `chars` characters of text (blank-padded, upper-cased).
    static QByteArray pack(const QString &text, int chars);
    // Unpacks all of bytes (a multiple of three) into 4/3 as many characters.
    static QString unpack(const QByteArray &bytes);
};

#endif // SIXBITTEXT_H
