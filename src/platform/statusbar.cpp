/*
 * Builds a row of sunken text labels in a Qt status bar and addresses them by the index AddPane
 * returns; an index out of range is ignored or reads as empty text.
 */
#include "platform/statusbar.h"

#include <QLabel>

namespace platform {

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

int StatusBar::AddPane(const QString &text, int width)
{
    auto *pane = new QLabel(text, this);
    pane->setObjectName(QStringLiteral("pane%1").arg(panes_.size()));
    pane->setMinimumWidth(0);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setTextFormat(Qt::PlainText);
    // A pane far wider than the bar simply covers the whole bar.
    pane->setMaximumWidth(width);
    // Equal stretch factors share the bar's width among the panes, each up to its maximum.
    addWidget(pane, 1);
    panes_.append(pane);
    return int(panes_.size()) - 1;
}

void StatusBar::SetPaneText(int pane, const QString &text)
{
    if (pane >= 0 && pane < panes_.size())
        panes_[pane]->setText(text);
}

QString StatusBar::PaneText(int pane) const
{
    return pane >= 0 && pane < panes_.size() ? panes_[pane]->text() : QString();
}

} // namespace platform
