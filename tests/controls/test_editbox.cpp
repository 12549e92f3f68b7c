// The edit box: one content-changed event for every change the operator
// makes, with the box already holding the new text, and exactly one,
// synchronously, for every write from code, even of the same text.
#include "platform/dialogs.h"
#include "platform/editbox.h"
#include "platform/style.h"
#include "support/modal.h"
#include "support/toolkit_part.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using platform::EditBox;

// Code writes the text only through the box's own operations, which always
// report the change: the line edit's writers do not compile on the box.
ARMPANEL_CALL_DETECTOR(HasSetText, setText(QString()));
ARMPANEL_CALL_DETECTOR(HasInsert, insert(QString()));
ARMPANEL_CALL_DETECTOR(HasClear, clear());
static_assert(!HasSetText<EditBox>::value && !HasInsert<EditBox>::value &&
              !HasClear<EditBox>::value);
static_assert(HasSetText<QLineEdit>::value, "the detector sees the toolkit's writers");

namespace {

// A shown, focused box that records the text it held at each event.
struct WatchedBox {
    WatchedBox()
    {
        QObject::connect(&box, &EditBox::contentChanged, &box, [this] {
            seen.append(box.Content());
            if (onChange)
                onChange();
        });
        box.resize(120, 24);
        box.show();
        if (!QTest::qWaitForWindowExposed(&box))
            qWarning("box not exposed");
        box.setFocus();
    }
    EditBox box;
    QStringList seen;
    std::function<void()> onChange;
};

// The line edit inside the box, where the operator's typing lands and whose
// selection and caret are drawn.
QLineEdit *field(const EditBox &box) { return testing::ToolkitPart<QLineEdit>(&box); }

void selectAll(EditBox &box) { QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); }

QImage look(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A shown, active window with two boxes holding the same text and a button
// after them: `twin` never has a selection or the focus, so it shows what
// `box` must look like whenever `box` has no focus.
struct TwoBoxes {
    TwoBoxes()
    {
        auto *layout = new QVBoxLayout(&window);
        for (EditBox *b : {&box, &twin}) {
            b->setParent(&window);
            b->SetStored(QStringLiteral("12345"));
            b->setFixedSize(80, 20);
            layout->addWidget(b);
        }
        twin.setFocusPolicy(Qt::NoFocus);
        other.setParent(&window);
        layout->addWidget(&other);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
    }
    // The box as the operator leaves it: focused, part of its text selected
    // from the right, the caret at the selection's left end.
    bool selectSome()
    {
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
        return box.hasFocus() && field(box)->selectedText() == QLatin1String("345");
    }

    QWidget window;
    EditBox box;
    EditBox twin;
    QPushButton other{QStringLiteral("other")};
};

enum class Away { OtherWindow, MessageBox, NextControl };

} // namespace

using Act = std::function<void(EditBox &)>;
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(Away)

class EditBoxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operatorChanges_data();
    void operatorChanges();
    void codeWriteRaisesOnceEvenWhenUnchanged_data();
    void codeWriteRaisesOnceEvenWhenUnchanged();
    void storedTextRaisesNothing();
    void nestedWriteFromCodeWriteHandler();
    void nestedWriteFromOperatorChangeHandler();
    void longPasteIsKeptWhole();
    void selectionIsHiddenWithoutFocus_data();
    void selectionIsHiddenWithoutFocus();
    void ownContextMenuActsOnTheSelection();
};

