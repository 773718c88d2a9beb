/*
 * Paints a form's design view from each control's design properties, turning twips into pixels,
 * and selects the control under a click. paintEvent fills the background and grid dots, then walks
 * the root's children through drawControl. drawControl recurses into container controls, clipped
 * inside them, and calls paintOwn to draw each control by its class. drawn_ records each control's
 * place and the area its paint touched. A partial repaint redraws only controls whose recorded
 * area meets the dirty region. moved() uses those records to find what to repaint after a move or
 * resize, and falls back to a whole repaint for any control not drawn yet.
 */
#include "shared/vbproject/windows/form_canvas.h"

#include "shared/vbproject/controlclass.h"
#include "shared/vbproject/project.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <cmath>

namespace vbproject {

namespace {

// Example: px(1215) is 81, and px(22) rounds 1.47 to 1.
constexpr double kTwipsPerPixel = 15.0;
// How far beyond a control's place a paint may reach that no caption or pen accounts for: a
// style's bevel, a rectangle of no size.
constexpr int kPaintSlack = 2;
// How far the handles drawn round a selected control reach beyond its place: the canvas's own
// and the host's, which are drawn over the canvas.
constexpr int kHandleReach = 4;

int px(int twips) {
    return int(std::lround(twips / kTwipsPerPixel));
}

// designProperty throws for a property the control lacks. That is caught and becomes an invalid
// QVariant, which the helpers below turn into their fallback.
QVariant prop(const vbproject::Control* control, const char* name) {
    try {
        return control->designProperty(QString::fromLatin1(name));
    } catch (const std::exception&) {
        return {}; // a property this control does not have
    }
}

// A missing property, or one that does not convert to an int, gives the fallback. That is how
// BackStyle and FillStyle default to 1 when absent.
int intProp(const vbproject::Control* c, const char* name, int fallback = 0) {
    const QVariant v = prop(c, name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

QString textProp(const vbproject::Control* c, const char* name) {
    return prop(c, name).toString();
}

// Only a missing property uses the fallback. A present value converts by QVariant's own rules.
bool boolProp(const vbproject::Control* c, const char* name, bool fallback) {
    const QVariant v = prop(c, name);
    return v.isValid() ? v.toBool() : fallback;
}

QString shortClass(const vbproject::Control* c) {
    return vbproject::shortClassName(c->className());
}

// A colour as the file writes it: &H80000000 + n is system colour n, else &H00BBGGRR.
QColor vbColor(const QVariant& value, const QColor& fallback) {
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        return fallback;
    // Going through quint32 keeps the high bit of a value stored as a negative 32-bit number, so
    // it is still read as a system colour.
    const quint32 v = quint32(n);
    if (v & 0x80000000u) {
        const QPalette palette = QApplication::palette();
        // Only the low byte picks the system colour, and any index not listed gives the fallback.
        switch (v & 0xFF) {
        case 0x05: return Qt::white;                          // window background
        case 0x08: case 0x12: case 0x07: return Qt::black;     // texts
        case 0x0F: return palette.color(QPalette::Button);     // button face
        case 0x10: return palette.color(QPalette::Dark);       // button shadow
        case 0x14: return Qt::white;                           // highlight of 3-D
        case 0x0D: return palette.color(QPalette::Highlight);
        case 0x0E: return palette.color(QPalette::HighlightedText);
        default: return fallback;
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The control's font: "MS Sans Serif" and other fonts of the old desktop fall back to the UI font.
QFont controlFont(const vbproject::Control* c) {
    QFont font = QApplication::font();
    const QString name = textProp(c, "Font.Name");
    if (!name.isEmpty() && name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) != 0)
        font.setFamily(name);
    const double size = prop(c, "Font.Size").toDouble();
    // Points are turned into pixels at 96 per 72. A missing or zero size uses 8.25, which gives
    // lround(11.0) = 11 px.
    font.setPixelSize(qMax(1, int(std::lround((size > 0 ? size : 8.25) * 96.0 / 72.0))));
    font.setBold(boolProp(c, "Font.Bold", false));
    font.setItalic(boolProp(c, "Font.Italic", false));
    font.setUnderline(boolProp(c, "Font.Underline", false));
    font.setStrikeOut(boolProp(c, "Font.Strikethrough", false));
    return font;
}

// A class is a container when its table entry says so and it is not the root. A class with no
// table entry is never a container.
bool isContainer(const QString& cls) {
    const vbproject::ControlClass* c = vbproject::controlClass(cls);
    return c && c->container && !c->root;
}

bool isLine(const vbproject::Control* c) {
    return shortClass(c) == QLatin1String("Line");
}

// A line's place: the rectangle of its ends, with room to pick it.
QRect lineRect(const vbproject::Control* c, const QPoint& origin) {
    const QPoint a(px(intProp(c, "X1")), px(intProp(c, "Y1")));
    const QPoint b(px(intProp(c, "X2")), px(intProp(c, "Y2")));
    // The two pixels added on each side give a horizontal or vertical line an area that can be
    // clicked. Example: ends at (0,150) and (1500,150) twips map to (0,10) and (100,10) px, which
    // grows to the rectangle from (-2,8) to (102,12).
    return QRect(a, b).normalized().adjusted(-2, -2, 2, 2).translated(origin);
}

// Alignment 1 is right and 2 is centred. Every other value, 0 included, is left.
int alignmentFlags(int alignment) {
    switch (alignment) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

} // namespace

FormCanvas::FormCanvas(vbproject::Designer* designer, QWidget* parent) : QWidget(parent), designer_(designer) {
    setObjectName(QStringLiteral("FormCanvas"));
    // No auto-fill, since paintEvent fills the whole widget itself.
    setAutoFillBackground(false);
}

QSize FormCanvas::sizeHint() const {
    // The designer's scale size in pixels, at least 16 each way, so an empty form still takes up
    // room.
    return {qMax(16, px(designer_->scaleWidth())), qMax(16, px(designer_->scaleHeight()))};
}

void FormCanvas::setSelected(vbproject::Control* control) {
    selected_ = control;
    update();
}

void FormCanvas::setDesignGrid(bool shown, int widthTwips, int heightTwips) {
    grid_ = shown;
    // Dots closer than two pixels would fill the form.
    gridWidth_ = qMax(2, px(widthTwips));
    gridHeight_ = qMax(2, px(heightTwips));
    update();
}

QPoint FormCanvas::originOf(const vbproject::Control* control) const {
    QPoint origin;
    // The loop stops before the ancestor with no parent, so the root's own Left and Top are never
    // added. Example: a control in a frame at Left 600, Top 300 gets origin (40, 20).
    for (const vbproject::Control* p = control->parent(); p && p->parent(); p = p->parent())
        origin += QPoint(px(intProp(p, "Left")), px(intProp(p, "Top")));
    return origin;
}

QRect FormCanvas::controlRect(const vbproject::Control* control) const {
    const QPoint origin = originOf(control);
    // A line's place comes from its end points, since it has no Left, Top, Width or Height of its
    // own to lay out.
    if (isLine(control))
        return lineRect(control, origin);
    return QRect(origin + QPoint(px(intProp(control, "Left")), px(intProp(control, "Top"))),
                 QSize(px(intProp(control, "Width")), px(intProp(control, "Height"))));
}

QRegion FormCanvas::moved(const vbproject::Control* control) {
    // The control's descendants are drawn inside it, so they move with it and are checked and
    // repainted with it.
    QList<const vbproject::Control*> drawnWithIt{control};
    for (const vbproject::Control* c : control->descendants())
        drawnWithIt.append(c);
    QRegion region;
    for (const vbproject::Control* c : drawnWithIt) {
        const auto it = drawn_.constFind(c);
        // The old place is known only from drawn_. Without a record, the whole canvas is repainted
        // and returned.
        if (it == drawn_.cend()) { // not drawn yet: where it was is not known
            update();
            return QRegion(rect());
        }
        region += it->painted;
    }
    const QRect was = drawn_.value(control).place;
    const QRect place = controlRect(control);
    // Example: a control at (10,10) moved to (30,15) at the same size shifts its own records and
    // every descendant's by (20,5), with no drawing needed.
    if (place.size() == was.size()) {
        // Moved whole: its drawing (and what it holds) is the same, moved as far.
        const QPoint by = place.topLeft() - was.topLeft();
        for (const vbproject::Control* c : drawnWithIt) {
            Drawn& d = drawn_[c];
            d.place.translate(by);
            d.painted.translate(by);
        }
    } else {
        // Sized: where its caption and what it holds go is found by drawing it aside.
        QImage aside(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&aside);
        drawControl(p, const_cast<vbproject::Control*>(control), originOf(control), nullptr);
    }
    // The region now covers both the areas painted before and the ones just recorded, so the old
    // image is erased and the new one drawn.
    for (const vbproject::Control* c : drawnWithIt)
        region += drawn_.value(c).painted;
    // Selection handles reach beyond the place, so kHandleReach is added around both the old place
    // and the new one.
    region += was.adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach);
    region += place.adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach);
    update(region);
    return region;
}

vbproject::Control* FormCanvas::controlAt(const QPoint& point) const {
    vbproject::Control* found = nullptr;
    // Depth first in file order: a later or inner control is drawn over an earlier one.
    for (vbproject::Control* c : designer_->controls())
        if (controlRect(c).contains(point))
            found = c;
    return found;
}

void FormCanvas::mousePressEvent(QMouseEvent* event) {
    vbproject::Control* c = controlAt(event->position().toPoint());
    // A click on bare form clears the selection and emits null.
    setSelected(c);
    emit controlClicked(c);
}

void FormCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // The whole drawing draws every control anew (and forgets the ones no longer there); a part
    // of it draws only the controls last drawn in that part, as nothing else changed there.
    const bool whole = (QRegion(rect()) - event->region()).isEmpty();
    // Clearing drawn_ here drops records of controls that no longer exist, since only the controls
    // still present are recorded again.
    if (whole)
        drawn_.clear();
    const QRegion* only = whole ? nullptr : &event->region();
    vbproject::Control* root = designer_->root();
    // The form's BackColor, or the palette's button colour when it is missing or unreadable.
    p.fillRect(rect(), vbColor(prop(root, "BackColor"), palette().color(QPalette::Button)));
    // The design grid's dots, one every grid step (those of the part drawn).
    p.setPen(QColor(0, 0, 0, 90));
    const QRect area = event->rect() & rect();
    // Starting at the step multiple at or before the area's edge keeps dots aligned across partial
    // repaints. Example: left 13 with an 8-pixel step starts at 8. Testing grid_ in the outer
    // condition draws no dots when the grid is hidden.
    for (int y = area.top() / gridHeight_ * gridHeight_; grid_ && y <= area.bottom(); y += gridHeight_)
        for (int x = area.left() / gridWidth_ * gridWidth_; x <= area.right(); x += gridWidth_)
            p.drawPoint(x, y);
    for (const auto& child : root->children())
        drawControl(p, child.get(), QPoint(), only);
    // Eight 5-pixel squares are drawn, centred on the corners and the midpoints of the edges of
    // the selected control.
    if (selected_) {
        const QRect r = controlRect(selected_);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                                     QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                                     QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
            p.drawRect(QRect(corner - QPoint(2, 2), QSize(5, 5)));
    }
}

void FormCanvas::drawControl(QPainter& p, vbproject::Control* c, const QPoint& origin, const QRegion* only) {
    QRect r;
    // A control is skipped only in a partial repaint, when it has a record and its recorded area
    // misses the region. Its children are still visited below, since one of them may meet the
    // region.
    if (const auto it = drawn_.constFind(c); only && it != drawn_.cend() && !only->intersects(it->painted)) {
        r = it->place; // a container's place is its rectangle
    } else {
        r = QRect(origin + QPoint(px(intProp(c, "Left")), px(intProp(c, "Top"))),
                  QSize(px(intProp(c, "Width")), px(intProp(c, "Height"))));
        const QRect place = isLine(c) ? lineRect(c, origin) : r;
        // The painted area can reach beyond the place, for example a self-sizing label's text or a
        // wide pen. The slack covers bevels and empty rectangles too.
        const QRect painted = paintOwn(p, c, r, origin) | place;
        drawn_.insert(c, {place, painted.adjusted(-kPaintSlack, -kPaintSlack, kPaintSlack, kPaintSlack)});
    }
    // Children are drawn only for container classes, clipped one pixel inside the container's
    // edge, with the container's top-left as their origin.
    if (!c->children().empty() && isContainer(shortClass(c))) {
        p.save();
        p.setClipRect(r.adjusted(1, 1, -1, -1), Qt::IntersectClip);
        for (const auto& child : c->children())
            drawControl(p, child.get(), r.topLeft(), only);
        p.restore();
    }
}

// Returns the rectangle the paint actually touched, which may be larger than r. save and restore
// keep this method's clips and pens from reaching the caller's painter.
QRect FormCanvas::paintOwn(QPainter& p, const vbproject::Control* c, const QRect& r, const QPoint& origin) {
    const QString cls = shortClass(c);
    const QFont font = controlFont(c);
    QRect painted = r;
    QRect text; // where a caption went
    const QColor fore = vbColor(prop(c, "ForeColor"), Qt::black);
    const QColor face = palette().color(QPalette::Button);
    p.save();
    p.setFont(font);
    p.setPen(fore);
    if (cls == QLatin1String("Label")) {
        // A missing BackStyle counts as 1 and fills the label. 0 leaves it unfilled.
        if (intProp(c, "BackStyle", 1) != 0)
            p.fillRect(r, vbColor(prop(c, "BackColor"), face));
        if (intProp(c, "BorderStyle") == 1) {
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(fore);
        }
        const int flags = alignmentFlags(intProp(c, "Alignment")) | Qt::AlignTop |
                          (boolProp(c, "WordWrap", false) ? Qt::TextWordWrap : 0);
        QString caption = textProp(c, "Caption");
        caption.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A label that sizes itself does so to the font it is shown in, which is wider than the
        // font model its twips were counted with: its text is shown whole.
        QRect box = r;
        // The box may grow to fit the text but never shrinks below r. A right-aligned label keeps
        // its right edge where it was.
        if (boolProp(c, "AutoSize", false)) {
            const QRect needed = QFontMetrics(font).boundingRect(r, flags, caption);
            box.setWidth(qMax(r.width(), needed.width()));
            box.setHeight(qMax(r.height(), needed.height()));
            if (flags & Qt::AlignRight)
                box.moveRight(r.right());
        } else {
            p.setClipRect(r, Qt::IntersectClip);
        }
        // The rectangle the text really took is returned in text and added to the painted area.
        p.drawText(box, flags, caption, &text);
        painted |= text;
    } else if (cls == QLatin1String("CommandButton")) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = r;
        option.text = textProp(c, "Caption");
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        if (boolProp(c, "Default", false))
            option.features |= QStyleOptionButton::DefaultButton;
        option.fontMetrics = QFontMetrics(font);
        // The style draws the button face, then the caption is drawn centred with "&" shown as an
        // underline.
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, option.text, &text);
        painted |= text;
    } else if (cls == QLatin1String("Frame")) {
        const QString caption = textProp(c, "Caption");
        // The border starts half a text line down, so the caption sits across its top edge. A dark
        // rectangle with a white one inside gives the frame its etched edge.
        const int half = QFontMetrics(font).height() / 2;
        p.fillRect(r, vbColor(prop(c, "BackColor"), face));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(r.adjusted(0, half, -1, -1));
        p.setPen(Qt::white);
        p.drawRect(r.adjusted(1, half + 1, -2, -2));
        if (!caption.isEmpty()) {
            // The caption box starts 6 px in and is filled with the back colour, which breaks the
            // border behind the text.
            const QRect box(r.left() + 6, r.top(), QFontMetrics(font).horizontalAdvance(caption) + 4,
                            QFontMetrics(font).height());
            p.fillRect(box, vbColor(prop(c, "BackColor"), face));
            p.setPen(fore);
            p.drawText(box, Qt::AlignCenter | Qt::TextShowMnemonic, caption, &text);
            painted |= box | text;
        }
    } else if (cls == QLatin1String("TextBox") || cls == QLatin1String("ListBox") ||
               cls == QLatin1String("ComboBox") || cls == QLatin1String("FileListBox") ||
               cls == QLatin1String("DirListBox") || cls == QLatin1String("DriveListBox")) {
        p.fillRect(r, vbColor(prop(c, "BackColor"), Qt::white));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // A TextBox shows its Text. The list-like controls show their own name instead.
        QString text = cls == QLatin1String("TextBox") ? textProp(c, "Text") : c->name();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        p.setPen(fore);
        p.setClipRect(r.adjusted(2, 1, -2, -1), Qt::IntersectClip);
        p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop, text);
        // Combo boxes and the drive list get a 15-pixel-wide arrow button inside their right edge,
        // with a small filled triangle on it.
        if (cls.contains(QLatin1String("Combo")) || cls == QLatin1String("DriveListBox")) {
            const QRect arrow(r.right() - 16, r.top() + 2, 15, r.height() - 4);
            p.fillRect(arrow, face);
            p.setPen(Qt::black);
            const QPoint tip = arrow.center();
            const QPoint tri[] = {tip + QPoint(-3, -1), tip + QPoint(3, -1), tip + QPoint(0, 2)};
            p.setBrush(Qt::black);
            p.drawPolygon(tri, 3);
            painted |= arrow | QRect(tip - QPoint(3, 1), tip + QPoint(3, 2));
        }
    } else if (cls == QLatin1String("CheckBox") || cls == QLatin1String("OptionButton")) {
        p.fillRect(r, vbColor(prop(c, "BackColor"), face));
        QStyleOptionButton option;
        option.initFrom(this);
        const int box = 13;
        // The 13-pixel indicator is centred vertically at the left edge and shown checked when
        // Value is not 0. The caption starts 4 px after it.
        option.rect = QRect(r.left(), r.top() + (r.height() - box) / 2, box, box);
        option.state = QStyle::State_Enabled |
                       (intProp(c, "Value") != 0 ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(cls == QLatin1String("CheckBox") ? QStyle::PE_IndicatorCheckBox
                                                                : QStyle::PE_IndicatorRadioButton,
                               &option, &p, this);
        p.drawText(r.adjusted(box + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic,
                   textProp(c, "Caption"), &text);
        painted |= option.rect | text;
    } else if (cls == QLatin1String("Image") || cls == QLatin1String("PictureBox")) {
        if (cls == QLatin1String("PictureBox"))
            p.fillRect(r, vbColor(prop(c, "BackColor"), face));
        // The picture itself lives in the binary companion file; the place it takes is shown.
        p.setPen(QPen(palette().color(QPalette::Dark), 1,
                      intProp(c, "BorderStyle", cls == QLatin1String("PictureBox") ? 1 : 0) ? Qt::SolidLine
                                                                                          : Qt::DotLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QRect glyph(r.center() - QPoint(8, 8), QSize(16, 16));
        // The small picture glyph is drawn only when the control is more than 20 px each way, so
        // it never covers a tiny control.
        if (r.width() > 20 && r.height() > 20) {
            p.setPen(QColor(0, 0, 128));
            p.setBrush(QColor(255, 255, 224));
            p.drawRect(glyph);
            p.setBrush(QColor(0, 128, 0));
            const QPoint hill[] = {glyph.bottomLeft(), glyph.center(), glyph.bottomRight()};
            p.drawPolygon(hill, 3);
        }
    } else if (cls == QLatin1String("Shape")) {
        const int width = qMax(1, intProp(c, "BorderWidth", 1));
        p.setPen(QPen(vbColor(prop(c, "BorderColor"), Qt::black), width));
        // A pen of width w reaches past the shape's edge, so the painted area grows by w on each
        // side.
        painted = r.adjusted(-width, -width, width, width);
        // A missing FillStyle counts as 1, which draws no fill. 0 fills with FillColor.
        p.setBrush(intProp(c, "FillStyle", 1) == 0 ? QBrush(vbColor(prop(c, "FillColor"), Qt::black))
                                                   : QBrush(Qt::NoBrush));
        // Shape values 2 and 3 draw an ellipse, 4 and 5 a rounded rectangle, and any other value a
        // plain rectangle.
        const int shape = intProp(c, "Shape");
        const QRect box = r.adjusted(0, 0, -1, -1);
        if (shape == 2 || shape == 3)
            p.drawEllipse(box);
        else if (shape == 4 || shape == 5)
            p.drawRoundedRect(box, 8, 8);
        else
            p.drawRect(box);
    } else if (cls == QLatin1String("Line")) {
        const int width = qMax(1, intProp(c, "BorderWidth", 1));
        p.setPen(QPen(vbColor(prop(c, "BorderColor"), Qt::black), width));
        // A line ignores r and is drawn between its end points, offset by its container's origin.
        const QPoint a = origin + QPoint(px(intProp(c, "X1")), px(intProp(c, "Y1")));
        const QPoint b = origin + QPoint(px(intProp(c, "X2")), px(intProp(c, "Y2")));
        p.drawLine(a, b);
        painted = QRect(a, b).normalized().adjusted(-width, -width, width, width);
    } else {
        // Controls without a look of their own at design time (timers, data, others' controls).
        const QRect box(r.topLeft(), QSize(qMax(r.width(), 28), qMax(r.height(), 28)));
        p.fillRect(box, face);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, cls, &text);
        painted = box | text;
    }
    p.restore();
    return painted;
}

} // namespace vbproject
