/*
 * Gives the application a silver look by laying a proxy over Qt's Fusion style, which still
 * handles whatever is not overridden here. ApplyVisualStyle installs the style with its palette
 * and sets the flag CurrentVisualScheme reads. SetSliderPartImages only tags a widget with a path
 * prefix; the style looks that tag up when it measures or paints a scroll bar, loads the four
 * images once per prefix and keeps them in a shared cache.
 */
#include "platform/style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>

namespace platform {

namespace {

// The silver scheme's colours: buttons are a vertical gradient inside a
// rounded border, the hot (pointed-at) button gets a coloured inner rim, and
// group boxes a light rounded frame.
namespace silver {
constexpr QColor kBorder(112, 112, 128);
constexpr QColor kFaceTop(255, 255, 255), kFaceBottom(214, 214, 224);
constexpr QColor kPressedTop(196, 196, 208), kPressedBottom(236, 236, 242);
constexpr QColor kHot(255, 190, 70);
constexpr QColor kGroupFrame(188, 188, 200);
// The flat button face, for everything drawn by the base style.
constexpr QColor kFace(224, 223, 227);
} // namespace silver

// The number the silver scheme goes by.
constexpr int kSilverScheme = 3;

const char kPartsProperty[] = "armpanelSliderParts";

// The four images count only as a complete set: one that fails to load leaves a null pixmap, and
// then the bar is drawn by the base style.
struct SliderParts {
    QPixmap left, right, thumb, track;
    bool valid() const
    {
        return !left.isNull() && !right.isNull() && !thumb.isNull() && !track.isNull();
    }
};

// Finds the images for a widget's prefix, or null when it has none or the set is incomplete. The
// pointer leads into the cache, where a later insert may move the entries, so it must not be kept.
const SliderParts *partsFor(const QWidget *widget)
{
    static QHash<QString, SliderParts> loaded;
    if (!widget)
        return nullptr;
    const QString prefix = widget->property(kPartsProperty).toString();
    if (prefix.isEmpty())
        return nullptr;
    auto it = loaded.find(prefix);
    if (it == loaded.end()) {
        SliderParts parts{QPixmap(prefix + QStringLiteral("left.png")),
                          QPixmap(prefix + QStringLiteral("right.png")),
                          QPixmap(prefix + QStringLiteral("thumb.png")),
                          QPixmap(prefix + QStringLiteral("track.png"))};
        // An incomplete set is stored as well, so missing files are not looked for again at every
        // repaint; images that appear later under the same prefix are not picked up.
        it = loaded.insert(prefix, parts);
    }
    return it->valid() ? &*it : nullptr;
}

// The sunken two-line border of an edit field: dark above and left, light
// below and right, so the field looks pressed into the window.
void drawSunken(QPainter *p, const QRect &r)
{
    // Two nested one-pixel edges take two pixels on each side, so 4 by 4 is the smallest rectangle
    // that holds them.
    if (r.width() < 4 || r.height() < 4)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    const QColor outerDark(160, 160, 168), outerLight(255, 255, 255);
    const QColor innerDark(105, 105, 112), innerLight(228, 228, 234);
    auto edge = [p](const QRect &q, const QColor &dark, const QColor &light) {
        // The dark lines stop one pixel short, leaving the top right and bottom left corners to
        // the light ones. For a rectangle 10 wide at 0, right() is 9: the dark top line covers 0
        // to 8 and the light right line column 9.
        p->setPen(dark);
        p->drawLine(q.left(), q.top(), q.right() - 1, q.top());
        p->drawLine(q.left(), q.top(), q.left(), q.bottom() - 1);
        p->setPen(light);
        p->drawLine(q.left(), q.bottom(), q.right(), q.bottom());
        p->drawLine(q.right(), q.top(), q.right(), q.bottom());
    };
    edge(r, outerDark, outerLight);
    edge(r.adjusted(1, 1, -1, -1), innerDark, innerLight);
    p->restore();
}

class SilverStyle : public QProxyStyle {
public:
    SilverStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
        setObjectName(QStringLiteral("armpanel-scheme-%1").arg(kSilverScheme));
    }

