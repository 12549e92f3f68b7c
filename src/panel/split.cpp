#include "panel/split.h"

#include <cstring>

namespace panel {

Splitter::Splitter(QByteArray separator, Bytes bytes, End end)
    : separator_(std::move(separator)), bytes_(std::move(bytes)), end_(std::move(end))
{
}

void Splitter::give(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    itemHasBytes_ = true;
    bytes_(bytes);
}

void Splitter::endItem()
{
    itemHasBytes_ = false;
    end_();
}

void Splitter::scan(QByteArrayView text, bool atEnd)
{
    const char *data = text.data();
    const qsizetype length = text.size();
    const qsizetype sepLength = separator_.size();
    const char *sep = separator_.constData();
    qsizetype itemStart = 0;
    qsizetype pos = 0;
    // An empty separator never matches: the whole text is one item.
    while (length - pos >= sepLength && pos < length) {
        if (sepLength > 0 && data[pos] == sep[0]
            && std::memcmp(data + pos, sep, size_t(sepLength)) == 0) {
            give(text.sliced(itemStart, pos - itemStart));
            endItem();
            pos += sepLength;
            itemStart = pos;
            continue;
        }
        if (static_cast<unsigned char>(data[pos]) >= 0x80) {
            if (pos + 1 >= length && !atEnd)
                break; // its partner byte has not arrived yet
            pos += 2;
        } else {
            pos += 1;
        }
    }
    if (atEnd) {
        give(text.sliced(itemStart));
        if (itemHasBytes_)
            endItem();
        unscanned_.clear();
        return;
    }
    // What lies before the scan position surely belongs to the current item;
    // the bytes from there on may yet start a separator.
    give(text.sliced(itemStart, pos - itemStart));
    unscanned_ = text.sliced(pos).toByteArray();
}

void Splitter::Feed(QByteArrayView bytes)
{
    if (unscanned_.isEmpty()) {
        scan(bytes, false);
        return;
    }
    QByteArray joined = unscanned_;
    joined.append(bytes);
    scan(joined, false);
}

void Splitter::Finish()
{
    const QByteArray rest = std::move(unscanned_);
    unscanned_.clear();
    scan(rest, true);
}

QList<QByteArray> SplitText(const QByteArray &text, const QByteArray &separator)
{
    QList<QByteArray> items;
    QByteArray current;
    Splitter splitter(
        separator, [&](QByteArrayView bytes) { current.append(bytes); },
        [&] { items.append(std::exchange(current, QByteArray())); });
    splitter.Feed(text);
    splitter.Finish();
    return items;
}

} // namespace panel
