// draw_images: redraws every bitmap the control panel ships with.
//
// The images are committed to resources/, but they are produced here from
// code so that anyone can change a line width or a colour and get the same
// result again. Everything is drawn with plain QPainter paths - no fonts -
// because font rendering differs between machines and would make the output
// bytes depend on which fonts happen to be installed. The two words and
// four digits we need are drawn with a tiny stroke alphabet instead.
//
// Usage: draw_images <outdir>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QtMath>

#include <cstdio>
#include <cstdint>

namespace {

// ---------------------------------------------------------------------------
// Stroke alphabet. Each glyph lives in a 4 x 6 box (x right, y down) and is
// stroked, never filled, so one pen width controls the weight of the text.
// Only the characters we actually draw are defined.

QPainterPath glyph(char c)
{
    QPainterPath p;
    switch (c) {
    case 'R':
        p.moveTo(0, 6);
        p.lineTo(0, 0);
        p.lineTo(2.4, 0);
        p.cubicTo(4.4, 0, 4.4, 3, 2.4, 3);
        p.lineTo(0, 3);
        p.moveTo(2.2, 3);
        p.lineTo(4, 6);
        break;
    case 'O':
        p.addRoundedRect(QRectF(0, 0, 4, 6), 1.9, 1.9);
        break;
    case 'B':
        p.moveTo(0, 3);
        p.lineTo(2.3, 3);
        p.cubicTo(4.0, 3, 4.0, 0, 2.3, 0);
        p.lineTo(0, 0);
        p.lineTo(0, 6);
        p.lineTo(2.6, 6);
        p.cubicTo(4.5, 6, 4.5, 3, 2.6, 3);
        break;
    case 'T':
        p.moveTo(0, 0);
        p.lineTo(4, 0);
        p.moveTo(2, 0);
        p.lineTo(2, 6);
        break;
    case '1':
        p.moveTo(0.8, 1.2);
        p.lineTo(2.2, 0);
        p.lineTo(2.2, 6);
        p.moveTo(0.8, 6);
        p.lineTo(3.6, 6);
        break;
    case '2':
        p.moveTo(0.2, 1.4);
        p.cubicTo(0.6, -0.4, 3.8, -0.4, 3.8, 1.6);
        p.cubicTo(3.8, 3.2, 0.2, 4.2, 0.2, 6);
        p.lineTo(4, 6);
        break;
    case '3':
        p.moveTo(0.3, 0);
        p.lineTo(3.7, 0);
        p.lineTo(1.8, 2.5);
        p.cubicTo(4.6, 2.3, 4.6, 6.2, 2.0, 6.0);
        p.cubicTo(1.1, 6.0, 0.4, 5.6, 0.1, 5.0);
        break;
    case '4':
        p.moveTo(3, 6);
        p.lineTo(3, 0);
        p.lineTo(0, 4.4);
        p.lineTo(4, 4.4);
        break;
    default:
        break;
    }
    return p;
}

// Strokes `text` with its top-left corner at `origin`; `scale` maps the 4 x 6
// glyph box to pixels and `gap` is the space between glyph boxes in pixels.
void drawStrokeText(QPainter &p, const QString &text, QPointF origin, qreal scale,
                    qreal gap, qreal penWidth, const QColor &colour)
{
    QPen pen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    qreal x = origin.x();
    for (const QChar ch : text) {
        QTransform t;
        t.translate(x, origin.y());
        t.scale(scale, scale);
        p.drawPath(t.map(glyph(ch.toLatin1())));
        x += 4 * scale + gap;
    }
    p.restore();
}

qreal strokeTextWidth(int chars, qreal scale, qreal gap)
{
    return chars * 4 * scale + (chars - 1) * gap;
}

// ---------------------------------------------------------------------------
// Window icon: a friendly robot waving, with its name underneath. Drawn on
// an opaque white square because window managers and task bars put the icon
// on all sorts of backgrounds and a black figure must stay readable on dark
// ones too. Saved as RGBA anyway, since that is what icon themes expect.

QImage drawIcon()
{
    QImage img(128, 128, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(Qt::black);
    const QColor paper(Qt::white);

    // Antenna with a ball on top.
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(64, 12), QPointF(64, 21));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(64, 8), 4.5, 4.5);