void EditBoxTest::operatorChanges_data()
{
    // Each row: the stored text, what the operator does, the texts seen.
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("typing, each key") << "" << "" << Act([](EditBox &b) { QTest::keyClicks(&b, "150"); })
                                      << QStringList{"1", "15", "150"};
    QTest::newRow("backspace") << "120" << "" << Act([](EditBox &b) {
        QTest::keyClick(&b, Qt::Key_End);
        QTest::keyClick(&b, Qt::Key_Backspace);
    }) << QStringList{"12"};
    QTest::newRow("delete") << "120" << "" << Act([](EditBox &b) {
        QTest::keyClick(&b, Qt::Key_Home);
        QTest::keyClick(&b, Qt::Key_Delete);
    }) << QStringList{"20"};
    QTest::newRow("backspace on an empty box changes nothing")
        << "" << "" << Act([](EditBox &b) { QTest::keyClick(&b, Qt::Key_Backspace); }) << QStringList{};
    QTest::newRow("typing over a selection is one change") << "120" << "" << Act([](EditBox &b) {
        selectAll(b);
        QTest::keyClick(&b, Qt::Key_7);
    }) << QStringList{"7"};
    QTest::newRow("emptying by deleting a selection") << "120" << "" << Act([](EditBox &b) {
        selectAll(b);
        QTest::keyClick(&b, Qt::Key_Backspace);
    }) << QStringList{""};
    QTest::newRow("paste") << "" << "60" << Act([](EditBox &b) {
        QTest::keyClick(&b, Qt::Key_V, Qt::ControlModifier);
    }) << QStringList{"60"};
    QTest::newRow("paste over a selection") << "120" << "60" << Act([](EditBox &b) {
        selectAll(b);
        QTest::keyClick(&b, Qt::Key_V, Qt::ControlModifier);
    }) << QStringList{"60"};
    QTest::newRow("cut") << "120" << "" << Act([](EditBox &b) {
        field(b)->setSelection(1, 2);
        QTest::keyClick(&b, Qt::Key_X, Qt::ControlModifier);
    }) << QStringList{"1"};
    QTest::newRow("undo and redo") << "" << "" << Act([](EditBox &b) {
        QTest::keyClicks(&b, "5");
        QTest::keyClick(&b, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&b, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }) << QStringList{"5", "", "5"};
    QTest::newRow("a selection alone changes nothing") << "120" << "" << Act([](EditBox &b) {
        selectAll(b);
        QTest::keyClick(&b, Qt::Key_Left);
        QTest::keyClick(&b, Qt::Key_End, Qt::ShiftModifier);
    }) << QStringList{};
}

void EditBoxTest::operatorChanges()
{
    QFETCH(QString, initial);
    QFETCH(QString, clipboard);
    QFETCH(Act, act);
    QFETCH(QStringList, expected);
    WatchedBox w;
    w.box.SetStored(initial);
    QGuiApplication::clipboard()->setText(clipboard);
    act(w.box);
    QCOMPARE(w.seen, expected);
}

void EditBoxTest::codeWriteRaisesOnceEvenWhenUnchanged_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("written");
    QTest::newRow("new text") << "5" << "40";
    QTest::newRow("same text") << "40" << "40";
    QTest::newRow("empty over empty") << "" << "";
    QTest::newRow("empty over text") << "40" << "";
}

void EditBoxTest::codeWriteRaisesOnceEvenWhenUnchanged()
{
    QFETCH(QString, initial);
    QFETCH(QString, written);
    WatchedBox w;
    w.box.SetStored(initial);
    w.box.SetContent(written); // synchronous: seen before SetContent returns
    QCOMPARE(w.seen, QStringList{written});
    QCoreApplication::processEvents();
    QCOMPARE(w.seen, QStringList{written}); // and nothing posted for later
}

void EditBoxTest::storedTextRaisesNothing()
{
    WatchedBox w;
    w.box.SetStored(QStringLiteral("5"));
    QCoreApplication::processEvents();
    QVERIFY(w.seen.isEmpty());
    QCOMPARE(w.box.Content(), QStringLiteral("5"));
}

void EditBoxTest::nestedWriteFromCodeWriteHandler()
{
    WatchedBox w;
    w.onChange = [&] {
        if (w.box.Content() == QLatin1String("25"))
            w.box.SetContent(QStringLiteral("20"));
    };
    w.box.SetContent(QStringLiteral("25"));
    QCOMPARE(w.seen, (QStringList{"25", "20"}));
    QCOMPARE(w.box.Content(), QStringLiteral("20"));

    // The box still reports every later change exactly once.
    w.seen.clear();
    w.box.SetContent(QStringLiteral("20"));
    QTest::keyClick(&w.box, Qt::Key_Backspace);
    QCOMPARE(w.seen, (QStringList{"20", "2"}));
}

void EditBoxTest::nestedWriteFromOperatorChangeHandler()
{
    WatchedBox w;
    // Like a handler that brings a typed number back into its range.
    w.onChange = [&] {
        if (w.box.Content().toInt() > 20)
            w.box.SetContent(QStringLiteral("20"));
    };
    QTest::keyClicks(&w.box, "25");
    QCOMPARE(w.seen, (QStringList{"2", "25", "20"}));
    QCOMPARE(w.box.Content(), QStringLiteral("20"));

    w.seen.clear();
    QTest::keyClick(&w.box, Qt::Key_Backspace);
    QTest::keyClicks(&w.box, "1");
    QCOMPARE(w.seen, (QStringList{"2", "21", "20"}));
}

void EditBoxTest::longPasteIsKeptWhole()
{
    WatchedBox w;
    const QString big(100000, QLatin1Char('7'));
    QGuiApplication::clipboard()->setText(big);
    QTest::keyClick(&w.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.seen.size(), 1);
    QCOMPARE(w.box.Content().size(), big.size());
    QCOMPARE(w.box.Content(), big);
}

