/*
 * Declares the about box, with its title, tagline, version label and OK button.
 */
#pragma once
// The about box.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace sorrelbin {

class Form3 final : public QDialog {
    Q_OBJECT
public:
    explicit Form3(QWidget* parent = nullptr);

    QLabel* Label8;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Command1;
};

} // namespace sorrelbin
