#pragma once
// SuperBar: a slider. A horizontal scroll bar with arrow buttons that
// keeps minimum < maximum at all times, refuses a limit that would leave it no
// range (QScrollBar itself would move the other limit instead), and raises
// positionChanged once, synchronously, for every real change of its position,
// including one caused by a new limit.
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace platform {

class SuperBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SuperBar(QWidget *parent = nullptr);

    int Position() const { return value(); }
    int Minimum() const { return minimum(); }
    int Maximum() const { return maximum(); }
    // Both return whether the limit was accepted.
    bool SetMinimum(int v);
    bool SetMaximum(int v);
    // Only used to build the window from its description.
    void SetStored(int minimum, int maximum, int position);

Q_SIGNALS:
    void positionChanged();

protected:
    void initStyleOption(QStyleOptionSlider *option) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class Held { None, Thumb, LeftArrow, RightArrow, Track };
    QStyle::SubControl hitTest(const QPoint &pos) const;
    int valueAt(const QPoint &pos) const;
    void moveTo(qint64 target);
    void repeatPage();
    void stopRepeat();

    Held held_ = Held::None;
    QTimer repeatDelay_;
    QTimer repeatTimer_;
    int lastReported_ = 0;
};

} // namespace platform