void EditBoxTest::selectionIsHiddenWithoutFocus_data()
{
    // How the box loses the focus, and whether its selection is there again
    // once the focus comes back.
    // A text written by code while the box has no focus makes the old
    // selection meaningless.
    QTest::addColumn<Away>("away");
    QTest::addColumn<QString>("writtenAway");
    QTest::addColumn<bool>("keptOnReturn");
    QTest::newRow("another window activated") << Away::OtherWindow << QString() << true;
    QTest::newRow("a message box of the program") << Away::MessageBox << QString() << true;
    QTest::newRow("Tab to the next control") << Away::NextControl << QString() << false;
    QTest::newRow("another window, text written meanwhile") << Away::OtherWindow << "6789" << false;
    QTest::newRow("a message box, text written meanwhile") << Away::MessageBox << "12345" << false;
}

void EditBoxTest::selectionIsHiddenWithoutFocus()
{
    QFETCH(Away, away);
    QFETCH(QString, writtenAway);
    QFETCH(bool, keptOnReturn);
    platform::ApplyVisualStyle();
    TwoBoxes t;
    QVERIFY(t.selectSome());
    QVERIFY(look(&t.box) != look(&t.twin)); // the selection shows while focused

    QImage away_look, twin_look;
    bool focusedAway = true;
    auto seeAway = [&] {
        focusedAway = t.box.hasFocus();
        away_look = look(&t.box);
        twin_look = look(&t.twin);
        if (!writtenAway.isNull())
            t.box.SetContent(writtenAway);
    };
    switch (away) {
    case Away::OtherWindow: {
        QWidget other;
        other.resize(100, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        seeAway();
        t.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t.window));
        break;
    }
    case Away::MessageBox: {
        testing::ModalCloser closer;
        closer.onBox = [&](QWidget *box) {
            if (QTest::qWaitForWindowActive(box))
                seeAway();
        };
        platform::ShowMessage(QStringLiteral("x"));
        QCOMPARE(closer.seen().size(), 1);
        // A window manager activates the window again; offscreen, the
        // test does.
        t.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t.window));
        break;
    }
    case Away::NextControl:
        QTest::keyClick(&t.box, Qt::Key_Tab);
        QVERIFY(t.other.hasFocus());
        seeAway();
        t.box.setFocus(Qt::ActiveWindowFocusReason); // as the window gives it back
        break;
    }

    QVERIFY(!focusedAway);
    QVERIFY(!away_look.isNull());
    QCOMPARE(away_look, twin_look); // drawn exactly as a box with nothing selected
    QTRY_VERIFY(t.box.hasFocus());
    QCOMPARE(t.box.Content(), writtenAway.isNull() ? QStringLiteral("12345") : writtenAway);
    if (keptOnReturn) {
        // Back as it was left, the caret too: typing replaces the selection.
        QCOMPARE(field(t.box)->selectedText(), QStringLiteral("345"));
        QCOMPARE(field(t.box)->cursorPosition(), 2);
        QVERIFY(look(&t.box) != look(&t.twin));
        QTest::keyClicks(&t.box, "9");
        QCOMPARE(t.box.Content(), QStringLiteral("129"));
    } else {
        QVERIFY(!field(t.box)->hasSelectedText());
    }
}

void EditBoxTest::ownContextMenuActsOnTheSelection()
{
    // The box's own menu takes no focus from it: the selection stays in
    // view, and the menu's Copy copies it.
    platform::ApplyVisualStyle();
    TwoBoxes t;
    QVERIFY(t.selectSome());
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    QContextMenuEvent ask(QContextMenuEvent::Mouse, t.box.rect().center(),
                          t.box.mapToGlobal(t.box.rect().center()));
    QApplication::sendEvent(&t.box, &ask);
    QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(field(t.box)->selectedText(), QStringLiteral("345"));
    QVERIFY(look(&t.box) != look(&t.twin));
    // The Copy item, told by the shortcut it shows in any language.
    const QString copyKeys = QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
    QAction *copy = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().endsWith(QLatin1Char('\t') + copyKeys))
            copy = action;
    QVERIFY(copy);
    QVERIFY(copy->isEnabled());
    copy->trigger();
    menu->close();
    QTRY_VERIFY(!menu);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("345"));
    // Offscreen, the menu took the window's activation with it; a window
    // manager leaves it, or gives it back.
    t.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.window));
    QTRY_VERIFY(t.box.hasFocus());
    QCOMPARE(field(t.box)->selectedText(), QStringLiteral("345"));
}

QTEST_MAIN(EditBoxTest)
#include "test_editbox.moc"
