#pragma once
// Cutting an action file into lines and a line into fields.
//
// The rule, for a separator s: scanning from the first byte, where the first
// item starts, the bytes at the scan position are compared with s; a match
// ends the current item there (an empty one too) and the next starts behind
// s. Without a match the scan moves one character on, where a byte of 0x80
// or above takes the byte after it along (a GBK character), so the second
// byte of such a pair never starts a separator. The scan ends when fewer
// bytes are left than s has, or at a lead byte that is the text's last byte;
// the rest is one more item only if it is not empty.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <functional>

namespace panel {

// The items of a whole text; an empty text gives none.
QList<QByteArray> SplitText(const QByteArray &text, const QByteArray &separator);

// The same rule over a text that arrives in chunks. An item's bytes are handed
// on as soon as they are known to belong to it, and its end once it is known
// to end, so the splitter itself holds no more than a separator's length of
// the text: a huge file with endless lines costs no memory unless the
// receiver keeps what it is given.
class Splitter {
public:
    // Some bytes of the current item (never empty), in order.
    using Bytes = std::function<void(QByteArrayView bytes)>;
    // The current item is complete; the next one starts.
    using End = std::function<void()>;

    Splitter(QByteArray separator, Bytes bytes, End end);

    // Adds bytes to the text.
    void Feed(QByteArrayView bytes);
    // The text has ended: the rest is the last item if it is not empty. The
    // splitter is then ready for a new text.
    void Finish();

private:
    void scan(QByteArrayView text, bool atEnd);
    void give(QByteArrayView bytes);
    void endItem();

    QByteArray separator_;
    Bytes bytes_;
    End end_;
    QByteArray unscanned_; // at most a separator's length, or a lone lead byte
    bool itemHasBytes_ = false;
};

// The import's cut of a whole action file as it streams in: lines at CR LF,
// and within each line fields at ",", both by the rule above. Only the first
// maxRows lines and their first maxFields fields are kept; the rest streams
// past without being held, so a huge file, or a huge line of many fields,
// costs no more memory than the cells that can land.
class CellCutter {
public:
    CellCutter(qsizetype maxRows, qsizetype maxFields);

    void Feed(QByteArrayView bytes) { lines_.Feed(bytes); }
    // The text has ended: what is left becomes the last field and line.
    void Finish();
    // All maxRows lines are complete: nothing more can land.
    bool Full() const { return rows_.size() >= maxRows_; }
    // The lines cut so far, each with its kept fields; an empty line has none.
    const QList<QList<QByteArray>> &Rows() const { return rows_; }

private:
    void lineBytes(QByteArrayView bytes);
    void lineEnd();

    qsizetype maxRows_;
    qsizetype maxFields_;
    QList<QList<QByteArray>> rows_;
    QList<QByteArray> line_; // the current line's kept fields, the last one growing
    qsizetype fieldsEnded_ = 0;
    Splitter fields_;
    Splitter lines_;
};

} // namespace panel
