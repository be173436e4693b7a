#include "app/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zn84 {

QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Draw on a 64-unit canvas; the painter scales it to the requested size.
    p.scale(size / 64.0, size / 64.0);

    // Rounded plate.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1d, 0x3b, 0x5a));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Stator ring with cooling fins.
    p.setBrush(QColor(0xc9, 0xd3, 0xdc));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(32, 32);
        p.rotate(i * 45.0);
        p.drawRoundedRect(QRectF(-3, -27, 6, 8), 1.5, 1.5);
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xc9, 0xd3, 0xdc), 5));
    p.drawEllipse(QPointF(32, 32), 19, 19);

    // Rotor.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x5f, 0x8a));
    p.drawEllipse(QPointF(32, 32), 14, 14);

    // Lightning bolt: the electricity the engine makes.
    QPainterPath bolt;
    bolt.moveTo(35, 19);
    bolt.lineTo(25, 34);
    bolt.lineTo(31, 34);
    bolt.lineTo(28, 46);
    bolt.lineTo(39, 29);
    bolt.lineTo(33, 29);
    bolt.closeSubpath();
    p.setBrush(QColor(0xff, 0xc1, 0x2e));
    p.drawPath(bolt);
    return image;
}

QIcon MakeAppIcon() {
    QIcon icon;
    for (int size : kAppIconSizes) icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
    return icon;
}

}  // namespace zn84
