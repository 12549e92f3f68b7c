/*
 * Watches for modal widgets from timers, which still fire while a dialog's exec() blocks its
 * caller, because exec() runs an event loop. ModalCloser keeps polling and records each message
 * box before dismissing it, while WhenModal acts on one modal widget of any kind or gives up at
 * its timeout.
 */
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>

namespace testing {

ModalCloser::ModalCloser(int holdMs, int intervalMs) : holdMs_(holdMs)
{
    connect(&timer_, &QTimer::timeout, this, &ModalCloser::poll);
    timer_.start(intervalMs);
}

ModalCloser::~ModalCloser() = default;

QStringList ModalCloser::texts() const
{
    QStringList out;
    for (const SeenBox &box : seen_)
        out.append(box.text);
    return out;
}

void ModalCloser::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || (accepts && !accepts(box)))
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (box != current_) {
        current_ = box;
        since_ = now;
    }
    // With holdMs_ at 50, a box first seen at 1000 is handled by the first poll at 1050 or later;
    // with 0 it is handled at once.
    if (now - since_ < holdMs_)
        return;
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.buttons = int(box->buttons().size());
    seen.hasIcon = box->icon() != QMessageBox::NoIcon;
    seen.appModal = box->windowModality() == Qt::ApplicationModal;
    seen.hasOwner = box->parentWidget() != nullptr;
    seen_.append(seen);
    if (onBox) {
        // Events handled inside onBox could otherwise re-enter poll() and record the same box
        // again.
        timer_.stop();
        onBox(box);
        timer_.start();
    }
    // A later box at the same address then begins its own hold time.
    current_ = nullptr;
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}

void WhenModal(std::function<void(QWidget *dialog)> action, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, action, timeoutMs] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (dialog && dialog->isVisible()) {
            // Stopped before action runs, since an event loop inside it could otherwise fire this
            // lambda again with the clock already deleted.
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(dialog);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start(5);
}

} // namespace testing
