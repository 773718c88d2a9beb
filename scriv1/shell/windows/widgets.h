#pragma once
// What the windows of scriv1 share: twips and pixels, placement in twips, pop-up help, the toolbar's
// pictures, and the small builders of their controls.
#include "scriv1/shell/layout.h"
#include "scriv1/shell/placement.h"

#include <QFont>
#include <QIcon>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace scriv1 {

// Twips and pixels: the system port's conversion (15 twips a pixel by default).
int toPixelsX(double twips);
int toPixelsY(double twips);
double toTwipsX(int pixels);
double toTwipsY(int pixels);

// A widget's outer rectangle in twips, for placement.
class WidgetPlacement final : public PlacedForm {
public:
    explicit WidgetPlacement(QWidget* w) : w_(w) {}
    double top() const override;
    double left() const override;
    double width() const override;
    double height() const override;
    void setTop(double twips) override;
    void setLeft(double twips) override;
    void setWidth(double twips) override;
    void setHeight(double twips) override;
    bool isMaximized() const override;

private:
    QWidget* w_;
};

// Shows the pop-up help topic of a control on a right-button press (topic 0: none).
void setPopupHelp(QWidget* control, long topic);

// The toolbar's pictures, drawn at run time; index 1 to 12 as the image list numbers them.
QIcon toolbarPicture(int index);

// A window's outer size in twips.
Size outerTwips(const QWidget* w);
// Raises the window to the size its rule asks for; the guard keeps the resize from re-entering.
void applyWindowSize(QWidget* w, Size wanted, bool& adjusting);
// Places a control by twips in the window's client area (the rules compute these from the outer
// size, as the controls' own coordinates), in the coordinates of its parent; -1 keeps a size.
void place(QWidget* control, const QWidget* window, int left, int top, int width = -1, int height = -1);

QFont courier();
QFont times(double points);
// A code box: fixed pitch, no wrapping, both scroll bars; Tab moves the focus on, as the
// platform's multi-line text boxes did.
QPlainTextEdit* codeBox(QWidget* parent, const char* name, bool readOnly);
// A label in the suite's font, or in Times at `points`.
QLabel* label(QWidget* parent, const char* name, const QString& text, double points = 0);
QPushButton* button(QWidget* parent, const char* name, const QString& text);

inline constexpr Qt::WindowFlags kSizableNoMinimise = Qt::Window | Qt::CustomizeWindowHint |
                                                      Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                      Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
inline constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace scriv1
