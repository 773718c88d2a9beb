#pragma once
// frmDbReading: shown while the wizard's reader program reads a database in the background, so
// the host keeps painting; its Cancel (or Escape, or the close box) ends the reader.
#include <QDialog>
#include <atomic>

class QLabel;
class QPushButton;

namespace pendrel {

class frmDbReading final : public QDialog {
    Q_OBJECT
public:
    // `fileName` is shown in the text (string 210); `cancel` is set when the user cancels.
    frmDbReading(const QString& fileName, std::atomic<bool>* cancel, QWidget* parent = nullptr);

public slots:
    void reject() override; // Cancel, Escape and the close box

private:
    QLabel* lblReading_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    std::atomic<bool>* cancel_;
};

} // namespace pendrel
