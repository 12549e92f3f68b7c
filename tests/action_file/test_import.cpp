// Import: a file chosen in the real browser lands in the table byte for byte,
// line i in row i and field j in column j, by the splitting rule; whatever
// the file holds, the table ends up as the rule says and nothing else moves.
#include "actions.h"
#include "dialogs.h"
#include "files.h"

#include "platform/editbox.h"
#include "support/modal.h"
#include "support/process_stats.h"
#include "support/reference_cut.h"
#include "support/toolkit_part.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace actionfile;
using panel::Edition;
using testing::PanelRig;

// Lets a whole expected table travel as a test-data column. The macro has to stand outside any
// namespace and spell the type in full.
Q_DECLARE_METATYPE(QList<actionfile::Row>)

namespace {

// The filler put in the table before an import. A cell that still holds it was not written, which
// a table of empty cells could not tell from a field imported as empty.
const QByteArray kOld = QByteArrayLiteral("old");
const Row kOldRow{kOld, kOld, kOld, kOld};

// GBK is not among QStringConverter's built-in encodings, so it is looked up by name and depends
// on what the Qt build supports.
QByteArray gbk(const QString &text) { return QStringEncoder("GBK").encode(text); }
// Each ASCII character becomes two bytes, one of them zero: "8" is 38 00 in little-endian and 00
// 38 in big-endian. The expected rows below depend on where that first zero byte falls.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// What the table should hold after importing a file into a table full of
// "old": the rule, by the tests' own cut, which shares no code with the
// program's.
QList<Row> byTheRule(const QByteArray &fileBytes)
{
    // Starts from the filled table and overwrites only the cells the cut returns, so a short line
    // keeps "old" in its remaining columns. The 100 and 4 asked of the cut must match the table's
    // size, because its result is used to index the rows.
    QList<Row> rows(100, kOldRow);
    const QList<QList<QByteArray>> cells = testing::ReferenceCells(fileBytes, 100, 4);
    for (int i = 0; i < cells.size(); ++i) {
        for (int j = 0; j < cells.at(i).size(); ++j)
            rows[i][j] = cells.at(i).at(j);
    }
    return rows;
}

// A file of `bytes` bytes made of `line` over and over, written a block at a
// time so that the test itself holds little of it.
void writeLargeFile(const QString &path, const QByteArray &line, qint64 bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray block;
    // The block holds whole lines only, so repeating it never splits one. A 15-byte line stops at
    // 69906 copies, which is 1048590 bytes, a little over 1 MiB.
    while (block.size() < 1024 * 1024)
        block += line;
    // Whole blocks are written until the size is reached, so the file may end up to one block
    // longer than asked. A failed check returns from this helper only, not from the test that
    // called it.
    for (qint64 written = 0; written < bytes; written += block.size())
        QCOMPARE(file.write(block), block.size());
}

} // namespace

// QtTest runs the private slots and pairs each with the slot of the same name ending in _data, so
// the two must be renamed together. Around each data row it calls init and cleanup, which give the
// row an empty folder and a fresh watchdog.
class ImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void singleLineLandsInItsRow_data();
    void singleLineLandsInItsRow();
    void wholeFileLandsByTheRule_data();
    void wholeFileLandsByTheRule();
    void shorterFileLeavesLaterRecordsAndStateAlone();
    void gbkTextShowsDecodedAndKeepsItsBytes();
    void cellBytesReachTheSerialLineUnchanged();
    void importDuringAReplayFeedsItsNextRows();
    void savedFileImportsBackExactly_data();
    void savedFileImportsBackExactly();
    void browserIsTitledInTheEditionsLanguage_data();
    void browserIsTitledInTheEditionsLanguage();

    void nothingChangesWhenNoFileIsRead_data();
    void nothingChangesWhenNoFileIsRead();
    void binaryFileLandsByTheRule();
    void largeFileImportsWithoutMemoryOfItsSize_data();
    void largeFileImportsWithoutMemoryOfItsSize();
#ifdef Q_OS_LINUX
    void readingStopsOnceAHundredLinesAreIn();