    // Ears (bolts on the side of the head), then the head itself.
    p.drawRoundedRect(QRectF(34, 29, 8, 13), 2, 2);
    p.drawRoundedRect(QRectF(86, 29, 8, 13), 2, 2);
    p.drawRoundedRect(QRectF(40, 20, 48, 31), 8, 8);

    // Eyes: white discs with black pupils looking slightly up, which reads
    // as cheerful even at 16 x 16.
    p.setBrush(paper);
    p.drawEllipse(QPointF(53, 33), 6, 6);
    p.drawEllipse(QPointF(75, 33), 6, 6);
    p.setBrush(ink);
    p.drawEllipse(QPointF(54, 32), 2.6, 2.6);
    p.drawEllipse(QPointF(76, 32), 2.6, 2.6);

    // Smile.
    p.setPen(QPen(paper, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(55, 34, 18, 11), 200 * 16, 140 * 16);

    // Neck and body.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(58, 50, 12, 5));
    p.drawRoundedRect(QRectF(40, 54, 48, 31), 6, 6);

    // Chest panel: three indicator lights.
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(50, 61, 28, 12), 3, 3);
    p.setBrush(ink);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(57 + i * 7, 67), 2.3, 2.3);

    // Arms: the left one hangs down, the right one waves.
    QPen arm(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(arm);
    p.setBrush(Qt::NoBrush);
    QPainterPath leftArm;
    leftArm.moveTo(42, 60);
    leftArm.lineTo(30, 66);
    leftArm.lineTo(24, 79);
    p.drawPath(leftArm);
    QPainterPath rightArm;
    rightArm.moveTo(86, 60);
    rightArm.lineTo(99, 56);
    rightArm.lineTo(106, 44);
    p.drawPath(rightArm);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(23, 83), 5, 5);
    p.drawEllipse(QPointF(108, 40), 5, 5);

    // Legs and feet.
    p.drawRect(QRectF(48, 84, 10, 10));
    p.drawRect(QRectF(70, 84, 10, 10));
    p.drawRoundedRect(QRectF(43, 92, 17, 7), 3, 3);
    p.drawRoundedRect(QRectF(68, 92, 17, 7), 3, 3);

    // The name, centred below the figure.
    const qreal scale = 3.0, gap = 6.0;
    const qreal w = strokeTextWidth(5, scale, gap);
    drawStrokeText(p, QStringLiteral("ROBOT"), QPointF((128 - w) / 2, 105), scale, gap, 3.6,
                   ink);

    p.end();
    // Non-premultiplied ARGB makes Qt write PNG colour type 6 (RGBA).
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------------------
// The arm picture shown on the main window: a side view of the arm in a
// typical working pose, drawn like a small assembly drawing so the numbered
// balloons can point at the four servos the sliders move.

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
constexpr qreal kLine = 2.5;  // outlines
constexpr qreal kThin = 1.2;  // centre lines, hatching, leaders

