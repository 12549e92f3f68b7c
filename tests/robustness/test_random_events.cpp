// A random operator: thousands of clicks, key presses, limit texts, slider
// moves, table edits, port picks and dialogs, in both editions, with the port
// open on a pseudo-terminal. The operator acts from a timer, so while a
// replay waits its actions run nested inside the wait, as a real operator's
// would. After every action each slider keeps minimum < maximum and
// minimum <= position <= maximum, and its label shows its position.
//
// The run is seeded and prints its seed; ARMPANEL_RANDOM_SEED replays one,
// ARMPANEL_RANDOM_ACTIONS sets how many actions each edition gets. Replays
// overlap the operator in time, so a seed repeats the same actions but not
// always at the same point of a replay.
#include "panel/panel.h"
#include "platform/combobox.h"
#include "platform/editbox.h"
#include "platform/egrid.h"
#include "platform/superbar.h"
#include "platform/window.h"
#include "support/rig.h"
#include "support/slider_parts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <iterator>

using panel::Panel;
using testing::Button;
using testing::PanelRig;

namespace {

quint32 chosenSeed()
{
    bool ok = false;
    const quint32 fromEnv = qEnvironmentVariable("ARMPANEL_RANDOM_SEED").toUInt(&ok);
    return ok ? fromEnv : QRandomGenerator::global()->generate();
}

int chosenActions()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("ARMPANEL_RANDOM_ACTIONS", &ok);
    return ok && fromEnv > 0 ? fromEnv : 3000;
}

