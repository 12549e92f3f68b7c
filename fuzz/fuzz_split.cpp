// Fuzzes the cutting of an action file into lines and cells. The text ends
// at the first zero byte; it is cut into lines at CR LF and each line into
// fields at ",". Import does both cuts at once with a streaming CellCutter
// fed the file's chunks as they are read (the zero byte found per chunk),
// keeping 100 lines of 4 fields; SplitText and Splitter do one cut each.
//
// Properties:
// - nothing crashes;
// - lines and fields equal an independent cut written from the rule alone
//   (support/reference_cut.h);
// - every item is an exact slice of its text: the items joined with the
//   separator give the text back (less one final separator);
// - feeding the text in random chunks gives the same lines as the whole
//   text, to Splitter and to CellCutter, and CellCutter's cells are the
//   independent cut's, limited or not.
#include "core/split.h"
#include "support/reference_cut.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "%s\n  text (%lld bytes): %s\n", what, static_cast<long long>(text.size()),
                 text.left(256).toHex(' ').constData());
    std::abort();
}

void checkSlices(const QByteArray &text, const QByteArray &sep, const QList<QByteArray> &items)
{
    const QByteArray joined = items.join(sep);
    if (joined == text)
        return;
    if (!items.isEmpty() && joined + sep == text)
        return; // a separator at the very end gives no empty item behind it
    fail("items are not exact slices of the text", text);
}

// A small generator for the chunk sizes, seeded from the input itself so a
// failure replays exactly.
struct Chunks {
    std::uint64_t state;
    qsizetype next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::uint64_t r = state >> 33;
        // Mostly tiny chunks, which split separators and byte pairs, now and
        // then a large one.
        return (r % 8 == 0) ? qsizetype(r % 4096) + 1 : qsizetype(r % 4) + 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    const QByteArray lineEnd("\r\n");
    const QByteArray comma(",");

    const QList<QByteArray> reference = testing::ReferenceCut(text, lineEnd);
    const QList<QByteArray> lines = panel::SplitText(text, lineEnd);
    if (lines != reference)
        fail("lines differ from the reference cut", text);
    if (text.isEmpty() != lines.isEmpty())
        fail("an empty text must give no lines, any other at least one", text);
    checkSlices(text, lineEnd, lines);

    // Streaming, chunk by chunk, with the zero byte found per chunk as the
    // import finds it.
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    for (char c : bytes)
        seed = (seed ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    Chunks chunks{seed};
    QList<QByteArray> streamed;
    QByteArray current;
    panel::Splitter splitter(
        lineEnd, [&](QByteArrayView piece) { current.append(piece); },
        [&] { streamed.append(std::exchange(current, QByteArray())); });
    for (qsizetype at = 0; at < bytes.size();) {
        const QByteArray chunk = bytes.mid(at, chunks.next());
        at += chunk.size();
        const qsizetype z = chunk.indexOf('\0');
        splitter.Feed(z < 0 ? chunk : chunk.left(z));
        if (z >= 0)
            break;
    }
    splitter.Finish();
    if (streamed != reference)
        fail("streamed lines differ from the reference cut", text);

    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = panel::SplitText(line, comma);
        if (fields != testing::ReferenceCut(line, comma))
            fail("fields differ from the reference cut", line);
        checkSlices(line, comma, fields);
    }

    // The import's cutter, in chunks of its own sizes: with no limits, with
    // the import's (100 lines of 4 fields) and with small ones that the fuzzer
    // reaches often.
    constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();
    const std::pair<qsizetype, qsizetype> limits[] = {{unlimited, unlimited}, {100, 4}, {3, 2}};
    for (const auto &[rows, fields] : limits) {
        panel::CellCutter cutter(rows, fields);
        for (qsizetype at = 0; at < bytes.size() && !cutter.Full();) {
            const QByteArray chunk = bytes.mid(at, chunks.next());
            at += chunk.size();
            const qsizetype z = chunk.indexOf('\0');
            cutter.Feed(z < 0 ? chunk : chunk.left(z));
            if (z >= 0)
                break;
        }
        cutter.Finish();
        if (cutter.Rows() != testing::ReferenceCells(bytes, rows, fields)) {
            std::fprintf(stderr, "limits: %lld lines of %lld fields\n", static_cast<long long>(rows),
                         static_cast<long long>(fields));
            fail("CellCutter differs from the reference cut", text);
        }
    }
    return 0;
}