QPen outlinePen()
{
    return QPen(kInk, kLine, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen thinPen(Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(kInk, kThin, style, Qt::FlatCap, Qt::RoundJoin);
    return pen;
}

QPen hiddenPen()
{
    // Hidden edges (the base servo sits inside its housing) get the usual
    // dashed line.
    QPen pen(kInk, 1.6, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setDashPattern({4, 3});
    return pen;
}

QPen centrePen()
{
    QPen pen(kInk, 1.0, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setDashPattern({10, 3, 2, 3});
    return pen;
}

// A flat link between two joints: a stadium shape along +x from 0 to
// `length`, with a lightening slot, in the caller's rotated frame.
void drawLink(QPainter &p, qreal length, qreal halfWidth, qreal slotHalfWidth, qreal slotInset)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(-halfWidth, -halfWidth, length + 2 * halfWidth, 2 * halfWidth),
                        halfWidth, halfWidth);
    p.setPen(outlinePen());
    p.setBrush(kPaper);
    p.drawPath(body);

    QPainterPath slot;
    slot.addRoundedRect(QRectF(slotInset, -slotHalfWidth, length - 2 * slotInset,
                               2 * slotHalfWidth),
                        slotHalfWidth, slotHalfWidth);
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(slot);
}

// A hobby servo seen from the side of its output shaft: a box with two
// mounting ears and a label line, centred on the shaft at the origin.
void drawServoBody(QPainter &p, qreal width, qreal height, qreal shaftOffset)
{
    const qreal left = -shaftOffset;
    const QRectF box(left, -height / 2, width, height);
    p.setPen(outlinePen());
    p.setBrush(kPaper);
    // Ears first so the box outline covers their inner ends.
    const qreal earW = 7, earH = height * 0.45;
    p.drawRect(QRectF(left - earW, -earH / 2, width + 2 * earW, earH));
    p.drawRect(box);
    // Mounting holes in the ears.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 1.4));
    p.drawEllipse(QPointF(left - earW / 2, 0), 1.6, 1.6);
    p.drawEllipse(QPointF(left + width + earW / 2, 0), 1.6, 1.6);
    // Seam between the case and its lid.
    p.setPen(thinPen());
    p.drawLine(QPointF(left + width * 0.72, -height / 2), QPointF(left + width * 0.72, height / 2));
}

// The round servo horn bolted to the next link, with its screw and a centre
// cross.
void drawHorn(QPainter &p, QPointF centre, qreal radius)
{
    p.setPen(outlinePen());
    p.setBrush(kPaper);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(kInk, 1.6));
    p.drawEllipse(centre, radius * 0.45, radius * 0.45);
    p.setPen(thinPen());
    const qreal c = radius + 5;
    p.drawLine(centre - QPointF(c, 0), centre + QPointF(c, 0));
    p.drawLine(centre - QPointF(0, c), centre + QPointF(0, c));
}

// A curved arrow showing which way a joint turns.
void drawMotionArc(QPainter &p, QPointF centre, qreal rx, qreal ry, qreal startDeg, qreal spanDeg)
{
    const QRectF r(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    QPainterPath arc;
    arc.arcMoveTo(r, startDeg);
    arc.arcTo(r, startDeg, spanDeg);
    p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);

    // Arrow heads at both ends, pointing along the arc.
    auto head = [&](qreal deg, qreal dir) {
        const qreal a = qDegreesToRadians(deg);
        const QPointF tip(centre.x() + rx * qCos(a), centre.y() - ry * qSin(a));
        // Tangent of the ellipse (in screen coordinates) for increasing angle.
        QPointF tangent(-rx * qSin(a), -ry * qCos(a));
        const qreal len = qSqrt(tangent.x() * tangent.x() + tangent.y() * tangent.y());
        tangent = tangent * (dir / len);
        const QPointF normal(-tangent.y(), tangent.x());
        QPainterPath h;
        h.moveTo(tip + tangent * 2);
        h.lineTo(tip - tangent * 7 + normal * 3.2);
        h.lineTo(tip - tangent * 7 - normal * 3.2);
        h.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPath(h);
    };
    head(startDeg, -1);
    head(startDeg + spanDeg, 1);
}

// A numbered balloon with a leader line ending in a dot on the part.
void drawBalloon(QPainter &p, QPointF centre, QPointF target, char digit)
{
    const qreal r = 10;
    QPointF d = target - centre;
    const qreal len = qSqrt(d.x() * d.x() + d.y() * d.y());
    const QPointF start = centre + d * (r / len);
    p.setPen(thinPen());
    p.drawLine(start, target);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(target, 2.2, 2.2);

    p.setPen(QPen(kInk, 1.6));
    p.setBrush(kPaper);
    p.drawEllipse(centre, r, r);
    const qreal s = 1.8;
    drawStrokeText(p, QString(QChar(digit)), centre - QPointF(2 * s, 3 * s), s, 0, 1.6, kInk);
}

QImage drawArm()
{
    QImage img(470, 339, QImage::Format_RGB32);
    img.fill(kPaper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Thin drawing frame.
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6.5, 6.5, 470 - 13, 339 - 13));

    // Joint positions of the pose we draw.
    const QPointF shoulder(170, 166);
    const QPointF elbow(295, 82);
    const QPointF wrist(366, 124);
    const qreal axisX = shoulder.x();

    // --- Ground and base plate -------------------------------------------
    const qreal groundY = 306;
    p.setPen(thinPen());
    for (qreal x = 34; x <= 336; x += 9)
        p.drawLine(QPointF(x, groundY + 1), QPointF(x - 8, groundY + 9));

    p.setPen(outlinePen());
    p.setBrush(kPaper);
    p.drawRect(QRectF(40, 290, 280, 16));
    // Screws holding the plate down, and the plate's mounting holes as
    // hidden lines.
    for (qreal x : {58.0, 302.0}) {
        p.setPen(outlinePen());
        p.drawRect(QRectF(x - 7, 284, 14, 6));
        p.setPen(hiddenPen());
        p.drawLine(QPointF(x - 3, 290), QPointF(x - 3, 306));
        p.drawLine(QPointF(x + 3, 290), QPointF(x + 3, 306));
    }

    // --- Rotating base (servo 4) ------------------------------------------
    // Housing on the plate; the servo inside is only visible as hidden lines.
    p.setPen(outlinePen());
    p.setBrush(kPaper);
    p.drawRect(QRectF(92, 246, 156, 44));
    p.setPen(hiddenPen());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(128, 255, 84, 30));   // servo case
    p.drawRect(QRectF(116, 264, 108, 10));  // its mounting ears
    p.drawLine(QPointF(axisX - 5, 246), QPointF(axisX - 5, 255));  // shaft
    p.drawLine(QPointF(axisX + 5, 246), QPointF(axisX + 5, 255));

    // Bearing collar and the turntable it carries.
    p.setPen(outlinePen());
    p.setBrush(kPaper);
    p.drawRect(QRectF(axisX - 22, 230, 44, 16));
    p.drawRoundedRect(QRectF(axisX - 72, 218, 144, 12), 3, 3);

    // --- Shoulder bracket and servo 2 -------------------------------------
    p.drawRect(QRectF(axisX - 40, 210, 80, 8));  // bracket foot
    QPainterPath bracket;
    bracket.moveTo(axisX - 26, 210);
    bracket.lineTo(axisX - 26, shoulder.y());
    bracket.arcTo(QRectF(axisX - 26, shoulder.y() - 26, 52, 52), 180, -180);
    bracket.lineTo(axisX + 26, 210);
    bracket.closeSubpath();
    p.drawPath(bracket);

    p.save();
    p.translate(shoulder);
    drawServoBody(p, 46, 34, 12);
    p.restore();

    // --- Upper arm ---------------------------------------------------------
    const QPointF ua = elbow - shoulder;
    const qreal uaLen = qSqrt(ua.x() * ua.x() + ua.y() * ua.y());
    const qreal uaDeg = qRadiansToDegrees(qAtan2(ua.y(), ua.x()));
    p.save();
    p.translate(shoulder);
    p.rotate(uaDeg);
    drawLink(p, uaLen, 14, 5, 30);
    p.restore();
    drawHorn(p, shoulder, 12);

    // --- Forearm and servo 3 ----------------------------------------------
    const QPointF fa = wrist - elbow;
    const qreal faLen = qSqrt(fa.x() * fa.x() + fa.y() * fa.y());
    const qreal faDeg = qRadiansToDegrees(qAtan2(fa.y(), fa.x()));

    // The elbow servo is mounted on the end of the upper arm.
    p.save();
    p.translate(elbow);
    p.rotate(uaDeg);
    drawServoBody(p, 44, 32, 30);
    p.restore();

    p.save();
    p.translate(elbow);
    p.rotate(faDeg);
    drawLink(p, faLen, 12, 4, 22);
    p.restore();
    drawHorn(p, elbow, 11);

    // --- Gripper (servo 1) -------------------------------------------------
    p.save();
    p.translate(wrist);
    p.rotate(faDeg);
    {
        // Servo that drives the jaws, bolted across the end of the forearm.
        p.setPen(outlinePen());
        p.setBrush(kPaper);
        p.drawRect(QRectF(-8, -16, 40, 32));
        p.setPen(thinPen());
        p.drawLine(QPointF(22, -16), QPointF(22, 16));
        p.setPen(outlinePen());
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), 4, 4);  // wrist pin

        // Palm plate.
        p.setBrush(kPaper);
        p.drawRect(QRectF(32, -23, 8, 46));

        // Two fingers, slightly open, mirrored about the gripper axis.
        for (int side : {-1, 1}) {
            QPainterPath finger;
            finger.moveTo(40, side * 6);
            finger.lineTo(40, side * 20);
            finger.cubicTo(58, side * 24, 74, side * 20, 86, side * 9);
            finger.lineTo(86, side * 5);
            finger.lineTo(78, side * 6);
            // Serrated inner face.
            for (int i = 0; i < 5; ++i) {
                const qreal x = 74 - i * 6;
                finger.lineTo(x - 3, side * 9);
                finger.lineTo(x - 6, side * 7);
            }
            finger.lineTo(44, side * 10);
            finger.lineTo(44, side * 6);
            finger.closeSubpath();
            p.setPen(outlinePen());
            p.setBrush(kPaper);
            p.drawPath(finger);
            // Pivot of each finger: meshing gears make the jaws move
            // together, which is why one servo is enough.
            p.setPen(QPen(kInk, 1.6));
            p.drawEllipse(QPointF(48, side * 14), 4.5, 4.5);
            p.drawEllipse(QPointF(48, side * 14), 1.2, 1.2);
        }
        // Gripper centre line.
        p.setPen(centrePen());
        p.drawLine(QPointF(-16, 0), QPointF(96, 0));
    }
    p.restore();

    // --- Centre line of the base rotation axis ----------------------------
    p.setPen(centrePen());
    p.drawLine(QPointF(axisX, 130), QPointF(axisX, 314));

    // --- Motion arrows -----------------------------------------------------
    drawMotionArc(p, QPointF(axisX, 237), 46, 4, 195, 150);  // base turns about the axis
    drawMotionArc(p, shoulder, 40, 40, 95, 75);                // shoulder raises the arm
    drawMotionArc(p, elbow, 34, 34, 20, 110);                  // elbow bends the forearm
    {
        // Jaws open and close: a small double arrow beside the finger tips.
        const qreal a = qDegreesToRadians(faDeg);
        const QPointF dir(qCos(a), qSin(a));
        const QPointF nrm(-dir.y(), dir.x());
        const QPointF base = wrist + dir * 100;
        p.setPen(QPen(kInk, 1.4));
        p.drawLine(base - nrm * 12, base + nrm * 12);
        for (int side : {-1, 1}) {
            const QPointF tip = base + nrm * (side * 16.0);
            const QPointF back = base + nrm * (side * 9.0);
            QPainterPath h;
            h.moveTo(tip);
            h.lineTo(back + dir * 3.2);
            h.lineTo(back - dir * 3.2);
            h.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawPath(h);
        }
    }

    // --- Balloons naming the servos, numbered as on the panel -------------
    // Leader targets are given in each part's own frame so they stay on the
    // part if the pose above is changed.
    auto onPart = [](QPointF origin, qreal deg, QPointF local) {
        QTransform t;
        t.translate(origin.x(), origin.y());
        t.rotate(deg);
        return t.map(local);
    };
    drawBalloon(p, QPointF(425, 52), onPart(wrist, faDeg, QPointF(12, -8)), '1');
    drawBalloon(p, QPointF(78, 120), onPart(shoulder, 0, QPointF(-15.5, 4)), '2');
    drawBalloon(p, QPointF(232, 36), onPart(elbow, uaDeg, QPointF(-22, -10)), '3');
    drawBalloon(p, QPointF(300, 262), QPointF(204, 270), '4');

    p.end();
    return img;
}

