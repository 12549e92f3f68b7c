#pragma once
// The cut of an action file into lines and fields, written from the rule
// alone and apart from the program's own splitter, so that the tests and the
// fuzz targets hold the program's cut against something it does not share.
// Plain and slow on purpose; Qt Core only, so the fuzz build can use it.
//
// The rule, for a separator s: compare at the scan position; on a match cut
// an item there (an empty one too) and go on behind the separator; otherwise
// step one character, where a byte of 0x80 or above takes the next byte along;
// stop when fewer bytes are left than the separator has, or at a lead byte
// that is the last byte; the rest is an item if it is not empty.
#include <QByteArray>
#include <QList>

namespace testing {

inline QList<QByteArray> ReferenceCut(const QByteArray &text, const QByteArray &separator)
{
    QList<QByteArray> items;
    qsizetype start = 0;
    qsizetype pos = 0;
    while (text.size() - pos >= separator.size()) {
        if (text.mid(pos, separator.size()) == separator) {
            items.append(text.mid(start, pos - start));
            pos += separator.size();
            start = pos;
        } else if (static_cast<unsigned char>(text[pos]) >= 0x80) {
            if (pos + 1 == text.size())
                break;
            pos += 2;
        } else {
            pos += 1;
        }
    }
    if (start < text.size())
        items.append(text.mid(start));
    return items;
}

// What an import lands from a file's bytes: the text up to its first zero
// byte, cut into lines at CR LF and each line into fields at ","; of those,
// the first maxLines lines and of each its first maxFields fields. An empty
// line has no fields.
inline QList<QList<QByteArray>> ReferenceCells(const QByteArray &fileBytes, qsizetype maxLines,
                                               qsizetype maxFields)
{
    const qsizetype zero = fileBytes.indexOf('\0');
    const QByteArray text = zero < 0 ? fileBytes : fileBytes.left(zero);
    QList<QList<QByteArray>> rows;
    for (const QByteArray &line : ReferenceCut(text, QByteArrayLiteral("\r\n"))) {
        if (rows.size() >= maxLines)
            break;
        rows.append(ReferenceCut(line, QByteArrayLiteral(",")).mid(0, maxFields));
    }
    return rows;
}

} // namespace testing