// Types a text character by character, any character (QTest::keyClicks
// knows ASCII only).
void typeText(QWidget *target, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class Operator {
public:
    Operator(PanelRig &rig, quint32 seed, int actions, QStringList importFiles, QString saveFolder)
        : rig_(rig), program_(rig.program()), window_(rig.window()), random_(seed), target_(actions),
          importFiles_(std::move(importFiles)), saveFolder_(std::move(saveFolder))
    {
        for (int k = 1; k <= 4; ++k) {
            sliders_.append(rig.slider(k));
            labels_.append(rig.positionLabel(k));
        }
        for (int b = 1; b <= 8; ++b)
            boxes_.append(rig.limitBox(b));
        boxes_.append(rig.speedBox());
        boxes_.append(rig.cyclesBox());
        for (QPushButton *button : window_->findChildren<QPushButton *>()) {
            if (button->isVisible())
                buttons_.append(button);
        }
        grid_ = rig.grid();
        delayRange_ = program_.edition().speedFactorMs == 200 ? qMakePair(199, 4000) : qMakePair(49, 1000);
    }

    // Acts step after step from the event loop until stopped. Each step
    // schedules the next before it acts, so that when an action blocks (a
    // replay's wait, a dialog) the next step runs inside it.
    void start()
    {
        running_ = true;
        schedule();
    }
    void stop() { running_ = false; }

    bool finished() const { return done_ >= target_; }
    int done() const { return done_; }
    const QString &failure() const { return failure_; }

private:
    void schedule()
    {
        QTimer::singleShot(0, &context_, [this] {
            if (!running_)
                return;
            schedule();
            tick();
        });
    }

    // One step of the operator: deal with whatever is modal, else act.
    void tick()
    {
        if (!failure_.isEmpty())
            return;
        if (QWidget *popup = QApplication::activePopupWidget()) {
            answerPopup(popup);
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            answerModal(modal);
            return;
        }
        if (finished()) {
            // Winding down: end any replay so that the test can finish.
            if (program_.replaying())
                click(rig_.button(Button::Stop));
            return;
        }
        ++done_;
        act();
        check();
    }

    int pick(int n) { return int(random_.bounded(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    void note(const QString &what)
    {
        log_.append(what);
        if (log_.size() > 30)
            log_.removeFirst();
    }

    void click(QWidget *target, QPoint at = {})
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, at.isNull() ? target->rect().center() : at);
    }

    QString numberText()
    {
        switch (pick(10)) {
        case 0: return QString::number(pick(800) - 300);
        case 1: return QString::number(qint32(random_.generate()));
        case 2: return QString();
        case 3: return QString::number(qint64(random_.generate64()));
        case 4: { // full-width digits
            QString wide;
            for (QChar c : QString::number(pick(400) - 100))
                wide.append(c == u'-' ? QChar(0xFF0D) : QChar(0xFF10 + (c.unicode() - u'0')));
            return wide;
        }
        case 5: {
            static const QString alphabet = QStringLiteral(" -+.eEdD0123456789abc，。９\t");
            QString junk;
            for (int i = pick(8); i > 0; --i)
                junk.append(alphabet.at(pick(int(alphabet.size()))));
            return junk;
        }
        case 6: return QString::number(pick(200)) + QStringLiteral("abc");
        case 7: return QStringLiteral("1e") + QString::number(pick(400));
        case 8: return QString::number(4294967296.0 + pick(400), 'f', 0);
        default: return QString::number(pick(4000) / 10.0 - 50.0);
        }
    }

    QString speedText()
    {
        static const QStringList speeds = {"20", "19", "18", "15", "20", "25", "1", "0", "abc", "",
                                           "19.99", "20.00000005", "２０", "-3"};
        return speeds.at(pick(int(speeds.size())));
    }

    QString cyclesText()
    {
        static const QStringList cycles = {"1", "2", "0", "-2", "x", "", "3", "1.9", "4294967297"};
        return cycles.at(pick(int(cycles.size())));
    }

    // Types into a box as an operator does: the whole text over a selection,
    // one more character, or one deleted.
    void typeInto(platform::EditBox *box, const QString &text)
    {
        box->setFocus();
        switch (pick(3)) {
        case 0:
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            typeText(box, text);
            break;
        case 1:
            typeText(box, text.isEmpty() ? QStringLiteral("7") : text.left(1));
            break;
        default:
            QTest::keyClick(box, Qt::Key_Backspace);
            break;
        }
    }

    void act()
    {
        switch (pick(12)) {
        case 0:
        case 1: { // a key on a slider
            static const Qt::Key keys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,
                                           Qt::Key_Down,   Qt::Key_PageUp,   Qt::Key_PageDown,
                                           Qt::Key_Home,   Qt::Key_End};
            const int k = pick(4);
            const Qt::Key key = keys[pick(8)];
            note(QStringLiteral("slider %1 key %2").arg(k + 1).arg(int(key), 0, 16));
            sliders_[k]->setFocus();
            QTest::keyClick(sliders_[k], key);
            break;
        }
        case 2: { // the mouse on a slider: an arrow, the track or a drag
            const int k = pick(4);
            platform::SuperBar *bar = sliders_[k];
            const QRect groove = testing::Track(bar);
            switch (pick(3)) {
            case 0: {
                const auto part = chance(50) ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
                note(QStringLiteral("slider %1 arrow %2").arg(k + 1).arg(int(part)));
                click(bar, testing::ScrollBarPart(bar, part).center());
                break;
            }
            case 1: {
                const QPoint at(groove.left() + pick(qMax(1, groove.width())), groove.center().y());
                note(QStringLiteral("slider %1 track at %2").arg(k + 1).arg(at.x()));
                click(bar, at);
                break;
            }
            default: {
                const QPoint from = testing::Thumb(bar).center();
                const int to = groove.left() - 10 + pick(groove.width() + 20);
                note(QStringLiteral("slider %1 drag %2 to %3").arg(k + 1).arg(from.x()).arg(to));
                QTest::mousePress(bar, Qt::LeftButton, {}, from);
                const int steps = 1 + pick(6);
                for (int s = 1; s <= steps; ++s)
                    QTest::mouseMove(bar, QPoint(from.x() + (to - from.x()) * s / steps, from.y()));
                QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(to, from.y()));
                break;
            }
            }
            break;
        }
        case 3:
        case 4: { // a limit box
            const int b = pick(8);
            const QString text = numberText();
            note(QStringLiteral("limit box %1 text '%2'").arg(b + 1).arg(text));
            typeInto(boxes_[b], text);
            break;
        }
        case 5: { // the speed or the cycles box
            const bool speed = chance(60);
            const QString text = speed ? speedText() : cyclesText();
            note(QStringLiteral("%1 box '%2'").arg(speed ? "speed" : "cycles", text));
            typeInto(boxes_[speed ? 8 : 9], text);
            break;
        }
        case 6:
        case 7: { // a button
            QPushButton *button = buttons_.at(pick(int(buttons_.size())));
            note(QStringLiteral("button %1").arg(button->objectName()));
            click(button);
            break;
        }
        case 8: { // anywhere in the window
            const QPoint at(pick(window_->width()), pick(window_->height()));
            QWidget *under = window_->childAt(at);
            if (!under)
                under = window_;
            note(QStringLiteral("click at %1,%2 on %3").arg(at.x()).arg(at.y()).arg(under->objectName()));
            click(under, under->mapFrom(window_, at));
            break;
        }
        case 9: { // a key on whatever has the focus (never Esc: it closes the window)
            static const Qt::Key keys[] = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return,
                                           Qt::Key_Enter,  Qt::Key_Space,   Qt::Key_Backspace,
                                           Qt::Key_Delete, Qt::Key_F1,      Qt::Key_F2,
                                           Qt::Key_Left,   Qt::Key_Right,   Qt::Key_Up,
                                           Qt::Key_Down,   Qt::Key_Home,    Qt::Key_End,
                                           Qt::Key_5,      Qt::Key_Minus,   Qt::Key_A};
            QWidget *focus = QApplication::focusWidget();
            if (!focus)
                focus = window_;
            const Qt::Key key = keys[pick(int(std::size(keys)))];
            note(QStringLiteral("key %1 on %2").arg(int(key), 0, 16).arg(focus->objectName()));
            QTest::keyClick(focus, key);
            break;
        }
        case 10: { // edit a cell in place
            const int row = pick(12), column = pick(4);
            QAbstractItemView *view = testing::ToolkitPart<QTableView>(grid_);
            const QRect cell = view->visualRect(view->model()->index(row, column));
            if (!cell.isValid())
                break;
            const QString text = chance(70) ? numberText() : QStringLiteral("汉字,1");
            note(QStringLiteral("edit cell %1,%2 '%3'").arg(row + 1).arg(column + 1).arg(text));
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            if (QWidget *editor = QApplication::focusWidget(); editor && editor != view) {
                typeText(editor, text);
                QTest::keyClick(editor, chance(80) ? Qt::Key_Return : Qt::Key_Tab);
            }
            break;
        }
        default: { // the port list's arrow, which drops the list down
            QComboBox *list = testing::ToolkitPart<QComboBox>(rig_.portList());
            note(QStringLiteral("port list"));
            if (list)
                click(list, QPoint(list->width() - 4, list->height() / 2));
            break;
        }
        }
    }

    void answerPopup(QWidget *popup)
    {
        // An open drop-down list: pick an item, or leave it.
        note(QStringLiteral("popup %1").arg(QString::fromLatin1(popup->metaObject()->className())));
        if (auto *view = popup->findChild<QAbstractItemView *>(); view && chance(70)) {
            for (int i = pick(10); i > 0; --i)
                QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            popup->close();
        }
    }

    void answerModal(QWidget *modal)
    {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            const QList<QAbstractButton *> choices = box->buttons();
            note(QStringLiteral("box '%1'").arg(box->text().left(20)));
            if (!choices.isEmpty())
                choices.at(pick(int(choices.size())))->click();
            else
                box->close();
            return;
        }
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            QString path;
            if (files->acceptMode() == QFileDialog::AcceptSave && chance(50))
                path = saveFolder_ + QStringLiteral("/saved-%1").arg(pick(3));
            else if (files->acceptMode() == QFileDialog::AcceptOpen && chance(60))
                path = importFiles_.at(pick(int(importFiles_.size())));
            note(QStringLiteral("file dialog -> '%1'").arg(path));
            if (path.isEmpty()) {
                files->reject();
                return;
            }
            files->selectFile(path);
            QMetaObject::invokeMethod(files, "accept");
            return;
        }
        note(QStringLiteral("other modal %1").arg(modal->objectName()));
        modal->close();
    }

    void check()
    {
        for (int k = 0; k < 4; ++k) {
            const platform::SuperBar *bar = sliders_[k];
            const int min = bar->Minimum(), max = bar->Maximum(), pos = bar->Position();
            if (!(min < max) || !(min <= pos && pos <= max) || labels_[k]->text() != QString::number(pos)) {
                fail(QStringLiteral("slider %1: minimum %2, maximum %3, position %4, label '%5'")
                         .arg(k + 1)
                         .arg(min)
                         .arg(max)
                         .arg(pos)
                         .arg(labels_[k]->text()));
                return;
            }
        }
        if (program_.recordCount < 0 || program_.recordCount > 100)
            fail(QStringLiteral("recordCount %1").arg(program_.recordCount));
        if (program_.stepDelayMs < delayRange_.first || program_.stepDelayMs > delayRange_.second)
            fail(QStringLiteral("stepDelayMs %1").arg(program_.stepDelayMs));
    }

    void fail(const QString &what)
    {
        failure_ = QStringLiteral("after action %1: %2\nlast actions:\n  %3")
                       .arg(done_)
                       .arg(what, log_.join(QStringLiteral("\n  ")));
    }

    QObject context_; // ends the pending step when the operator goes
    bool running_ = false;
    PanelRig &rig_;
    Panel &program_;
    platform::Window *window_;
    QRandomGenerator random_;
    int target_;
    int done_ = 0;
    QStringList importFiles_;
    QString saveFolder_;
    QList<platform::SuperBar *> sliders_;
    QList<QLabel *> labels_;
    QList<platform::EditBox *> boxes_;
    QList<QPushButton *> buttons_;
    platform::EGrid *grid_ = nullptr;
    QPair<int, int> delayRange_;
    QStringList log_;
    QString failure_;
};

