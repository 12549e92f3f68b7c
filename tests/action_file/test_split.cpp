// The splitting rule of action files, for lines ("\r\n") and fields (","),
// whole and streamed: a text that arrives in chunks, cut anywhere, splits
// exactly as the rule says, and so does the import's cut into cells. Beyond
// the hand-written cases the cuts are held against the tests' own cut, which
// shares no code with the program's splitter.
#include "core/split.h"
#include "support/reference_cut.h"

#include <QtTest>

using panel::CellCutter;
using panel::SplitText;
using panel::Splitter;
using testing::ReferenceCut;

using Items = QList<QByteArray>;

namespace {

// Feeds the text cut at the given places, then finishes.
Items splitInChunks(const QByteArray &text, const QByteArray &separator, const QList<int> &cuts)
{
    // An item's bytes may arrive over several calls, so they gather in current and move to items
    // only when the splitter reports the item's end. An end with no bytes before it appends an
    // empty item.
    Items items;
    QByteArray current;
    bool open = false; // bytes arrived for an item not yet ended
    Splitter splitter(
        separator,
        [&](QByteArrayView bytes) {
            // An empty view would add nothing and pass unnoticed, so it is swapped for a marker
            // text that spoils the comparison with the expected items.
            current.append(bytes.isEmpty() ? QByteArrayView("<an empty chunk>") : bytes);
            open = true;
        },
        [&] {
            items.append(std::exchange(current, QByteArray()));
            open = false;
        });
    // The cuts are offsets into the whole text, not chunk lengths. They must ascend and stay
    // within the text, or sliced() gets a negative length or runs past the end. Equal neighbours
    // give an empty chunk.
    int from = 0;
    for (int cut : cuts) {
        splitter.Feed(QByteArrayView(text).sliced(from, cut - from));
        from = cut;
    }
    splitter.Feed(QByteArrayView(text).sliced(from));
    splitter.Finish();
    // Bytes still open after Finish() mean the last item was handed out without its end. The extra
    // item makes that show up as a mismatch.
    if (open)
        items.append(QByteArrayLiteral("<bytes without an end>"));
    return items;
}

// Feeds the import's cutter the text cut at the given places, as the import
// does: no more once every line that can land is in.
QList<Items> cellsInChunks(const QByteArray &text, qsizetype maxLines, qsizetype maxFields,
                           const QList<int> &cuts)
{
    // Unlike Splitter, the cutter has no callbacks here: it collects the cells itself, and Rows()
    // is read after Finish().
    CellCutter cutter(maxLines, maxFields);
    int from = 0;
    for (int cut : cuts) {
        if (cutter.Full())
            break;
        cutter.Feed(QByteArrayView(text).sliced(from, cut - from));
        from = cut;
    }
    // This is asked again because the chunk fed last in the loop may have filled the cutter. After
    // an early break it is also what keeps the remaining text out.
    if (!cutter.Full())
        cutter.Feed(QByteArrayView(text).sliced(from));
    cutter.Finish();
    return cutter.Rows();
}

// Every way of cutting a text of n bytes to try: every chunk size, from
// single bytes to the whole text, and every cut into up to three chunks,
// empty chunks included.
QList<QList<int>> cutsToTry(int n)
{
    QList<QList<int>> all;
    // With n = 5, size 2 gives cuts 2 and 4, so chunks of 2, 2 and 1 bytes. Size n gives no cuts
    // at all: the whole text in one chunk.
    for (int size = 1; size <= n; ++size) {
        QList<int> cuts;
        for (int at = size; at < n; at += size)
            cuts.append(at);
        all.append(cuts);
    }
    // a = 0 makes the first chunk empty, a = b the middle one, b = n the last. A text of 23 bytes
    // gets 300 such pairs besides its 23 chunk sizes, so the work grows quickly with longer test
    // texts.
    for (int a = 0; a <= n; ++a) {
        for (int b = a; b <= n; ++b)
            all.append({a, b});
    }
    return all;
}

// Names the failing cuts in a test's message. Nothing after "cut at " means the text went in
// whole.
QString describe(const QList<int> &cuts)
{
    QStringList parts;
    for (int c : cuts)
        parts.append(QString::number(c));
    return QStringLiteral("cut at ") + parts.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs each slot once per row of the slot named like it with _data added, so the two names
// must stay in step.
class SplitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitsByTheRule_data();
    void splitsByTheRule();
    void chunksSplitAsTheWholeText_data();
    void chunksSplitAsTheWholeText();
    void importCutsCellsByTheRuleInAnyChunks_data();
    void importCutsCellsByTheRuleInAnyChunks();
    void splitterServesAnotherTextAfterFinish();
};

// The rows pin down two things: a separator ends an item, so bytes after the last one count only
// if there are some; and a lead byte takes the next byte with it, whatever that is.
void SplitTest::splitsByTheRule_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<Items>("items");