#endif

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Chooses the file in the browser and imports it.
    void importFile(const PanelRig &rig, const QString &file)
    {
        // The choice is arranged before the click because the browser is modal: the click comes
        // back only after the browser has closed and the import is done.
        ChooseInNextFileDialog(file, Press::Key);
        rig.click(Button::Import);
    }
    // One folder serves the whole run. Tests may therefore reuse file names, but only because init
    // empties it first.
    QTemporaryDir dir_;
    std::unique_ptr<ModalWatchdog> watchdog_;
};

void ImportTest::init()
{
    // A failed check in init keeps QtTest from running the test function, so no test works in a
    // folder that could not be made.
    QVERIFY(dir_.isValid());
    EmptyFolder(dir_.path());
    watchdog_.reset(new ModalWatchdog);
}

void ImportTest::cleanup()
{
    // The check uses the watchdog, so it has to come before the reset that destroys it.
    CheckDialogsLeftNothing(*watchdog_);
    watchdog_.reset();
}

void ImportTest::singleLineLandsInItsRow_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Row>("row");

    QTest::newRow("80,100,80,120") << QByteArray("80,100,80,120") << Row{"80", "100", "80", "120"};
    QTest::newRow("90,100") << QByteArray("90,100") << Row{"90", "100", kOld, kOld};
    // A field closed by a comma is written even when it is empty: the second cell loses its "old".
    QTest::newRow("80,,80,120") << QByteArray("80,,80,120") << Row{"80", "", "80", "120"};
    // Nothing follows the last comma, so there is no fourth field and the cell keeps "old". In the
    // same way the three commas below make three empty fields, not four.
    QTest::newRow("80,100,80,") << QByteArray("80,100,80,") << Row{"80", "100", "80", kOld};
    QTest::newRow(",,,") << QByteArray(",,,") << Row{"", "", "", kOld};
    // Fields after the fourth have no column and are dropped; they do not run on into the next
    // row.
    QTest::newRow("six fields") << QByteArray("80,100,80,120,55,7") << Row{"80", "100", "80", "120"};
    QTest::newRow("empty line") << QByteArray() << kOldRow;
    // Blanks belong to the field and are not trimmed.
    QTest::newRow("80, 100") << QByteArray("80, 100") << Row{"80", " 100", kOld, kOld};
}

void ImportTest::singleLineLandsInItsRow()
{
    QFETCH(QByteArray, line);
    QFETCH(Row, row);

    PanelRig rig(Edition::Chinese());
    FillTable(rig, kOld);
    const QString file = path(QStringLiteral("line.txt"));
    // The next line goes to the next row, also after an empty one.
    WriteFile(file, line + "\r\n1,2,3,4\r\n");
    importFile(rig, file);

    QCOMPARE(rig.row(1), row);
    QCOMPARE(rig.row(2), (Row{"1", "2", "3", "4"}));
    QCOMPARE(rig.row(3), kOldRow);
}

