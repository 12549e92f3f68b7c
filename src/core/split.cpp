#include "core/split.h"

#include <cstdint>
#include <cstring>

namespace panel {

namespace {

// The first position from pos on whose byte may end an item or pair with the
// next byte: the separator's first byte, or a byte of 0x80 or above. Eight
// bytes are looked at a time, so the long runs of plain bytes in a large
// file are passed over quickly.
qsizetype nextStop(const char *data, qsizetype pos, qsizetype length, char first)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t pattern = ones * static_cast<unsigned char>(first);
    while (length - pos >= 8) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, sizeof word);
        const std::uint64_t x = word ^ pattern; // a zero byte where word has `first`
        if ((word & highs) || ((x - ones) & ~x & highs))
            break;
        pos += 8;
    }
    for (; pos < length; ++pos) {
        const auto c = static_cast<unsigned char>(data[pos]);
        if (c >= 0x80 || c == static_cast<unsigned char>(first))
            return pos;
    }
    return length;
}

} // namespace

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
        } else if (sepLength > 0) {
            // Plain bytes cannot end the item: on to the next that might.
            pos = qMax(pos + 1, nextStop(data, pos + 1, length - sepLength + 1, sep[0]));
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

CellCutter::CellCutter(qsizetype maxRows, qsizetype maxFields)
    : maxRows_(maxRows),
      maxFields_(maxFields),
      fields_(
          QByteArrayLiteral(","),
          [this](QByteArrayView bytes) {
              if (fieldsEnded_ >= maxFields_)
                  return;
              if (line_.size() == fieldsEnded_)
                  line_.append(QByteArray());
              line_.last().append(bytes);
          },
          [this] {
              if (fieldsEnded_ < maxFields_ && line_.size() == fieldsEnded_)
                  line_.append(QByteArray()); // an empty field
              ++fieldsEnded_;
          }),
      lines_(
          QByteArrayLiteral("\r\n"), [this](QByteArrayView bytes) { lineBytes(bytes); },
          [this] { lineEnd(); })
{
}

void CellCutter::lineBytes(QByteArrayView bytes)
{
    // Once the line's last field that can land has ended, the rest of the
    // line cannot change any cell: it is not cut at all.
    if (!Full() && fieldsEnded_ < maxFields_)
        fields_.Feed(bytes);
}

void CellCutter::lineEnd()
{
    if (Full())
        return;
    fields_.Finish();
    rows_.append(std::exchange(line_, {}));
    fieldsEnded_ = 0;
}

void CellCutter::Finish()
{
    if (!Full())
        lines_.Finish();
}

} // namespace panel
