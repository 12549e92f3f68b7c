#pragma once
// Closes the program's message boxes the way an operator would (clicking OK)
// and remembers what they said, so tests can run handlers that wait for one.
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

namespace testing {

struct SeenBox {
    QString caption;
    QString text;
    int buttons = 0;     // how many buttons it had
    bool hasIcon = false;
    bool appModal = false;
    bool hasOwner = false;
};

class ModalCloser : public QObject {
    Q_OBJECT
public:
    // Polls every `intervalMs` for a modal message box and closes it after it
    // has been up for `holdMs`.
    explicit ModalCloser(int holdMs = 0, int intervalMs = 5);
    ~ModalCloser() override;

    const QList<SeenBox> &seen() const { return seen_; }
    QStringList texts() const;
    void clear() { seen_.clear(); }
    // Called with each box just before it is closed; the test may act on it,
    // and may handle events meanwhile (the closer does not look again until
    // it returns).
    std::function<void(QWidget *box)> onBox;
    // Which boxes it closes: all unless set. A test that answers a dialog's
    // own questions itself leaves those to it.
    std::function<bool(QWidget *box)> accepts;

private:
    void poll();
    QTimer timer_;
    int holdMs_;
    QWidget *current_ = nullptr;
    qint64 since_ = 0;
    QList<SeenBox> seen_;
};

// Runs `action` once the next modal dialog is up (polling), then returns; use
// it to drive file dialogs from the test. `action` gets the dialog.
void WhenModal(std::function<void(QWidget *dialog)> action, int timeoutMs = 5000);

} // namespace testing
