/*
 * Declares the clipboard viewer, whose widgets are public for callers to reach; it keeps the
 * Windows and Session pointers it is built with but never deletes them.
 */
#pragma once
// The clipboard viewer: the clipboard's text, read-only.
#include "scriv1/library/session.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace scriv1 {

class Windows;

class frmClipboard final : public QDialog {
    Q_OBJECT
public:
    frmClipboard(Windows* windows, Session* session);
    void loadFields();
    QPlainTextEdit* txtClipboard = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Windows* windows_;
    Session* session_;
    bool adjusting_ = false;
};

} // namespace scriv1
