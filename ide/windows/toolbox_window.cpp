/*
 * Builds the toolbox as a tool window holding one checkable button per entry of controlClasses(),
 * laid out in two columns, each with a 22-pixel icon painted at run time by toolIcon. The buttons
 * share one QButtonGroup, so checking one unchecks the others. A click emits toolChosen with the
 * class, or an empty name for the pointer, and whether Ctrl is down. The window filters its own
 * buttons' events, so a double-click on a class emits toolDoubleClicked and checks the pointer
 * again. resetToPointer relies on the pointer being the group's first button.
 */
#include "ide/windows/toolbox_window.h"

#include "shared/vbproject/controlclass.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>
#include <QToolButton>

namespace ide {

namespace {
// The frame's icon and buttons (a desktop may show all of them on a tool window), in pixels.
constexpr int kTitleButtonsRoom = 120;
} // namespace

namespace {

// Matches the class name against a fixed set; any other name gets a box showing its first three
// letters, so a class named "Data" would show "Dat".
QIcon toolIcon(const QString& cls) {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Antialiasing is switched on again only for the round shapes (OptionButton, Timer).
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    // A 16-pixel box at offset 3 inside the 22-pixel pixmap, used by most of the pictures.
    const QRect r(3, 3, 16, 16);
    if (cls == QLatin1String("Pointer")) {
        const QPoint arrow[] = {{7, 3}, {7, 17}, {10, 14}, {13, 19}, {15, 18}, {12, 13}, {16, 13}};
        p.setBrush(Qt::black);
        p.drawPolygon(arrow, 7);
    } else if (cls == QLatin1String("Label")) {
        p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
    } else if (cls == QLatin1String("TextBox")) {
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(0, 2, 0, -2));
        font.setPixelSize(9);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("ab|"));
    } else if (cls == QLatin1String("Frame")) {
        p.drawRect(r.adjusted(0, 4, 0, 0));
        font.setPixelSize(8);
        p.setFont(font);
        p.fillRect(QRect(5, 4, 10, 7), Qt::lightGray);
        p.drawText(QRect(5, 2, 12, 9), Qt::AlignLeft, QStringLiteral("xy"));
    } else if (cls == QLatin1String("CommandButton")) {
        p.setBrush(QColor(212, 208, 200));
        p.drawRect(r.adjusted(0, 3, 0, -3));
        p.setPen(Qt::white);
        p.drawLine(4, 7, 17, 7);
    } else if (cls == QLatin1String("CheckBox")) {
        p.setBrush(Qt::white);
        p.drawRect(5, 5, 11, 11);
        p.drawLine(7, 10, 9, 13);
        p.drawLine(9, 13, 14, 7);
    } else if (cls == QLatin1String("OptionButton")) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.drawEllipse(5, 5, 11, 11);
        p.setBrush(Qt::black);
        p.drawEllipse(9, 9, 3, 3);
    } else if (cls == QLatin1String("ComboBox") || cls == QLatin1String("ListBox")) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        // Rows at y = 7, 11 and 15; the ComboBox rows stop at x 12 to leave room for the grey
        // strip drawn from x 14.
        for (int y = 7; y < 18; y += 4)
            p.drawLine(5, y, cls == QLatin1String("ComboBox") ? 12 : 16, y);
        if (cls == QLatin1String("ComboBox"))
            p.fillRect(QRect(14, 4, 5, 15), Qt::gray);
    } else if (cls == QLatin1String("HScrollBar") || cls == QLatin1String("VScrollBar")) {
        // Only the first letter tells the two scroll bars apart.
        const bool h = cls.startsWith(QLatin1Char('H'));
        p.setBrush(QColor(212, 208, 200));
        p.drawRect(h ? QRect(2, 7, 18, 8) : QRect(7, 2, 8, 18));
        p.fillRect(h ? QRect(8, 8, 5, 7) : QRect(8, 8, 7, 5), Qt::gray);
    } else if (cls == QLatin1String("Timer")) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.drawEllipse(r);
        p.drawLine(11, 11, 11, 5);
        p.drawLine(11, 11, 15, 13);
    } else if (cls == QLatin1String("Shape")) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 4, 9, 8);
        p.drawEllipse(9, 9, 9, 9);
    } else if (cls == QLatin1String("Line")) {
        p.drawLine(4, 18, 18, 4);
    } else if (cls == QLatin1String("Image") || cls == QLatin1String("PictureBox")) {
        p.setBrush(cls == QLatin1String("Image") ? QColor(255, 255, 224) : QColor(192, 220, 192));
        p.drawRect(r);
        p.setBrush(QColor(0, 128, 0));
        const QPoint hill[] = {{4, 18}, {10, 10}, {14, 14}, {18, 18}};
        p.drawPolygon(hill, 4);
    } else {
        p.drawRect(r);
        font.setPixelSize(8);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, cls.left(3));
    }
    return QIcon(pixmap);
}

} // namespace

// The pointer always comes first, then the model's toolbox classes in table order; the
// constructor's button index follows this list, so index 0 is the pointer.
QStringList ToolboxWindow::controlClasses() {
    QStringList names{QStringLiteral("Pointer")};
    for (const vbproject::ControlClass* c : vbproject::toolboxClasses())
        names.append(c->name);
    return names;
}

ToolboxWindow::ToolboxWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("Toolbox"));
    setWindowTitle(QStringLiteral("General"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    auto* group = new QButtonGroup(this);
    group_ = group;
    const QStringList classes = controlClasses();
    for (int i = 0; i < classes.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("tool") + classes[i]);
        button->setIcon(toolIcon(classes[i]));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(classes[i]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        // Only the pointer starts checked.
        button->setChecked(i == 0);
        group->addButton(button);
        // Lets eventFilter see double-clicks on every button, the pointer's included.
        button->installEventFilter(this);
        // The pointer's button reports an empty class name.
        const QString cls = i == 0 ? QString() : classes[i];
        connect(button, &QToolButton::clicked, this, [this, cls] {
            // The modifiers are read at the moment of the click, so Ctrl held during the click
            // asks to keep the tool.
            emit toolChosen(cls, QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
        });
        // Two buttons per row: i = 5 goes to row 2, column 1.
        grid->addWidget(button, i / 2, i % 2);
    }
    // Stretches the first row below the buttons, pushing them to the top: 15 classes fill rows 0
    // to 7, and row (15 + 1) / 2 = 8 takes the stretch.
    grid->setRowStretch(int(classes.size() + 1) / 2, 1);
    // Two columns of tools are narrower than the frame needs for the title and its buttons: the
    // title must stay readable (the frame's title font is bold and larger than the window's).
    QFont title = font();
    title.setBold(true);
    // The title's advance is widened by a quarter for the frame's bolder, larger font, plus
    // kTitleButtonsRoom; an advance of 50 gives 62 + 120 = 182 pixels.
    setMinimumWidth(QFontMetrics(title).horizontalAdvance(windowTitle()) * 5 / 4 + kTitleButtonsRoom);
}

} // namespace ide

namespace ide {

void ToolboxWindow::resetToPointer() {
    // value(0) gives null when the group holds no buttons, so the call does nothing then.
    if (QAbstractButton* pointer = group_->buttons().value(0))
        pointer->setChecked(true);
}

bool ToolboxWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Button names are "tool" plus the class, so mid(4) strips that prefix.
        const QString name = watched->objectName().mid(4); // "toolLabel"
        if (name != QLatin1String("Pointer")) {
            emit toolDoubleClicked(name);
            resetToPointer();
            // Consumes the double-click so the button does not handle it; a double-click on the
            // pointer goes on to the base filter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ide
