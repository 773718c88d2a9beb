// The toolbar's twelve pictures, drawn at run time in a plain style of our own.
#include "scriv1/shell/windows/widgets.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace scriv1 {

namespace {

void page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
    p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

void textLines(QPainter& p, QRectF r, int n) {
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(r.left() + 2, r.top() + 6 + 2 * i), QPointF(r.right() - 2, r.top() + 6 + 2 * i));
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.save();
    p.setPen(QPen(c, 1.6));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
    p.setBrush(c);
    p.drawPolygon(QPolygonF{to, to - 3.5 * u + 2.5 * n, to - 3.5 * u - 2.5 * n});
    p.restore();
}

} // namespace

QIcon toolbarPicture(int index) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    const QColor blue(30, 90, 200), green(20, 140, 60), red(200, 40, 40), yellow(230, 190, 60);
    switch (index) {
    case 1: // New Library: a blank page with a star
        page(p, QRectF(3.5, 1.5, 10, 13));
        p.setPen(QPen(yellow.darker(130), 1.5));
        p.drawLine(QPointF(2, 2), QPointF(6, 6));
        p.drawLine(QPointF(6, 2), QPointF(2, 6));
        break;
    case 2: // Open Library: a folder
        p.setBrush(yellow);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3.0, 5, 1.5));
        p.setBrush(yellow.lighter(120));
        p.drawPolygon(QPolygonF{{3.5, 7.5}, {15.0, 7.5}, {13.5, 13.5}, {1.5, 13.5}});
        break;
    case 3: // Add Code: a page with a plus
        page(p, QRectF(1.5, 1.5, 10, 13));
        textLines(p, QRectF(1.5, 1.5, 10, 13), 3);
        p.setPen(QPen(green, 2));
        p.drawLine(QPointF(12, 9), QPointF(12, 15));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        break;
    case 4: // Retrieve Code: a page with an arrow leaving it
        page(p, QRectF(1.5, 1.5, 9, 13));
        textLines(p, QRectF(1.5, 1.5, 9, 13), 3);
        arrow(p, QPointF(7, 11), QPointF(15, 11), blue);
        break;
    case 5: // Edit Code: a pencil over a page
        page(p, QRectF(1.5, 1.5, 10, 13));
        p.save();
        p.setPen(QPen(QColor(160, 110, 30), 2.5));
        p.drawLine(QPointF(6, 13), QPointF(14, 5));
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawLine(QPointF(4.5, 14.5), QPointF(6, 13));
        p.restore();
        break;
    case 6: // Copy To: two pages
        page(p, QRectF(1.5, 1.5, 8, 10));
        page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case 7: // Move To: a page and an arrow
        page(p, QRectF(1.5, 1.5, 8, 11));
        arrow(p, QPointF(6, 13), QPointF(15, 8), green);
        break;
    case 8: // Delete Code: a red cross
        p.setPen(QPen(red, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case 9: // Preview Code: a magnifying glass
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(QColor(60, 60, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        break;
    case 10: // Clipboard Contents: a clipboard
        p.setBrush(QColor(170, 120, 60));
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 4.5, 7, 9));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(5.5, 1.0, 5, 3));
        break;
    case 11: // Help Topics: a question mark
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(Qt::white);
        {
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(11);
            p.setFont(f);
        }
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case 12: // Hide: a window with a bar going down
    default:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 11));
        p.setBrush(blue);
        p.drawRect(QRectF(1.5, 1.5, 13, 3));
        arrow(p, QPointF(8, 6), QPointF(8, 15), red);
        break;
    }
    p.end();
    return QIcon(pm);
}

} // namespace scriv1