void ImportTest::wholeFileLandsByTheRule_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Row>>("rows"); // the first rows; all later ones stay "old"

    QTest::newRow("no line end after the last line")
        << QByteArray("80,100,80,120\r\n90,100,80,120")
        << QList<Row>{{"80", "100", "80", "120"}, {"90", "100", "80", "120"}};
    // Empty lines write nothing but still use up their rows: "5" is the fourth line and lands in
    // row 4, leaving rows 2 and 3 as they were.
    QTest::newRow("line ends after the last line: empty lines")
        << QByteArray("1,2,3,4\r\n\r\n\r\n5\r\n") << QList<Row>{{"1", "2", "3", "4"}, kOldRow, kOldRow,
                                                            {"5", kOld, kOld, kOld}};
    // Only CR LF ends a line, so here LF is an ordinary byte. The fourth field runs over it up to
    // the next comma, giving "120\n90", and everything after that comma is beyond the fourth
    // column.
    QTest::newRow("LF-only line ends: one line")
        << QByteArray("80,100,80,120\n90,101,81,121\n70,1,2,3\n")
        << QList<Row>{{"80", "100", "80", "120\n90"}, kOldRow};
    // The line end is the second CR with its LF; the first CR is still part of the fourth field.
    QTest::newRow("CR CR LF leaves a CR")
        << QByteArray("80,100,80,120\r\r\n1,2,3,4\r\n")
        << QList<Row>{{"80", "100", "80", "120\r"}, {"1", "2", "3", "4"}};
    // The literal is split in two because a hex escape takes in all hex digits that follow it, and
    // would swallow the 8 and the 0.
    QTest::newRow("UTF-8 byte-order mark stays in front")
        << QByteArray("\xef\xbb\xbf" "80,100,80,120\r\n")
        << QList<Row>{{"\xef\xbb\xbf" "80", "100", "80", "120"}};
    // The content is joined from pieces because a plain literal would itself end at the zero byte.
    // The field being read when that byte comes is still written; the rest of the line and the
    // next line are not.
    QTest::newRow("zero byte ends the text")
        << QByteArray("80,100") + '\0' + QByteArray(",80,120\r\n1,2,3,4\r\n") << QList<Row>{{"80", "100", kOld, kOld}, kOldRow};
    // The file starts FF FE 38 00, so the text ends after three bytes and these make up the one
    // field.
    QTest::newRow("UTF-16 with byte-order mark")
        << utf16(QStringLiteral("80,100,80,120\r\n"), QStringConverter::Utf16LE, true)
        << QList<Row>{{"\xff\xfe" "8", kOld, kOld, kOld}, kOldRow};
    // The first byte is already zero, so the text is empty and no cell changes.
    QTest::newRow("UTF-16 starting with a zero byte")
        << utf16(QStringLiteral("80,100,80,120\r\n"), QStringConverter::Utf16BE, false)
        << QList<Row>{kOldRow};
    // The bytes 38 00 leave a single "8" before the text ends.
    QTest::newRow("UTF-16 little-endian without mark")
        << utf16(QStringLiteral("80,100,80,120\r\n"), QStringConverter::Utf16LE, false)
        << QList<Row>{{"8", kOld, kOld, kOld}};
    QTest::newRow("GBK Chinese text")
        << gbk(QStringLiteral("中文,舵机,80,一二三\r\n甲,乙\r\n"))
        << QList<Row>{{gbk(QStringLiteral("中文")), gbk(QStringLiteral("舵机")), "80",
                       gbk(QStringLiteral("一二三"))},
                      {gbk(QStringLiteral("甲")), gbk(QStringLiteral("乙")), kOld, kOld}};
    // The cut reads bytes in GBK pairs. The UTF-8 form of 中 is E4 B8 AD: E4 B8 make one pair, and
    // AD pairs with whatever follows. In the first line that is the comma, which then separates
    // nothing; in the second it is the CR, so the LF is left alone and the line goes on to "7,8".
    QTest::newRow("UTF-8 odd bytes run over the comma and the line end")
        << QStringLiteral("中,5,6\r\n中\r\n7,8\r\n9").toUtf8()
        << QList<Row>{{QStringLiteral("中,5").toUtf8(), "6", kOld, kOld},
                      {QStringLiteral("中\r\n7").toUtf8(), "8", kOld, kOld},
                      {"9", kOld, kOld, kOld}};

    QByteArray many;
    QList<Row> first100;
    for (int i = 1; i <= 150; ++i) {
        const QByteArray n = QByteArray::number(i);
        many += n + "," + n + "," + n + "," + n + "\r\n";
        if (i <= 100)
            first100.append(Row{n, n, n, n});
    }
    QTest::newRow("more than 100 lines") << many << first100;
}

void ImportTest::wholeFileLandsByTheRule()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Row>, rows);

    PanelRig rig(Edition::Chinese());
    FillTable(rig, kOld);
    const QString name = path(QStringLiteral("actions.txt"));
    WriteFile(name, file);
    importFile(rig, name);

    QList<Row> expected = rows;
    while (expected.size() < 100)
        expected.append(kOldRow);
    QCOMPARE(rig.table(), expected);
    QCOMPARE(byTheRule(file), expected); // the fixture agrees with the rule
}

