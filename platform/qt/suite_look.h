#pragma once
// The suite's look on the desktop: the one UI font that every window of the suite is laid out for,
// labels that shorten a long path with "…", and placing a window over the one it belongs to.
// The windows' layouts are in twips drawn for an 8-point dialog font at 96 dots per inch (15 twips
// a pixel, a 13-pixel line, 5 to 6 pixels an average letter); the desktop's own font is larger and
// cuts their captions.
#include <QFont>
#include <QLabel>

namespace vb {

// The suite's UI font: Liberation Sans, 8 points at 96 dots per inch (11 pixels), its letters set
// 4 % closer so that lines have the lengths the layouts were drawn for.
QFont suiteFont();

// Sets the suite's UI font for the whole application. installQtPorts() calls it; a host that shows
// the suite's windows (the in-process add-in's) calls it too.
void applySuiteLook();

// The width of an average letter of a font, as dialog units measure it (the mean advance of A-Z
// and a-z), in pixels.
double averageLetterWidth(const QFont& font);

// A label for a path or name that may be longer than its box: it shows the start and the end with
// "…" where the whole does not fit; text() keeps the whole, shown as its tool tip then.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);
    // The text as painted.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

// Moves a window that is about to be shown so that it is centred on `owner` (or, without one, on
// the screen), kept on the screen.
void centreOn(QWidget* window, const QWidget* owner);

} // namespace vb
