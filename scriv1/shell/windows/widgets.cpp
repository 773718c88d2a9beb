/*
 * Converts between twips and pixels using the system port's ratio for each axis. On that it builds
 * reading and setting a widget's outer rectangle in twips, resizing a window to the size a layout
 * rule wants, and placing controls by twips from a window's origin. Pop-up help uses one
 * application-wide event filter; it turns a right-button press on a registered control into
 * showPopupHelp for the topic stored on that control as a property. The remaining builders give
 * the windows a common code box, label and button.
 */
#include "scriv1/shell/windows/widgets.h"

#include "platform/core/ports.h"
#include "scriv1/shell/report.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace scriv1 {

// The result rounds to the nearest pixel, with halves rounded away from zero. At 15 twips a pixel,
// 240 twips gives 16 and 250 twips gives 17.
int toPixelsX(double twips) {
    return int(std::lround(twips / vb::ports().system->twipsPerPixelX()));
}
int toPixelsY(double twips) {
    return int(std::lround(twips / vb::ports().system->twipsPerPixelY()));
}
// There is no rounding in this direction, so the twips returned are exact multiples of the ratio.
double toTwipsX(int pixels) {
    return double(pixels) * vb::ports().system->twipsPerPixelX();
}
double toTwipsY(int pixels) {
    return double(pixels) * vb::ports().system->twipsPerPixelY();
}

// frameGeometry includes the window frame, so a top-level window reports its outer rectangle.
double WidgetPlacement::top() const {
    return toTwipsY(w_->frameGeometry().y());
}
double WidgetPlacement::left() const {
    return toTwipsX(w_->frameGeometry().x());
}
double WidgetPlacement::width() const {
    return toTwipsX(w_->frameGeometry().width());
}
double WidgetPlacement::height() const {
    return toTwipsY(w_->frameGeometry().height());
}
void WidgetPlacement::setTop(double twips) {
    // For a top-level window, move positions the frame, which matches the outer coordinates read
    // above.
    w_->move(w_->frameGeometry().x(), toPixelsY(twips));
}
void WidgetPlacement::setLeft(double twips) {
    w_->move(toPixelsX(twips), w_->frameGeometry().y());
}
void WidgetPlacement::setWidth(double twips) {
    // resize sets the inner size, so the frame thickness is subtracted. For example, 3000 twips is
    // 200 pixels; with an 8-pixel frame, the inner width becomes 192. The result never goes below
    // 1 pixel.
    const int frame = w_->frameGeometry().width() - w_->width();
    w_->resize(std::max(1, toPixelsX(twips) - frame), w_->height());
}
void WidgetPlacement::setHeight(double twips) {
    const int frame = w_->frameGeometry().height() - w_->height();
    w_->resize(w_->width(), std::max(1, toPixelsY(twips) - frame));
}
bool WidgetPlacement::isMaximized() const {
    return w_->isMaximized();
}

namespace {

// Any right-button press is swallowed, even when the topic is 0 or the property is missing (which
// reads as 0). Context-menu events are swallowed as well, so a control's own menu never appears.
class PopupHelpFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const long topic = watched->property("popupHelpTopic").toLongLong();
            if (topic > 0)
                showPopupHelp(topic);
            return true;
        }
        if (event->type() == QEvent::ContextMenu)
            return true;
        return false;
    }
};

} // namespace

void setPopupHelp(QWidget* control, long topic) {
    // A single filter, created on first use and parented to qApp, serves every control. Each
    // control's topic lives in its own property, and a second call on the same control replaces
    // it.
    static PopupHelpFilter* filter = nullptr;
    if (!filter)
        filter = new PopupHelpFilter(qApp);
    control->setProperty("popupHelpTopic", qlonglong(topic));
    control->installEventFilter(filter);
}

Size outerTwips(const QWidget* w) {
    const QRect f = w->frameGeometry();
    // int() truncates toward zero, unlike the rounding in toPixelsX and toPixelsY.
    return {int(toTwipsX(f.width())), int(toTwipsY(f.height()))};
}

void applyWindowSize(QWidget* w, Size wanted, bool& adjusting) {
    const Size now = outerTwips(w);
    // The comparison is done in pixels, so wanted sizes that differ by less than a pixel cause no
    // resize. For example, a wanted 6660 by 5220 twips against a window of 444 by 348 pixels
    // returns at once.
    if (adjusting || (toPixelsX(wanted.width) == toPixelsX(now.width) &&
                      toPixelsY(wanted.height) == toPixelsY(now.height)))
        return;
    adjusting = true;
    const int frameW = w->frameGeometry().width() - w->width();
    const int frameH = w->frameGeometry().height() - w->height();
    // The frame is subtracted because resize takes the inner size while wanted is the outer size.
    w->resize(toPixelsX(wanted.width) - frameW, toPixelsY(wanted.height) - frameH);
    adjusting = false;
}

void place(QWidget* control, const QWidget* window, int left, int top, int width, int height) {
    // This is where the window's (0,0) falls in the parent's coordinates, so twips measured from
    // the window still apply to a control inside a nested widget.
    const QPoint origin = control->parentWidget()->mapFrom(window, QPoint(0, 0));
    // Any negative width or height keeps the control's current pixel size.
    const QSize size(width < 0 ? control->width() : std::max(0, toPixelsX(width)),
                     height < 0 ? control->height() : std::max(0, toPixelsY(height)));
    control->setGeometry(QRect(origin + QPoint(toPixelsX(left), toPixelsY(top)), size));
}

QFont courier() {
    QFont f(QStringLiteral("Courier New"));
    // The TypeWriter hint makes font matching choose a fixed-pitch face if Courier New is absent.
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(9.75);
    return f;
}

QFont times(double points) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(points);
    return f;
}

QPlainTextEdit* codeBox(QWidget* parent, const char* name, bool readOnly) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(courier());
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setReadOnly(readOnly);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, double points) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText); // an ampersand is an ordinary character
    // The default of 0 points keeps the font the label inherits.
    if (points > 0)
        l->setFont(times(points));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without this, a focused button in a QDialog would become the default, and Enter would press
    // it.
    b->setAutoDefault(false);
    // At 15 twips a pixel, this is 81 by 25 pixels.
    b->resize(toPixelsX(1215), toPixelsY(375));
    return b;
}

} // namespace scriv1