void ImportTest::shorterFileLeavesLaterRecordsAndStateAlone()
{
    PanelRig rig(Edition::Chinese());
    // Recording comes before the key press, so the ten rows hold 80 to 89 in the first column and
    // the slider is left at 90, the value the eleventh record shows.
    for (int i = 0; i < 10; ++i) {
        Record(rig);
        rig.keyOnSlider(1, Qt::Key_Right, 1);
    }
    // Taken before the import, to compare the later rows, the recorded text and the focus cell
    // with afterwards.
    const QList<Row> before = rig.table();
    const QByteArray actionText = rig.program().actionText;
    const platform::EGrid::Cell focus = rig.grid()->FocusCell();

    const QString file = path(QStringLiteral("three.txt"));
    WriteFile(file, "1,2,3,4\r\n5,6,7,8\r\n9,10,11,12\r\n");
    importFile(rig, file);

    QCOMPARE(rig.row(1), (Row{"1", "2", "3", "4"}));
    QCOMPARE(rig.row(2), (Row{"5", "6", "7", "8"}));
    QCOMPARE(rig.row(3), (Row{"9", "10", "11", "12"}));
    QCOMPARE(rig.table().mid(3), before.mid(3));
    QCOMPARE(rig.row(10), (Row{"89", "100", "80", "120"}));
    // Import touches cells only.
    QCOMPARE(rig.program().recordCount, 10);
    QCOMPARE(rig.program().actionText, actionText);
    QCOMPARE(rig.grid()->FocusCell(), focus);
    // The next record still goes below the recorded ones.
    Record(rig);
    QCOMPARE(rig.row(11), (Row{"90", "100", "80", "120"}));
}

void ImportTest::gbkTextShowsDecodedAndKeepsItsBytes()
{
    PanelRig rig(Edition::Chinese());
    const QString file = path(QStringLiteral("gbk.txt"));
    // GBK lead bytes run from 81 to FE, so FF and 80 start no character. A cell that was decoded
    // and encoded again would not give these bytes back.
    const QByteArray notGbk("\xff\x30\x80\x7f");
    WriteFile(file, gbk(QStringLiteral("爪舵机,大臂,")) + notGbk + "\r\n");
    importFile(rig, file);

    // The model behind the grid gives the text as the operator sees it, while rig.row() gives the
    // bytes held. The line has three fields and this table started empty, so the fourth cell is
    // empty.
    const QAbstractItemModel *model = testing::ToolkitPart<QTableView>(rig.grid())->model();
    QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("爪舵机"));
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("大臂"));
    QCOMPARE(rig.row(1), (Row{gbk(QStringLiteral("爪舵机")), gbk(QStringLiteral("大臂")), notGbk, ""}));
}

// A rig with the arm's port open and the fastest replay.
void connectArm(PanelRig &rig)
{
    // These checks return from this helper only; a test that calls it carries on after a failure
    // here.
    QVERIFY(rig.arm().ok());
    QVERIFY(rig.openPort());
    rig.speedBox()->SetContent(QStringLiteral("20"));
    // Nothing may have been sent before the replay, so that what a test takes afterwards comes
    // from the replay alone.
    QCOMPARE(rig.arm().takeSent(), QByteArray());
}

void ImportTest::cellBytesReachTheSerialLineUnchanged()
{
    PanelRig rig(Edition::Chinese());
    connectArm(rig);

    // Bytes that are no GBK text, control bytes and a Chinese character.
    const Row cells{"\xff\x01", "\x7f\x1b\xfe\xff", gbk(QStringLiteral("中")), "\x81\x40x"};
    const QString file = path(QStringLiteral("odd.txt"));
    WriteFile(file, cells[0] + "," + cells[1] + "," + cells[2] + "," + cells[3] + "\r\n");
    importFile(rig, file);
    QCOMPARE(rig.row(1), cells);

    // Must exist before the click, since the replay ends with a modal message that would otherwise
    // keep the click from returning.
    testing::ModalCloser closer;
    rig.click(Button::Run);
    // Each cell goes out as it is, followed by its column's letter: a row of 1, 2, 3, 4 is sent as
    // 1a2b3c4d.
    const QByteArray command = cells[0] + "a" + cells[1] + "b" + cells[2] + "c" + cells[3] + "d";
    QCOMPARE(rig.arm().takeSent(), command);
    QCOMPARE(closer.texts(), QStringList{QStringLiteral("运行结束")});
}