// Files for the import dialog: action lines, odd fields, binary bytes.
QStringList writeImportFiles(const QTemporaryDir &dir, QRandomGenerator &random)
{
    const QList<QByteArray> contents = {
        "80,100,80,120\r\n90,90,90,90\r\n40,170,150,170\r\n",
        QByteArray("1,2,3,4\r\n").repeated(150),
        ",,,\r\n\r\n-5,99999999999,1e400,abc\r\n\xb6\xaf,\xd7\xf7,x,y\r\n",
        [&] {
            QByteArray noise(4096, '\0');
            for (char &c : noise)
                c = char(random.bounded(256));
            return noise;
        }(),
    };
    QStringList paths;
    for (int i = 0; i < contents.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("import-%1").arg(i));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents.at(i));
        paths.append(path);
    }
    return paths;
}

} // namespace

class RandomEventsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomOperatorKeepsSlidersSound_data();
    void randomOperatorKeepsSlidersSound();
};

void RandomEventsTest::randomOperatorKeepsSlidersSound_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("armpanel") << false;
    QTest::newRow("armpanel_en") << true;
}

void RandomEventsTest::randomOperatorKeepsSlidersSound()
{
    QFETCH(bool, english);
    const quint32 seed = chosenSeed();
    const int actions = chosenActions();
    qInfo("seed %u, %d actions (ARMPANEL_RANDOM_SEED=%u replays this run)", seed, actions, seed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator fileRandom(seed);
    const QStringList importFiles = writeImportFiles(dir, fileRandom);

    // Start with the port open, so that commands really go out.
    PanelRig rig(english, PanelRig::Show::Shown, PanelRig::Port::Opened);
    QVERIFY(rig.arm().ok());
    QVERIFY(rig.serialPortIsOpen());
    Panel &program = rig.program();

    Operator op(rig, seed, actions, importFiles, dir.path());
    op.start();
    // The operator acts from the event loop, and replays really wait, so the
    // run takes its time: until every action is done and nothing is left
    // running or open, or something went wrong.
    const auto over = [&] {
        return (op.finished() && !program.replaying() && !QApplication::activeModalWidget()) ||
            !op.failure().isEmpty() || program.window()->IsClosed();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(over(), qPrintable(QStringLiteral("no end after %1 actions").arg(op.done())),
                              240000);
    op.stop();
    QVERIFY2(op.failure().isEmpty(),
             qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(op.failure())));
    QVERIFY2(!program.window()->IsClosed(), "the window closed itself");
    QCOMPARE(op.done(), actions);
    rig.arm().take();
}

QTEST_MAIN(RandomEventsTest)
#include "test_random_events.moc"
