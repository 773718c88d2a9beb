#pragma once
// The store window: a fragment's code, title and description, for storing and editing.
#include "scriv1/library/session.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace scriv1 {

class Windows;

class frmStore final : public QDialog {
    Q_OBJECT
public:
    frmStore(Windows* windows, Session* session);
    void loadFields(); // session.store -> controls
    void saveFields(); // controls -> session.store
    QPlainTextEdit* txtCode = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtDescription = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    void okClicked();
    void cancelClicked();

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
