#pragma once
// The disclaimer, shown at the first start and from the about window.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace scriv1 {

class frmDisclaimer final : public QDialog {
    Q_OBJECT
public:
    explicit frmDisclaimer(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
};

// Shows the disclaimer modally, centred (start-up and the about window).
void showDisclaimer(QWidget* parent = nullptr);

} // namespace scriv1
