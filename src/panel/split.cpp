#include "panel/split.h"

namespace panel {

void Splitter::scan(bool atEnd)
{
    const qsizetype sepLength = separator_.size();
    const char *data = pending_.constData();
    const qsizetype length = pending_.size();
    qsizetype itemStart = 0;
    qsizetype pos = position_;
    while (length - pos >= sepLength) {
        if (sepLength > 0 && memcmp(data + pos, separator_.constData(), size_t(sepLength)) == 0) {
            items_.append(pending_.mid(itemStart, pos - itemStart));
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
        if (itemStart < length)
            items_.append(pending_.mid(itemStart));
        pending_.clear();
        position_ = 0;
        return;
    }
    // Keep only the unfinished item.
    pending_.remove(0, itemStart);
    position_ = pos - itemStart;
}

void Splitter::Feed(const QByteArray &bytes)
{
    pending_.append(bytes);
    scan(false);
}

void Splitter::Finish() { scan(true); }

QList<QByteArray> SplitText(const QByteArray &text, const QByteArray &separator)
{
    Splitter splitter(separator);
    splitter.Feed(text);
    splitter.Finish();
    return std::move(splitter.Items());
}

} // namespace panel
