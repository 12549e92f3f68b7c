#pragma once
// Driving the program's real file dialogs and message boxes from a test, the
// way an operator would: typing into the name field, pressing Enter or the
// dialog's buttons, answering the questions it asks.
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;
class QLineEdit;
class QWidget;

namespace actionfile {

// Runs `action` on the next visible modal widget that `match` accepts, once
// it is up (polling); use it before the click that opens it.
void WhenModalMatches(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action,
                      int timeoutMs = 10000);

// Matches the program's save dialog, and its import browser.
bool IsSaveDialog(QWidget *w);
bool IsImportBrowser(QWidget *w);
// A file dialog's name field, found as the operator finds it: by the label
// the dialog puts in front of it.
QLineEdit *NameField(QWidget *fileDialog);

// Types `name` into a file dialog's name field, key by key, in place of what
// it held.
void TypeName(QWidget *fileDialog, const QString &name);
// Presses a key in a dialog as the operator would, through its window.
void PressKey(QWidget *dialog, Qt::Key key);

// What a file dialog offered when it came up.
struct Offered {
    bool seen = false;
    QString objectName;
    QString title;
    QString folder;   // the folder it showed
    QString name;     // the text in its name field
    QStringList selected; // what it would have answered had it been accepted at once
    QStringList nameFilters;
};

// Key: Enter to accept, Esc to cancel; Button: the dialog's own button.
enum class Press { Key, Button };

// The next file dialog: records what it offered into `offered` (if given),
// types `name` into its name field and accepts with Enter or its accept
// button.
void ChooseInNextFileDialog(const QString &name, Press press, Offered *offered = nullptr);

// The next file dialog: records what it offered and cancels it with Esc or
// its Cancel button.
void CancelNextFileDialog(Press press, Offered *offered = nullptr);

// The next question a file dialog asks (a message box with the dialog's
// title, not the program's caption): clicks `answer`; stores its text in
// `text` (if given).
void AnswerNextQuestion(QDialogButtonBox::StandardButton answer, QString *text = nullptr);

// What one of the program's own message boxes showed.
struct SeenMessage {
    bool seen = false;
    QString caption;
    QString text;
    int buttons = 0;
    bool hasIcon = false;
};

// The next message box of the program's own (the program's caption): records
// it and clicks OK. It leaves a file dialog's questions alone, so one test can
// answer those and see these.
// `timeoutMs` bounds the wait for it to come up.
void CloseNextProgramMessage(SeenMessage *seen, int timeoutMs = 10000);

// A test that leaves a dialog open would wait for ever: this closes any modal
// dialog still up after `patienceMs` and remembers it, so the test fails
// instead of hanging.
class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(int patienceMs = 8000);
    // The dialogs it had to close.
    const QStringList &left() const { return left_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    QPointer<QWidget> current_;
    int patienceMs_;
    QStringList left_;
};

// The end of a test that drove the file dialogs: the watchdog had no dialog
// to close, and whatever the dialogs went through, they kept no settings.
void CheckDialogsLeftNothing(const ModalWatchdog &watchdog);

// Keeps the tests from touching the user's own folders: the configuration
// folder is where the toolkit would keep its file dialogs' settings (the
// tests check that it stays empty), and Save asks for the application-data
// folder. Both are pointed at fresh folders that live as long as the process.
// Call before the application object exists.
void UseFreshUserFolders();

} // namespace actionfile
