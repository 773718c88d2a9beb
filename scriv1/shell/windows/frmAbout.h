#pragma once
// The about window, with the way to the disclaimer.
#include <QDialog>

class QPushButton;

namespace scriv1 {

class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QPushButton* cmdDisclaimer = nullptr;
};

} // namespace scriv1