    QPalette standardPalette() const override
    {
        QPalette pal = QProxyStyle::standardPalette();
        applyColours(pal);
        return pal;
    }

    void polish(QPalette &pal) override
    {
        QProxyStyle::polish(pal);
        applyColours(pal);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // The base layout uses the extent for a bar's thickness and for the length of its end
        // buttons, so a left image 17 wide gives buttons 17 long. The slider minimum keeps the
        // thumb from becoming shorter than its image when the range is long.
        if (const SliderParts *parts = partsFor(widget)) {
            if (metric == PM_ScrollBarExtent)
                return parts->left.width();
            if (metric == PM_ScrollBarSliderMin)
                return parts->thumb.width();
        }
        // Matches the two lines drawSunken paints; other widgets keep the base width.
        if (metric == PM_DefaultFrameWidth && qobject_cast<const QLineEdit *>(widget))
            return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // A table's grid lines are silver.
        if (hint == SH_Table_GridLineColor)
            return int(qRgb(192, 192, 192));
        // Message box buttons carry their caption only.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        if (element == SE_LineEditContents) {
            // The text may use the whole width inside the sunken border, so
            // that even a narrow box shows as much of it as it can. (The line
            // edit keeps a margin of its own inside this rectangle, as wide as
            // the border, so the text never covers the border.)
            if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
                // Only the height is trimmed: a framed field 20 high leaves 18 for text, a
                // frameless one all 20.
                const int w = frame->lineWidth > 0 ? 1 : 0;
                return option->rect.adjusted(0, w, 0, -w);
            }
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl sub, const QWidget *widget) const override
    {
        // QComboBox asks for these rectangles too, to place its editor and to tell where the mouse
        // is, so the painted arrow and the area that reacts to a click stay the same.
        if (control == CC_ComboBox) {
            const QRect r = option->rect;
            // The button gives way in a narrow box: 16 wide normally, but 10 in a box 20 wide.
            const int arrow = qMin(16, r.width() / 2);
            switch (sub) {
            case SC_ComboBoxFrame:
                return r;
            case SC_ComboBoxListBoxPopup:
                // The list drops down from the field's lower edge (the box
                // places it at this rectangle's bottom line).
                return r.adjusted(0, 0, 0, 1);
            case SC_ComboBoxArrow:
                // For a box 100 wide at 0, right() is 99 and the button runs from 82 to 97,
                // leaving columns 98 and 99 to the sunken border.
                return QRect(r.right() - 1 - arrow, r.top() + 2, arrow, r.height() - 4);
            case SC_ComboBoxEditField:
                return QRect(r.left() + 3, r.top() + 2, r.width() - 6 - arrow, r.height() - 4);
            default:
                break;
            }
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_PanelButtonCommand:
            drawButtonPanel(option, painter, true);
            return;
        case PE_FrameGroupBox:
            drawGroupFrame(option, painter);
            return;
        case PE_PanelLineEdit:
            if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
                painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
                if (frame->lineWidth > 0)
                    drawSunken(painter, option->rect);
                return;
            }
            break;
        case PE_FrameLineEdit:
            drawSunken(painter, option->rect);
            return;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        if (control == CC_ComboBox) {
            if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
                drawComboBox(combo, painter, widget);
                return;
            }
        }
        if (control == CC_ScrollBar) {
            if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
                if (const SliderParts *parts = partsFor(widget))
                    drawImageSlider(bar, painter, widget, *parts);
                else
                    QProxyStyle::drawComplexControl(control, option, painter, widget);
                // Painted last so that it lies over the thumb, whether the images or the base
                // style drew it.
                drawSliderFocus(bar, painter, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    void applyColours(QPalette &pal) const
    {
        pal.setColor(QPalette::Button, silver::kFace);
        pal.setColor(QPalette::Window, silver::kFace);
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        pal.setColor(QPalette::Text, Qt::black);
        pal.setColor(QPalette::ButtonText, Qt::black);
        // The sunken table border is drawn from these four.
        pal.setColor(QPalette::Light, Qt::white);
        pal.setColor(QPalette::Midlight, QColor(228, 228, 234));
        pal.setColor(QPalette::Dark, QColor(160, 160, 168));
        pal.setColor(QPalette::Shadow, QColor(105, 105, 112));
    }

    // Paints the face shared by push buttons and the combo box arrow. The arrow passes false for
    // withFocus, since the combo box marks its text field instead.
    void drawButtonPanel(const QStyleOption *option, QPainter *p, bool withFocus) const
    {
        const QRect r = option->rect.adjusted(0, 0, -1, -1);
        const bool enabled = option->state & State_Enabled;
        // State_On makes a checked button look the same as one held down; either state also rules
        // out the hot rim.
        const bool down = option->state & (State_Sunken | State_On);
        const bool hot = enabled && (option->state & State_MouseOver) && !down;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, down ? silver::kPressedTop : silver::kFaceTop);
        fill.setColorAt(1, down ? silver::kPressedBottom : silver::kFaceBottom);
        // Half a pixel in puts the one-pixel border on pixel centres, where antialiasing leaves it
        // sharp: a button 80 wide has r 79 wide and a body from 0.5 to 78.5.
        const QRectF body = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        p->setPen(enabled ? silver::kBorder : QColor(190, 190, 196));
        p->setBrush(fill);
        p->drawRoundedRect(body, 3, 3);
        if (hot) {
            p->setPen(QPen(silver::kHot, 2));
            p->setBrush(Qt::NoBrush);
            // The rim is 2 wide and centred 1.5 inside the body's edge, so it covers 0.5 to 2.5
            // and begins where the border's inner half ends.
            p->drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
        }
        p->restore();
        if (withFocus && (option->state & State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*option);
            focus.rect = option->rect.adjusted(3, 3, -3, -3);
            drawDottedFocus(p, focus.rect);
        }
    }

    static void drawDottedFocus(QPainter *p, const QRect &r)
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::black, 1, Qt::DotLine);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen reaches one pixel past the width and height, so both are
        // reduced: for r 10 wide at 0, the sides fall on columns 0 and 9.
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
    }

    void drawGroupFrame(const QStyleOption *option, QPainter *p) const
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(silver::kGroupFrame);
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p->restore();
    }

    void drawComboBox(const QStyleOptionComboBox *combo, QPainter *p, const QWidget *widget) const
    {
        const QRect r = combo->rect;
        p->fillRect(r.adjusted(2, 2, -2, -2), combo->palette.brush(QPalette::Base));
        if (combo->frame)
            drawSunken(p, r);

        // Copies only the general part of the option, such as state and palette; rectangle and
        // state are then narrowed from the whole box to its button.
        QStyleOption button(*combo);
        button.rect = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
        // These flags describe the whole box, so they are cleared and given back only where they
        // concern the arrow; otherwise pointing at the text field would light the button.
        button.state &= ~(State_Sunken | State_On | State_HasFocus | State_MouseOver);
        if ((combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_Sunken))
            button.state |= State_Sunken;
        if (combo->state & State_On)
            button.state |= State_Sunken; // the list is down
        if ((combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_MouseOver))
            button.state |= State_MouseOver;
        drawButtonPanel(&button, p, false);

        // A small solid triangle pointing down.
        const QRect b = button.rect;
        const QPointF c(b.center().x() + 0.5, b.center().y() + 1.0);
        const QPointF tri[3] = {c + QPointF(-3.5, -2), c + QPointF(3.5, -2), c + QPointF(0, 1.5)};
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(Qt::NoPen);
        p->setBrush((combo->state & State_Enabled) ? QColor(Qt::black) : QColor(150, 150, 150));
        p->drawPolygon(tri, 3);
        p->restore();

        if (!combo->editable && (combo->state & State_HasFocus)) {
            const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
            drawDottedFocus(p, field.adjusted(0, 1, 0, -1));
        }
    }

    // Takes the places of the parts from the base layout, which in turn asks pixelMetric for the
    // image sizes, so painting and mouse handling use the same rectangles.
    void drawImageSlider(const QStyleOptionSlider *bar, QPainter *p, const QWidget *widget,
                         const SliderParts &parts) const
    {
        const QRect groove = subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget);
        const QRect sub = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget);
        const QRect add = subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget);
        const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);

        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The parts are drawn at the bar's height; the track repeats along it.
        if (!groove.isEmpty()) {
            // The track image is first brought to the groove's height, so tiling repeats it
            // sideways only; a new pixmap has undefined content until it is filled.
            QPixmap track(parts.track.width(), groove.height());
            track.fill(Qt::transparent);
            {
                // The inner block ends this painter before the pixmap is drawn from.
                QPainter tp(&track);
                drawStretched(&tp, track.rect(), parts.track);
            }
            p->drawTiledPixmap(groove, track);
        }
        auto part = [&](const QRect &at, const QPixmap &image, SubControl which) {
            if (at.isEmpty())
                return;
            drawStretched(p, at, image);
            if ((bar->activeSubControls & which) && (bar->state & State_Sunken))
                p->fillRect(at, QColor(0, 0, 0, 48));
        };
        part(sub, parts.left, SC_ScrollBarSubLine);
        part(add, parts.right, SC_ScrollBarAddLine);
        // An enabled bar with nothing to scroll (minimum equal to maximum) shows no thumb, while a
        // disabled one does whatever its range.
        if (bar->maximum > bar->minimum || !(bar->state & State_Enabled))
            part(thumb, parts.thumb, SC_ScrollBarSlider);
        p->restore();
    }

    // Draws a part image into a taller rectangle without distorting what is
    // drawn in its middle (an arrow, the thumb's grip): the middle half of
    // the image keeps its height and only the bands above and below stretch.
    static void drawStretched(QPainter *p, const QRect &at, const QPixmap &image)
    {
        const int h = image.height();
        const int w = image.width();
        // A target no taller than the image takes it scaled as a whole, and so does an image under
        // 4 rows high, where h / 4 would leave no bands to stretch.
        if (at.height() <= h || h < 4) {
            p->drawPixmap(at, image);
            return;
        }
        // An 18 high image in a 31 high target: band is 4 and middle 10, so top is 10 and bottom
        // 11, the odd row going below. Widths are scaled in all three strips.
        const int band = h / 4;
        const int middle = h - 2 * band;
        const int top = (at.height() - middle) / 2;
        const int bottom = at.height() - middle - top;
        p->drawPixmap(QRect(at.x(), at.y(), at.width(), top), image, QRect(0, 0, w, band));
        p->drawPixmap(QRect(at.x(), at.y() + top, at.width(), middle), image,
                      QRect(0, band, w, middle));
        p->drawPixmap(QRect(at.x(), at.y() + top + middle, at.width(), bottom), image,
                      QRect(0, band + middle, w, h - band - middle));
    }

    // A slider with the keyboard focus marks its thumb with a dotted frame,
    // so the operator can see which one the arrow keys will move.
    void drawSliderFocus(const QStyleOptionSlider *bar, QPainter *p, const QWidget *widget) const
    {
        if (!(bar->state & State_HasFocus))
            return;
        const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        // The frame sits 3 inside each edge, so a thumb of 9 is the smallest to get one, 3 across.
        if (thumb.width() > 8 && thumb.height() > 8)
            drawDottedFocus(p, thumb.adjusted(3, 3, -3, -3));
    }
};

bool &styleApplied()
{
    static bool applied = false;
    return applied;
}

} // namespace

void ApplyVisualStyle()
{
    styleApplied() = true;
    // QApplication owns the style from here on and deletes the one before.
    auto *style = new SilverStyle;
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
}

// Gives 3 once ApplyVisualStyle has run and 0 before.
int CurrentVisualScheme() { return styleApplied() ? kSilverScheme : 0; }

// Only records the prefix: the images are read when the style next needs them, and no repaint is
// requested here. The prefix is joined to the file names as it stands, so "img/" gives
// "img/left.png".
void SetSliderPartImages(QWidget *slider, const QString &prefix)
{
    if (slider)
        slider->setProperty(kPartsProperty, prefix);
}

} // namespace platform
