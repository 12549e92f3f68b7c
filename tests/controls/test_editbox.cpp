// The edit box: one content-changed event for every change the operator
// makes, with the box already holding the new text, and exactly one,
// synchronously, for every write from code, even of the same text.
#include "platform/editbox.h"

#include <QClipboard>
#include <QtTest>

#include <functional>

using platform::EditBox;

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

void selectAll(EditBox &box) { QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); }

} // namespace

using Act = std::function<void(EditBox &)>;
Q_DECLARE_METATYPE(Act)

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
        b.end(false);
        QTest::keyClick(&b, Qt::Key_Backspace);
    }) << QStringList{"12"};
    QTest::newRow("delete") << "120" << "" << Act([](EditBox &b) {
        b.home(false);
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
        b.setSelection(1, 2);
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

QTEST_MAIN(EditBoxTest)
#include "test_editbox.moc"