void ImportTest::importDuringAReplayFeedsItsNextRows()
{
    PanelRig rig(Edition::Chinese());
    connectArm(rig);
    Record(rig, 2);

    const QString file = path(QStringLiteral("new.txt"));
    WriteFile(file, "9,9,9,9\r\n1,2,3,4\r\n5,6,7,8\r\n");
    // The operator imports while the replay waits before its first row,
    // which it has already read.
    QTimer::singleShot(0, this, [&] {
        ChooseInNextFileDialog(file, Press::Key);
        rig.click(Button::Import);
    });
    testing::ModalCloser closer;
    // The zero timer needs a running event loop, so it fires inside this click, during the
    // replay's wait.
    rig.click(Button::Run);

    // Row 1 goes out with its recorded values although the table already shows 9s. Rows 2 and 3
    // come from the file; only two rows were recorded, so the third shows that the replay goes by
    // the table's content, not by the record count.
    const QByteArray sent = QByteArray("80a100b80c120d") + "1a2b3c4d" + "5a6b7c8d";
    QCOMPARE(rig.arm().takeSent(), sent);
    QCOMPARE(closer.texts(), QStringList{QStringLiteral("运行结束")});
    QCOMPARE(rig.row(1), (Row{"9", "9", "9", "9"}));
}

void ImportTest::savedFileImportsBackExactly_data()
{
    QTest::addColumn<bool>("savedByEnglish");
    QTest::addColumn<bool>("importedByEnglish");
    QTest::newRow("armpanel to armpanel") << false << false;
    QTest::newRow("armpanel to armpanel_en") << false << true;
    QTest::newRow("armpanel_en to armpanel") << true << false;
}

void ImportTest::savedFileImportsBackExactly()
{
    QFETCH(bool, savedByEnglish);
    QFETCH(bool, importedByEnglish);

    const QString file = path(QStringLiteral("round trip.txt"));
    QList<Row> recorded;
    {
        PanelRig saver(savedByEnglish);
        for (int k = 1; k <= 4; ++k) {
            // Slider k moves 3k steps before record k, so the four rows all differ. The last one
            // is 80+3, 100+6, 80+9 and 120+12, that is 83, 106, 89, 132.
            saver.keyOnSlider(k, Qt::Key_Right, 3 * k);
            Record(saver);
        }
        recorded = saver.table().mid(0, 4);
        ChooseInNextFileDialog(file, Press::Key);
        saver.click(Button::Save);
        // The importing side of the same program: after a clear.
        if (savedByEnglish == importedByEnglish) {
            saver.click(Button::Clear);
            importFile(saver, file);
            QCOMPARE(saver.table().mid(0, 4), recorded);
            // The saved file ends with a line end, and what follows it must not fill a fifth row.
            QCOMPARE(saver.row(5), Row());
            return;
        }
    }
    // The saving program went away with the scope above, so the file is all that passes between
    // the two.
    PanelRig importer(importedByEnglish);
    importFile(importer, file);
    QCOMPARE(importer.table().mid(0, 4), recorded);
    QCOMPARE(importer.row(5), Row());
    // Fixed numbers, so that the round trip cannot pass on two tables that are equally wrong.
    QCOMPARE(recorded.at(3), (Row{"83", "106", "89", "132"}));
}

void ImportTest::browserIsTitledInTheEditionsLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::newRow("armpanel") << false << QStringLiteral("打开文件");
    QTest::newRow("armpanel_en") << true << QStringLiteral("Open file");
}

