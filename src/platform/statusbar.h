#pragma once
// StatusBar: a bar of text panes docked along the bottom of the window.
#include <QStatusBar>
#include <QVector>

class QLabel;

namespace platform {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // Adds a pane and returns its index. The width is a wish: a pane wider
    // than the bar is cut to the bar.
    int AddPane(const QString &text, int width);
    void SetPaneText(int pane, const QString &text);
    QString PaneText(int pane) const;
    int PaneCount() const { return int(panes_.size()); }

private:
    QVector<QLabel *> panes_;
};

} // namespace platform
