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
#include <QList>

namespace panel {

// The items of a whole text; an empty text gives none.
QList<QByteArray> SplitText(const QByteArray &text, const QByteArray &separator);

// The same rule over a text that arrives in pieces, so a large file can be
// cut without holding more than the items still wanted.
class Splitter {
public:
    explicit Splitter(QByteArray separator) : separator_(std::move(separator)) {}

    // Adds bytes to the text and cuts every item that is complete.
    void Feed(const QByteArray &bytes);
    // The text has ended: the rest becomes the last item if not empty.
    void Finish();

    // Items cut so far, in order; the caller may take them away.
    QList<QByteArray> &Items() { return items_; }

private:
    void scan(bool atEnd);

    QByteArray separator_;
    QByteArray pending_; // the text from the current item's start
    qsizetype position_ = 0; // scan position within pending_
    QList<QByteArray> items_;
};

// Import's cut of a whole action file as it streams in: lines at CR LF and,
// within each line, fields at ",", each by the rule above (the pairs of a
// line are the pairs of the text, so both cuts happen in one scan). Only the
// first maxRows lines and the first maxFields fields of each are kept; the
// rest is scanned past without being held, so a huge file, or a huge line
// of many fields, costs no more memory than the cells that can land.
class CellCutter {
public:
    CellCutter(qsizetype maxRows, qsizetype maxFields) : maxRows_(maxRows), maxFields_(maxFields) {}

    void Feed(const QByteArray &bytes);
    // The text has ended: what is left becomes the last field and line.
    void Finish();
    // All maxRows lines are complete: nothing more can land.
    bool Full() const { return rows_.size() >= maxRows_; }
    // The lines cut so far, each with its fields; an empty line has none.
    const QList<QList<QByteArray>> &Rows() const { return rows_; }

private:
    bool keeping() const; // the current field is one that can land
    void content(const char *bytes, qsizetype length);
    void endField();
    void endLine();

    qsizetype maxRows_;
    qsizetype maxFields_;
    QList<QList<QByteArray>> rows_;
    QList<QByteArray> fields_; // the current line's fields that are kept
    QByteArray field_;         // the current field, while it can be kept
    bool fieldEmpty_ = true;   // nothing of the current field yet
    bool lineEmpty_ = true;    // nothing of the current line yet
    bool partnerNext_ = false; // the next byte is the second of a pair
    bool crPending_ = false;   // the last chunk ended in a CR; an LF may follow
};

} // namespace panel
