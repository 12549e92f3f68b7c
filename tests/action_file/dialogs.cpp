/*
 * Drives modal dialogs from code that is itself blocked by them. A helper arms a polling timer and
 * returns at once; the caller then makes the click that opens the dialog, and the timer fires
 * inside the dialog's own event loop to inspect, fill in and close it. The file dialog and message
 * box helpers all go through WhenModalMatches and differ in what they match and do. ModalWatchdog
 * polls separately and closes whatever stays up too long, so a blocked click returns and the test
 * can report it.
 */
#include "dialogs.h"
#include "files.h"

#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace actionfile {

// Needs the application object, which owns the timer and is the context of its slot. The callables
// are copied into the slot, but pointers they captured must still be valid when the dialog
// appears, long after this call has returned.
void WhenModalMatches(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action,
                      int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (dialog && dialog->isVisible() && match(dialog)) {
            // Stopped before the action runs: typing and waiting process events, and another tick
            // would start the action again on the same dialog.
            timer->stop();
            timer->deleteLater();
            action(dialog);
            return;
        }
        // Reached only when nothing matched on this tick, so a dialog found late is still handled.
        // Giving up is silent: the action never runs, and the caller's result structs keep their
        // initial values.
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

bool IsSaveDialog(QWidget *w)
{
    auto *dialog = qobject_cast<QFileDialog *>(w);
    return dialog && dialog->acceptMode() == QFileDialog::AcceptSave;
}

bool IsImportBrowser(QWidget *w)
{
    auto *dialog = qobject_cast<QFileDialog *>(w);
    return dialog && dialog->acceptMode() == QFileDialog::AcceptOpen;
}

QLineEdit *NameField(QWidget *fileDialog)
{
    auto *dialog = qobject_cast<QFileDialog *>(fileDialog);
    if (!dialog)
        return nullptr;
    // Comparing with the dialog's own label text works in whatever language it shows; the label's
    // buddy is the field it belongs to.
    const QString label = dialog->labelText(QFileDialog::FileName);
    for (QLabel *candidate : dialog->findChildren<QLabel *>()) {
        if (candidate->text() == label)
            return qobject_cast<QLineEdit *>(candidate->buddy());
    }
    return nullptr;
}

void TypeName(QWidget *fileDialog, const QString &name)
{
    QLineEdit *edit = NameField(fileDialog);
    QVERIFY(edit);
    fileDialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fileDialog));
    edit->setFocus();
    // Select and delete empties the field of the name the dialog proposed, so the typed keys
    // replace it instead of adding to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, name);
    QCOMPARE(edit->text(), name);
}

void PressKey(QWidget *dialog, Qt::Key key)
{
    // The name field's completer may have opened its list; as an operator
    // would, close it first so the key reaches the dialog.
    while (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    // Sent to the native window, which exists once the dialog has been shown, so the key goes to
    // whichever widget has the focus.
    QTest::keyClick(dialog->windowHandle(), key);
}

namespace {

bool isFileDialog(QWidget *w) { return qobject_cast<QFileDialog *>(w) != nullptr; }

// Has to run before TypeName, since typing changes both the name field and selectedFiles.
void record(QFileDialog *dialog, Offered *offered)
{
    if (!offered)
        return;
    offered->seen = true;
    offered->objectName = dialog->objectName();
    offered->title = dialog->windowTitle();
    offered->folder = dialog->directory().absolutePath();
    if (QLineEdit *edit = NameField(dialog))
        offered->name = edit->text();
    offered->selected = dialog->selectedFiles();
    offered->nameFilters = dialog->nameFilters();
}

// Looks by role, not caption, so the dialog's language does not matter; the first match wins, and
// nullptr means there is none.
QAbstractButton *buttonWithRole(QWidget *dialog, QDialogButtonBox::ButtonRole role)
{
    for (auto *box : dialog->findChildren<QDialogButtonBox *>()) {
        for (QAbstractButton *b : box->buttons()) {
            if (box->buttonRole(b) == role)
                return b;
        }
    }
    return nullptr;
}

} // namespace

void ChooseInNextFileDialog(const QString &name, Press press, Offered *offered)
{
    WhenModalMatches(isFileDialog, [=](QWidget *w) {
        auto *dialog = static_cast<QFileDialog *>(w);
        record(dialog, offered);
        TypeName(dialog, name);
        if (press == Press::Key) {
            PressKey(dialog, Qt::Key_Return);
        } else {
            QAbstractButton *accept = buttonWithRole(dialog, QDialogButtonBox::AcceptRole);
            QVERIFY(accept);
            QVERIFY(accept->isEnabled());
            accept->click();
        }
    });
}

void CancelNextFileDialog(Press press, Offered *offered)
{
    WhenModalMatches(isFileDialog, [=](QWidget *w) {
        auto *dialog = static_cast<QFileDialog *>(w);
        record(dialog, offered);
        if (press == Press::Key) {
            PressKey(dialog, Qt::Key_Escape);
        } else {
            QAbstractButton *cancel = buttonWithRole(dialog, QDialogButtonBox::RejectRole);
            QVERIFY(cancel);
            cancel->click();
        }
    });
}

void AnswerNextQuestion(QDialogButtonBox::StandardButton answer, QString *text)
{
    WhenModalMatches(
        [](QWidget *w) {
            return qobject_cast<QMessageBox *>(w) && w->windowTitle() != platform::DefaultCaption();
        },
        [=](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            if (text)
                *text = box->text();
            // Both enums give the same button the same value, so the cast through int keeps the
            // meaning.
            QAbstractButton *button = box->button(QMessageBox::StandardButton(int(answer)));
            QVERIFY(button);
            button->click();
        });
}

// `seen` is written without a null check, so it must point to an object that outlives the wait.
void CloseNextProgramMessage(SeenMessage *seen, int timeoutMs)
{
    WhenModalMatches(
        [](QWidget *w) {
            return qobject_cast<QMessageBox *>(w) && w->windowTitle() == platform::DefaultCaption();
        },
        [=](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            seen->seen = true;
            seen->caption = box->windowTitle();
            seen->text = box->text();
            seen->buttons = int(box->buttons().size());
            seen->hasIcon = box->icon() != QMessageBox::NoIcon;
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            QVERIFY(ok);
            ok->click();
        },
        timeoutMs);
}

ModalWatchdog::ModalWatchdog(int patienceMs) : patienceMs_(patienceMs)
{
    connect(&timer_, &QTimer::timeout, this, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            current_ = nullptr;
            return;
        }
        // A different dialog restarts the clock, so patience counts per dialog: with 8000 ms, two
        // dialogs of 5000 ms each are left alone.
        if (modal != current_) {
            current_ = modal;
            clock_.start();
            return;
        }
        if (clock_.elapsed() < patienceMs_)
            return;
        left_.append(QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()),
                                                     modal->windowTitle()));
        // If the dialog survives being closed, the next tick takes it as new, and it is listed
        // again after another full wait.
        current_ = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer_.start(50);
}

void CheckDialogsLeftNothing(const ModalWatchdog &watchdog)
{
    QCOMPARE(watchdog.left(), QStringList());
    QCOMPARE(EntriesOf(qEnvironmentVariable("XDG_CONFIG_HOME")), QStringList());
}

void UseFreshUserFolders()
{
    // Static, so the folders are made once, a repeated call sets the same paths, and they are
    // removed at process exit.
    static QTemporaryDir config;
    static QTemporaryDir data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
}

} // namespace actionfile
