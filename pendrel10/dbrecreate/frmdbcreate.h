#pragma once
// frmDbcreate: the database wizard of menu line 2. Start asks for an Access database, lets the
// user choose the project component that receives the function DBMakeNew, generates it from the
// database's schema and inserts it.
#include "pendrel10/core/addin.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace pendrel {

class frmDbcreate final : public QDialog {
    Q_OBJECT
public:
    // Loads the window (controls with their design texts, then its load handler).
    explicit frmDbcreate(QWidget* parent = nullptr);

    // Public methods of the window.
    void Start();
    QString CreateFunctionDBMakeNewMDB(const QString& NomF);

    // True once OK or Cancel has closed the window: it is loaded again on the next use.
    bool unloadRequested() const { return unload_; }

public slots:
    // btn(0) OK, btn(1) Cancel.
    void btn_Click(int index);
    void reject() override; // Escape: the Cancel button

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void lstCompo_DblClick(QListWidgetItem* item);
    // The function's text, read by the reader program while the host keeps painting.
    QString generateInBackground(const QString& NomF);

    QLabel* Label1_ = nullptr;
    QListWidget* lstCompo_ = nullptr;
    QPushButton* btn_[2] = {};
    QString nomF_;
    host::HostComponent* chosen_ = nullptr;
    bool unload_ = false;
};

// Menu line 2's window: loaded at connection, Start when the line is chosen.
class DbWizardWindow final : public AddinWindow {
public:
    ~DbWizardWindow() override;
    void Load() override;
    void Activate() override;
    frmDbcreate* window() const { return dialog_; }

private:
    QPointer<frmDbcreate> dialog_;
};

// Gives menu line 2 its window.
void installDbWizard();

} // namespace pendrel
