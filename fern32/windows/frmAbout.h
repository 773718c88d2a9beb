#pragma once
// The about box: picture, product name and version, OK (also the Cancel button).
#include <QDialog>

class QLabel;
class QPushButton;

namespace fern {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

private:
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;
};

// Places a window so that its outer size in twips is centred on the screen the ports report.
void centreOnScreen(QWidget* window);

} // namespace fern
