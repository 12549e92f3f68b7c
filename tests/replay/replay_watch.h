#pragma once
// Watching a replay from the inside: where the table's focus went and when,
// and acting once at a chosen moment while the replay waits.
#include "panel/panel.h"
#include "platform/egrid.h"
#include "support/toolkit_part.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QList>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace testing {

// Every move of the table's focus to a cell, with the time since restart().
class FocusLog {
public:
    explicit FocusLog(platform::EGrid *grid)
    {
        QObject::connect(ToolkitPart<QTableView>(grid)->selectionModel(), &QItemSelectionModel::currentChanged, &context_,
                         [this](const QModelIndex &now) {
                             if (now.isValid())
                                 moves_.append({now.row() + 1, clock_.nsecsElapsed()});
                         });
        clock_.start();
    }
    void restart()
    {
        moves_.clear();
        clock_.restart();
    }
    int count() const { return int(moves_.size()); }
    QList<int> rows() const
    {
        QList<int> out;
        for (const Move &m : moves_)
            out.append(m.row);
        return out;
    }
    // Nanoseconds from restart() to move i.
    qint64 at(int i) const { return moves_.at(i).ns; }
    qint64 now() const { return clock_.nsecsElapsed(); }

private:
    struct Move {
        int row;
        qint64 ns;
    };
    QObject context_;
    QElapsedTimer clock_;
    QList<Move> moves_;
};

// Runs `action` once, the first time `when` holds while events are handled
// (inside a replay's wait, that is, since the test itself is blocked in the
// Run click meanwhile).
class OnceWhen {
public:
    OnceWhen(std::function<bool()> when, std::function<void()> action)
        : when_(std::move(when)), action_(std::move(action))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!when_())
                return;
            timer_.stop();
            fired_ = true;
            action_();
        });
        timer_.start(0);
    }
    bool fired() const { return fired_; }

private:
    std::function<bool()> when_;
    std::function<void()> action_;
    QTimer timer_;
    bool fired_ = false;
};

// True while the replay waits before the n-th row it handles, counting the
// focus moves the log has seen.
inline std::function<bool()> WaitingBefore(const panel::Panel &program, const FocusLog &focus, int n)
{
    return [&program, &focus, n] { return program.replaying() && focus.count() == n - 1; };
}

} // namespace testing
