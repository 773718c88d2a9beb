#pragma once
// LocaliseForm over a window's widgets, and the helpers the add-in's windows share.
//
// A widget's class name is its "vbClass" property when it has one (our windows set it where
// the Qt class does not tell, e.g. "Image" or "PictureBox" for a QLabel), else it follows from
// the Qt class: QLabel "Label", QGroupBox "Frame", QPushButton "CommandButton", QCheckBox
// "CheckBox", QRadioButton "OptionButton", QLineEdit/QPlainTextEdit/QTextEdit "TextBox", QTabBar
// and QTabWidget "TabStrip". An image's tag is its "Tag" property.
#include <QPixmap>
#include <QString>

class QWidget;

namespace pendrel {

void LocaliseForm(QWidget* form);
QString vbClassName(const QWidget* widget);

// Icon resource `id` as a picture (raises vb::VbError 326 when there is none).
QPixmap LoadResPicture(int id);

// Twips to pixels at the desktop's 15 twips a pixel.
constexpr int px(int twips) {
    return (twips + 7) / 15;
}

} // namespace pendrel