// ---------------------------------------------------------------------------
// Parts of the gripper's horizontal slider. They share one silver face so the
// buttons and the thumb look like one control.

QLinearGradient silverFace(qreal height)
{
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0.0, QColor(0xf6, 0xf6, 0xf6));
    g.setColorAt(0.5, QColor(0xe0, 0xe0, 0xe2));
    g.setColorAt(1.0, QColor(0xbc, 0xbc, 0xc0));
    return g;
}

void drawSilverButton(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(0x80, 0x80, 0x86), 1.0));
    p.setBrush(silverFace(r.bottom()));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    // Highlight along the top edge gives the face a little depth.
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
    p.drawLine(QPointF(r.left() + 3, r.top() + 1.5), QPointF(r.right() - 3, r.top() + 1.5));
}

QImage drawArrowButton(bool pointsLeft)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawSilverButton(p, QRectF(0, 0, 16, 16));

    QPainterPath arrow;
    if (pointsLeft) {
        arrow.moveTo(5, 8);
        arrow.lineTo(10, 3.5);
        arrow.lineTo(10, 12.5);
    } else {
        arrow.moveTo(11, 8);
        arrow.lineTo(6, 3.5);
        arrow.lineTo(6, 12.5);
    }
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x2a, 0x30));
    p.drawPath(arrow);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage drawThumb()
{
    QImage img(32, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawSilverButton(p, QRectF(0, 0, 32, 16));

    // Grip ridges: a dark groove with a light edge beside it, the way a
    // machined knurl catches the light. Kept on whole pixels so they stay
    // crisp.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 4; ++i) {
        const int x = 11 + i * 3;
        p.setPen(QColor(0x70, 0x70, 0x78));
        p.drawLine(x, 4, x, 11);
        p.setPen(QColor(0xfc, 0xfc, 0xfc));
        p.drawLine(x + 1, 4, x + 1, 11);
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage drawTrack()
{
    // Every column is identical, so the image tiles seamlessly along the
    // slider however long it gets.
    QImage img(8, 16, QImage::Format_ARGB32);
    static const QRgb rows[16] = {
        0xffa4a4a8, 0xffc4c4c8, 0xffd2d2d6, 0xffdadade, 0xffdedee2, 0xffe0e0e4,
        0xffe2e2e6, 0xffe3e3e7, 0xffe3e3e7, 0xffe4e4e8, 0xffe6e6ea, 0xffe8e8ec,
        0xffeaeaee, 0xffececf0, 0xffe4e4e8, 0xffb4b4b8,
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, rows[y]);
    return img;
}

// ---------------------------------------------------------------------------
// Writing the files.

void putLe16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void putLe32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// The panel loads the arm picture as a 24-bit bottom-up BMP. QImage's own
// writer chooses its output format by itself, so the file is laid out here
// byte by byte: BITMAPFILEHEADER, BITMAPINFOHEADER (BI_RGB), then rows from
// the bottom of the picture up, each BGR and padded to four bytes.
QByteArray encodeBmp24(const QImage &source)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    const int h = img.height();
    const quint32 rowBytes = (quint32(w) * 3 + 3) & ~3u;
    const quint32 pixelBytes = rowBytes * quint32(h);
    const quint32 headerBytes = 14 + 40;

    QByteArray b;
    b.reserve(int(headerBytes + pixelBytes));
    // BITMAPFILEHEADER
    b.append('B');
    b.append('M');
    putLe32(b, headerBytes + pixelBytes);  // bfSize
    putLe16(b, 0);                         // bfReserved1
    putLe16(b, 0);                         // bfReserved2
    putLe32(b, headerBytes);               // bfOffBits
    // BITMAPINFOHEADER
    putLe32(b, 40);          // biSize
    putLe32(b, quint32(w));  // biWidth
    putLe32(b, quint32(h));  // biHeight, positive: rows stored bottom-up
    putLe16(b, 1);           // biPlanes
    putLe16(b, 24);          // biBitCount
    putLe32(b, 0);           // biCompression = BI_RGB
    putLe32(b, pixelBytes);  // biSizeImage
    putLe32(b, 2835);        // biXPelsPerMeter (72 dpi)
    putLe32(b, 2835);        // biYPelsPerMeter
    putLe32(b, 0);           // biClrUsed
    putLe32(b, 0);           // biClrImportant

    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            b.append(char(qBlue(line[x])));
            b.append(char(qGreen(line[x])));
            b.append(char(qRed(line[x])));
        }
        for (quint32 pad = quint32(w) * 3; pad < rowBytes; ++pad)
            b.append('\0');
    }
    return b;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "draw_images: cannot open %s: %s\n", qPrintable(path),
                     qPrintable(f.errorString()));
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "draw_images: short write to %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writePng(const QString &path, const QImage &img)
{
    // Format_ARGB32 in, colour type 6 out. No text chunks are added, so the
    // output carries no timestamp and is identical on every run.
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "draw_images: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    // Nothing is shown on screen, so do not require a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: draw_images <outdir>\n");
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "draw_images: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    bool ok = true;
    ok &= writePng(out.filePath("icon.png"), drawIcon());
    ok &= writeBytes(out.filePath("arm.bmp"), encodeBmp24(drawArm()));
    ok &= writePng(out.filePath("slider1_left.png"), drawArrowButton(true));
    ok &= writePng(out.filePath("slider1_right.png"), drawArrowButton(false));
    ok &= writePng(out.filePath("slider1_thumb.png"), drawThumb());
    ok &= writePng(out.filePath("slider1_track.png"), drawTrack());
    return ok ? 0 : 1;
}