    const QByteArray comma(",");
    const QByteArray crlf("\r\n");
    QTest::newRow("empty text: no items") << QByteArray() << comma << Items{};
    QTest::newRow("no separator: one item") << QByteArray("80") << comma << Items{"80"};
    QTest::newRow("four fields") << QByteArray("80,100,80,120") << comma
                                 << Items{"80", "100", "80", "120"};
    QTest::newRow("separator alone: one empty item") << QByteArray(",") << comma << Items{""};
    QTest::newRow("separator first: an empty item") << QByteArray(",7") << comma << Items{"", "7"};
    QTest::newRow("two in a row: an empty item between")
        << QByteArray("80,,120") << comma << Items{"80", "", "120"};
    QTest::newRow("separator last: no empty item behind it")
        << QByteArray("80,100,") << comma << Items{"80", "100"};
    QTest::newRow("two separators last: one empty item")
        << QByteArray("80,,") << comma << Items{"80", ""};
    QTest::newRow("three separators") << QByteArray(",,,") << comma << Items{"", "", ""};
    QTest::newRow("blank kept") << QByteArray("80, 100") << comma << Items{"80", " 100"};
    // Both commas follow a lead byte and belong to its pair, so the text stays one item.
    QTest::newRow("GBK pair's second byte is no separator")
        << QByteArray("\x81,\x82,x") << comma << Items{"\x81,\x82,x"};
    QTest::newRow("GBK text splits between characters")
        << QByteArray("\xd6\xd0,\xce\xc4") << comma << Items{"\xd6\xd0", "\xce\xc4"};
    QTest::newRow("lead byte last: kept in the last item")
        << QByteArray("80,\x81") << comma << Items{"80", "\x81"};
    QTest::newRow("lead byte last after separator-like bytes")
        << QByteArray("\x81\x81\x81") << comma << Items{"\x81\x81\x81"};
    // E4 B8 make one pair and AD takes the comma as its second byte. Only the comma after the 5 is
    // left to split.
    QTest::newRow("UTF-8 three-byte character swallows the comma")
        << QByteArray("\xe4\xb8\xad,5,6") << comma << Items{"\xe4\xb8\xad,5", "6"};

    QTest::newRow("lines") << QByteArray("a\r\nb\r\n") << crlf << Items{"a", "b"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << crlf << Items{"a", "b"};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\na\r\n\r\n") << crlf
                                 << Items{"", "", "a", ""};
    QTest::newRow("lone LF stays") << QByteArray("a\nb\r\n") << crlf << Items{"a\nb"};
    QTest::newRow("lone CR stays") << QByteArray("a\rb") << crlf << Items{"a\rb"};
    // The first CR is not followed by LF, so it is an ordinary byte, and the match starts at the
    // second CR.
    QTest::newRow("CR CR LF leaves a CR") << QByteArray("a\r\r\nb") << crlf << Items{"a\r", "b"};
    QTest::newRow("CR last: fewer bytes left than the separator")
        << QByteArray("a\r\nb\r") << crlf << Items{"a", "b\r"};
    QTest::newRow("lead byte takes the CR along")
        << QByteArray("\x81\r\nb\r\nc") << crlf << Items{"\x81\r\nb", "c"};
    // AD pairs with the CR, and the LF left alone is no separator.
    QTest::newRow("UTF-8 odd bytes run on over the line end")
        << QByteArray("\xe4\xb8\xad\r\n80\r\n90") << crlf << Items{"\xe4\xb8\xad\r\n80", "90"};
    QTest::newRow("UTF-8 even bytes split") << QByteArray("\xc3\xa9\r\n80") << crlf
                                            << Items{"\xc3\xa9", "80"};
    QTest::newRow("lead byte before LF of a line end")
        << QByteArray("a\r\x81\nb\r\nc") << crlf << Items{"a\r\x81\nb", "c"};
}

void SplitTest::splitsByTheRule()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, separator);
    QFETCH(Items, items);
    // A failed QCOMPARE leaves the function, so the reference cut is compared only once SplitText
    // has passed.
    QCOMPARE(SplitText(text, separator), items);
    // The independent cut the other tests rely on says the same.
    QCOMPARE(ReferenceCut(text, separator), items);
}

void SplitTest::chunksSplitAsTheWholeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("separator");

    QTest::newRow("action lines") << QByteArray("80,100,80,120\r\n90,100\r\n") << QByteArray("\r\n");
    QTest::newRow("fields") << QByteArray("80,,80,120,55,7,") << QByteArray(",");
    // The first line end splits, but the second loses its CR to the 81 before it, so the expected
    // result is two items.
    QTest::newRow("GBK lead bytes at every boundary")
        << QByteArray("\xd6\xd0\r\n\x81,\x81\r\n\xce\xc4,\x81") << QByteArray("\r\n");
    QTest::newRow("GBK fields") << QByteArray("\xd6\xd0,\x81,\x82,,\xce") << QByteArray(",");
    // Expected are four items: one CR, two CRs, one LF and one CR. Cuts fall between a CR and its
    // LF, and after CRs that begin no separator.
    QTest::newRow("CR at boundaries") << QByteArray("\r\r\n\r\r\r\n\n\r\n\r") << QByteArray("\r\n");
    // The single character's odd third byte takes the CR, while the two characters before the
    // second line end pair up fully, so only that one splits.
    QTest::newRow("UTF-8 odd bytes") << QByteArray("\xe4\xb8\xad\r\n\xe4\xb8\xad\xe4\xb8\xad\r\nx")
                                     << QByteArray("\r\n");
}

void SplitTest::chunksSplitAsTheWholeText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, separator);
    const Items whole = ReferenceCut(text, separator);
    QCOMPARE(SplitText(text, separator), whole);

    // The loop stops at the first cuts that fail, since QVERIFY2 returns.
    for (const QList<int> &cuts : cutsToTry(int(text.size())))
        QVERIFY2(splitInChunks(text, separator, cuts) == whole, qPrintable(describe(cuts)));
}

void SplitTest::importCutsCellsByTheRuleInAnyChunks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxFields");

    // Five lines, one empty and one with six fields, so the limits of 2 lines and 2 fields, and of
    // 4 fields, are exceeded.
    const QByteArray actions("80,100,80,120\r\n90,100\r\n\r\n7,,8,9,10,11\r\n12");
    const QByteArray gbk("\xd6\xd0,\x81,\r\n\x81\r\n,\xce\xc4,,\r\n\x81");
    const QByteArray ends("\r\r\n,\r,\r\n\r\n\r,\n\r");
    QTest::newRow("action lines, the import's limits") << actions << 100 << 4;
    QTest::newRow("action lines, fewer lines and fields than given") << actions << 2 << 2;
    QTest::newRow("GBK lead bytes at every boundary") << gbk << 100 << 4;
    QTest::newRow("GBK lead bytes, one field of one line") << gbk << 1 << 1;
    QTest::newRow("CR and LF at boundaries") << ends << 100 << 4;
    QTest::newRow("CR and LF, two lines") << ends << 2 << 4;
}

void SplitTest::importCutsCellsByTheRuleInAnyChunks()
{
    QFETCH(QByteArray, text);
    QFETCH(int, maxLines);
    QFETCH(int, maxFields);
    const QList<Items> expected = testing::ReferenceCells(text, maxLines, maxFields);
    // With nothing expected, a cutter that never yields a row would pass.
    QVERIFY(!expected.isEmpty());

    for (const QList<int> &cuts : cutsToTry(int(text.size()))) {
        QVERIFY2(cellsInChunks(text, maxLines, maxFields, cuts) == expected,
                 qPrintable(describe(cuts)));
    }
}

void SplitTest::splitterServesAnotherTextAfterFinish()
{
    // A lead byte or a CR left over from one text must not reach the next.
    QByteArray joined;
    // Each '|' marks an item's end, so one string shows both the bytes and where the items stop.
    Splitter splitter(
        "\r\n", [&](QByteArrayView bytes) { joined.append(bytes); }, [&] { joined.append('|'); });
    splitter.Feed("a\r");
    splitter.Finish();
    // A CR remembered from the first text would complete a line end with this LF and swallow it.
    // The closing 81 has no partner, yet must come out before its '|'.
    splitter.Feed("\nb\x81");
    splitter.Finish();
    splitter.Feed(",c");
    splitter.Finish();
    QCOMPARE(joined, QByteArray("a\r|\nb\x81|,c|"));
}

QTEST_GUILESS_MAIN(SplitTest)
#include "test_split.moc"
