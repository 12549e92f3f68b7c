#include "panel/split.h"

#include <cstdint>
#include <cstring>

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

namespace {

// The first position from pos on whose byte may end a field or a line: a CR,
// a byte of 0x80 or above (a pair, which may hide a CR or a comma), and, when
// they count, a comma. Eight bytes are looked at at a time, so the bytes of a
// huge file that cannot land are passed over quickly.
qsizetype nextStop(const char *data, qsizetype pos, qsizetype length, bool commas)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto hasByte = [](std::uint64_t word, std::uint64_t pattern) {
        const std::uint64_t x = word ^ pattern; // a zero byte where word has the byte
        return (x - ones) & ~x & highs;
    };
    while (length - pos >= 8) {
        std::uint64_t word;
        memcpy(&word, data + pos, sizeof word);
        if ((word & highs) || hasByte(word, ones * '\r') || (commas && hasByte(word, ones * ',')))
            break;
        pos += 8;
    }
    for (; pos < length; ++pos) {
        const auto c = static_cast<unsigned char>(data[pos]);
        if (c == '\r' || c >= 0x80 || (commas && c == ','))
            return pos;
    }
    return length;
}

} // namespace

bool CellCutter::keeping() const { return rows_.size() < maxRows_ && fields_.size() < maxFields_; }

void CellCutter::content(const char *bytes, qsizetype length)
{
    lineEmpty_ = false;
    fieldEmpty_ = false;
    if (keeping())
        field_.append(bytes, length);
}

void CellCutter::endField()
{
    if (keeping())
        fields_.append(field_);
    field_.clear();
    fieldEmpty_ = true;
}

void CellCutter::endLine()
{
    // A line end right after a "," (or at the start of a line) gives no
    // empty field behind it.
    if (!fieldEmpty_)
        endField();
    if (rows_.size() < maxRows_)
        rows_.append(fields_);
    fields_.clear();
    field_.clear();
    lineEmpty_ = true;
    fieldEmpty_ = true;
}

void CellCutter::Feed(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype length = bytes.size();
    if (length == 0)
        return;
    qsizetype pos = 0; // scan position
    qsizetype run = 0; // start of the content not yet saved
    if (partnerNext_) {
        partnerNext_ = false;
        pos = 1; // the pair's second byte is content, whatever it is
    } else if (crPending_) {
        crPending_ = false;
        if (data[0] == '\n') {
            endLine();
            pos = run = 1;
        } else {
            content("\r", 1);
        }
    }
    auto save = [&](qsizetype end) {
        if (end > run)
            content(data + run, end - run);
    };
    while (pos < length) {
        // Past the fields that are kept a comma changes nothing: it is
        // passed over like any other byte.
        pos = nextStop(data, pos, length, keeping());
        if (pos == length)
            break;
        const auto c = static_cast<unsigned char>(data[pos]);
        if (c == '\r') {
            if (pos + 1 == length) {
                save(pos);
                crPending_ = true;
                return;
            }
            if (data[pos + 1] == '\n') {
                save(pos);
                endLine();
                pos += 2;
                run = pos;
                continue;
            }
            ++pos; // a lone CR stays in the field
        } else if (c == ',') {
            save(pos);
            lineEmpty_ = false;
            endField();
            run = ++pos;
        } else { // a byte of 0x80 or above and its partner
            if (pos + 1 == length) {
                partnerNext_ = true;
                pos = length;
            } else {
                pos += 2;
            }
        }
    }
    save(length);
}

void CellCutter::Finish()
{
    if (crPending_) {
        crPending_ = false;
        content("\r", 1);
    }
    partnerNext_ = false;
    // The rest of the text is one more line only if it is not empty.
    if (!lineEmpty_)
        endLine();
}

} // namespace panel