void ImportTest::browserIsTitledInTheEditionsLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, title);
    PanelRig rig(english);
    Record(rig);
    const QList<Row> before = rig.table();
    Offered offered;
    CancelNextFileDialog(Press::Button, &offered);
    rig.click(Button::Import);
    // Without this an import that never opened a browser would pass, as the table would be
    // unchanged too.
    QVERIFY(offered.seen);
    QCOMPARE(offered.objectName, QStringLiteral("browseDialog"));
    QCOMPARE(offered.title, title);
    QCOMPARE(rig.table(), before); // cancelled: nothing changes
}

void ImportTest::nothingChangesWhenNoFileIsRead_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancelled with Esc") << "esc";
    QTest::newRow("a folder typed: the browser opens it") << "folder";
    QTest::newRow("a missing file typed: the browser refuses it") << "missing";
    QTest::newRow("an empty file") << "empty";
    QTest::newRow("the file is gone before it is read") << "vanished";
    QTest::newRow("the file became a folder before it is read") << "became folder";
}

void ImportTest::nothingChangesWhenNoFileIsRead()
{
    QFETCH(QString, how);
    PanelRig rig(Edition::Chinese());
    FillTable(rig, kOld);
    Record(rig, 2);
    const QList<Row> before = rig.table();

    // The row's name becomes part of the file name: "became folder" gives chosen-became-folder,
    // and the refusal text is searched for chosen-missing.
    const QString file = path(QStringLiteral("chosen-") + QString(how).replace(' ', '-'));
    // For "missing" nothing is made at all. The files that are not empty hold a valid line, so
    // reading one by mistake would show in row 1.
    if (how == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else if (how != QLatin1String("missing"))
        WriteFile(file, how == QLatin1String("empty") ? QByteArray() : QByteArray("1,2,3,4\r\n"));

    QString refusal;
    bool stayedOpen = false;
    WhenModalMatches(
        IsImportBrowser,
        [&](QWidget *w) {
            if (how == QLatin1String("esc")) {
                PressKey(w, Qt::Key_Escape);
                return;
            }
            // The signal comes once the browser has accepted the name and before the import opens
            // the file, which is the moment at which the file is removed or turned into a folder.
            connect(static_cast<QFileDialog *>(w), &QFileDialog::fileSelected, w, [&] {
                if (how == QLatin1String("vanished"))
                    QVERIFY(QFile::remove(file));
                if (how == QLatin1String("became folder"))
                    QVERIFY(QFile::remove(file) && QDir().mkpath(file));
            });
            TypeName(w, file);
            if (how == QLatin1String("missing"))
                AnswerNextQuestion(QDialogButtonBox::Ok, &refusal);
            PressKey(w, Qt::Key_Return);
            // A folder or a refused name leaves the browser open. It then has to be closed here,
            // or the click on Import would not return.
            stayedOpen = w->isVisible();
            if (stayedOpen)
                PressKey(w, Qt::Key_Escape);
        });
    rig.click(Button::Import);

    QCOMPARE(rig.table(), before);
    QCOMPARE(stayedOpen, how == QLatin1String("folder") || how == QLatin1String("missing"));
    if (how == QLatin1String("missing"))
        QVERIFY2(refusal.contains(QStringLiteral("chosen-missing")), qPrintable(refusal));
}

void ImportTest::binaryFileLandsByTheRule()
{
    // Bytes of every value but zero, with a line end now and then, over many
    // read chunks: lead bytes and line ends fall on chunk boundaries too.
    QByteArray bytes;
    // The fixed start value gives the same bytes on each run, so a failure can be repeated.
    quint32 state = 12345;
    while (bytes.size() < 3 * 1024 * 1024) {
        state = state * 1103515245u + 12345u;
        // The remainder is 0 to 254, so the byte is 1 to 255 and never zero. The first state is
        // 3554416254, its upper half 54236, and 1 + 54236 % 255 gives 177.
        const char b = char(1 + (state >> 16) % 255);
        bytes.append(b);
        // Adds a line end about once in 40000 bytes, some 80 over the whole 3 MiB, besides those
        // that chance produces.
        if ((state >> 8) % 40000 == 0)
            bytes.append("\r\n");
    }
    // A zero byte ends the text, so the well-formed line behind it must not land.
    bytes.append('\0');
    bytes.append("1,2,3,4\r\n");

    PanelRig rig(Edition::Chinese());
    FillTable(rig, kOld);
    const QString file = path(QStringLiteral("binary.bin"));
    WriteFile(file, bytes);
    importFile(rig, file);

    const QList<Row> expected = byTheRule(bytes);
    QVERIFY(expected.at(1) != kOldRow); // the file does reach several rows
    QCOMPARE(rig.table(), expected);
}

void ImportTest::largeFileImportsWithoutMemoryOfItsSize_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<Row>>("rows");
    QTest::newRow("action lines: the first hundred land")
        << QByteArray("80,100,80,120\r\n") << QList<Row>(100, Row{"80", "100", "80", "120"});
    // Lines ended by LF alone are no lines: the whole file is one line of
    // millions of fields, read to its end, of which four land.
    QList<Row> oneLine(100, kOldRow);
    // The fourth field takes in the LF and the 80 that begins the next repetition, up to that
    // repetition's first comma.
    oneLine[0] = Row{"80", "100", "80", "120\n80"};
    QTest::newRow("LF-only lines: one endless line") << QByteArray("80,100,80,120\n") << oneLine;
}

