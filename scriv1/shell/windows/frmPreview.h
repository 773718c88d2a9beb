#pragma once
// The preview window: one fragment's code, title, description and date, read-only.
#include "scriv1/library/session.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace scriv1 {

class Windows;

class frmPreview final : public QDialog {
    Q_OBJECT
public:
    frmPreview(Windows* windows, Session* session);
    void loadFields();
    QPlainTextEdit* txtCode = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* labels[3] = {nullptr, nullptr, nullptr}; // Label1 to Label3
    QPushButton* cmdOK = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Windows* windows_;
    Session* session_;
    bool adjusting_ = false;
};

} // namespace scriv1
