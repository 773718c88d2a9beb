#include "platform/qt/suite_look.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace vb {

QFont suiteFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    // Pixels rather than points: the layouts convert twips at a fixed 15 a pixel, whatever the
    // display says its density is. 8 points at 96 dots per inch round to 11 pixels, as they did.
    f.setPixelSize(11);
    // Its letters are a little wider than those of the font the layouts were drawn with (the
    // longest captions, such as "Number of feed lines before the comment:", overran their labels
    // by 3 %); a slightly tighter spacing keeps the glyphs and gives the old line lengths.
    f.setLetterSpacing(QFont::PercentageSpacing, 96);
    return f;
}

void applySuiteLook() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setFont(suiteFont());
}

double averageLetterWidth(const QFont& font) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
}

// ---- ElidingLabel -----------------------------------------------------------------------------
ElidingLabel::ElidingLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidingLabel::shownText() const {
    return fontMetrics().elidedText(text(), mode_, std::max(0, contentsRect().width() - 2 * margin()));
}

QSize ElidingLabel::minimumSizeHint() const {
    // A long path must not widen the window: the label shortens it instead.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event); // the frame, if any
    QPainter p(this);
    const QString shown = shownText();
    // The whole text is a hover away when it had to be shortened.
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

// ---- Placement ----------------------------------------------------------------------------------
void centreOn(QWidget* window, const QWidget* owner) {
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect around = owner ? owner->frameGeometry() : area;
    // The frame is not known before the first showing; the window's own size is close enough.
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    QPoint topLeft = around.center() - QPoint(size.width() / 2, size.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    window->move(topLeft);
}

} // namespace vb
