#pragma once
// FrmAProposde: the add-in's own about box (icon, product and version, the maker's copyright,
// the library's version, a thanks button and OK).
#include "pendrel10/core/addin.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QPushButton;

namespace pendrel {

// The three contributors thanked by the about box, in order.
QStringList contributors();
// The thanks message: each name followed by CR LF, one more CR LF, then string 33.
QString thanksMessage();

class FrmAProposde final : public QDialog {
    Q_OBJECT
public:
    // Loads the window: builds its controls with their design texts, then runs its load handler
    // (localisation, version, the host's form preparation).
    explicit FrmAProposde(QWidget* parent = nullptr);
    // True once cmdOk asked for the window to be unloaded.
    bool unloadRequested() const { return unloadRequested_; }

public slots:
    void cmdOk_Click();
    void cmdThanks_Click();

private:
    void Form_Load();
    QLabel* picIcon_ = nullptr;
    QLabel* lbltxt_[3] = {};
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdThanks_ = nullptr;
    bool unloadRequested_ = false;
};

// Menu line 6's window: loaded at connection, shown modally, unloaded by its OK button and
// loaded again the next time it is shown.
class AboutBoxWindow final : public AddinWindow {
public:
    ~AboutBoxWindow() override;
    void Load() override;
    void Activate() override;
    FrmAProposde* window() const { return dialog_; }

private:
    QPointer<FrmAProposde> dialog_;
};

// Installs the core's windows for their menu lines (line 6: the about box).
void installCoreWindows();

} // namespace pendrel
