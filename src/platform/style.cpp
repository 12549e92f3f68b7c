#include "platform/style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace platform {

void ApplyVisualStyle(int scheme)
{
    QColor face;
    switch (scheme) {
    case 1:
        face = QColor(0xC4, 0xD3, 0xEE);
        break;
    case 2:
        face = QColor(0xD6, 0xDF, 0xB8);
        break;
    default:
        face = QColor(0xE0, 0xDF, 0xE3); // silver
        break;
    }
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    QApplication::setPalette(palette);
}

} // namespace platform