void ImportTest::largeFileImportsWithoutMemoryOfItsSize()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<Row>, rows);

    const QString file = path(QStringLiteral("large.txt"));
    writeLargeFile(file, line, 30 * 1024 * 1024);
    PanelRig rig(Edition::Chinese());
    FillTable(rig, kOld);
    // A first import, so that the peak below belongs to the large file alone.
    const QString small = path(QStringLiteral("small.txt"));
    WriteFile(small, "1,2,3,4\r\n");
    importFile(rig, small);
    // Refilled because the small import has just written row 1.
    FillTable(rig, kOld);
    // Where the address sanitizer keeps freed memory in quarantine the peak
    // says nothing about what the program holds.
#ifdef ARMPANEL_TEST_ASAN
    const bool measured = false;
#else
    // Resetting the peak makes the reading below start from the present level, not from a higher
    // one reached earlier.
    const bool measured = testing::ResetPeakResident();
#endif
    const qint64 peakBefore = testing::PeakResidentKiB();
    importFile(rig, file);
    const qint64 grown = testing::PeakResidentKiB() - peakBefore;
    // The bound is 8 MiB against a file of 30 MiB, so an import that held the whole file would
    // exceed it. The table is compared whether or not memory could be measured.
    if (measured)
        QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
    else
        qWarning("peak memory not measured here");
    QCOMPARE(rig.table(), rows);
}

#ifdef Q_OS_LINUX
void ImportTest::readingStopsOnceAHundredLinesAreIn()
{
    // A file far larger than the hundred lines that can land: the import
    // must stop reading once they are in, not read the rest only to drop it.
    const QString file = path(QStringLiteral("long.txt"));
    writeLargeFile(file, "80,100,80,120\r\n", 64 * 1024 * 1024);
    // Built before the count is taken, so that what the panel reads while starting is not charged
    // to the import.
    PanelRig rig(Edition::Chinese());
    const qint64 before = testing::BytesReadSoFar();
    QVERIFY(before >= 0);
    importFile(rig, file);
    const qint64 read = testing::BytesReadSoFar() - before;

    QCOMPARE(rig.table(), QList<Row>(100, Row{"80", "100", "80", "120"}));
    // The hundred lines take only 1500 bytes. The bound of 4 MiB leaves room for reading in blocks
    // and for the dialog, yet lies far below the file's 64 MiB.
    QVERIFY2(read < 4 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes were read").arg(read)));
}
#endif

int main(int argc, char **argv)
{
    // Comes before the application object, so that nothing in it has looked up the user's real
    // folders yet.
    UseFreshUserFolders();
    QApplication app(argc, argv);
    ImportTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_import.moc"
