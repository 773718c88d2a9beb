#pragma once
// frmAbout: the About wizard's dialog. The user types a title, an author and a comment, chooses
// four options, then creates the About form in the open project or previews it.
#include "pendrel10/core/addin.h"
#include "shared/dbengine/dbengine.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace pendrel {

class frmAbout final : public QDialog {
    Q_OBJECT
public:
    // Loads the window (controls with their design texts, then its load handler).
    explicit frmAbout(QWidget* parent = nullptr);

    // The option bits of the four check boxes.
    int optionBits() const;

    // Public methods of the window, as the generator offers them.
    void ideMakeAboutfrm(host::HostInstance& Vbinst, const QString& titre, const QString& auteur,
                         const QString& description, const QObject* picIcn, int opt);
    void ideInsertCodeFromMDB(dbengine::Database& DB, const QString& IDApp, const QString& IDCode,
                              host::HostFormTemplate& frm);

public slots:
    // btn(0) create, btn(1) cancel, btn(2) preview.
    void btn_Click(int index);
    void reject() override; // Escape: the cancel button

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    QLineEdit* txtTitre_ = nullptr;
    QLineEdit* txtCopy_ = nullptr;
    QPlainTextEdit* txtRem_ = nullptr;
    QCheckBox* chkBold_ = nullptr;
    QCheckBox* chk3D_ = nullptr;
    QCheckBox* chkInfo_ = nullptr;
    QCheckBox* chkCenter_ = nullptr;
    QLabel* picIcon_ = nullptr;
    QPushButton* btn_[3] = {};
};

// Menu line 0's window: loaded at connection, shown modally, only hidden between uses.
class AboutWizardWindow final : public AddinWindow {
public:
    ~AboutWizardWindow() override;
    void Load() override;
    void Activate() override;
    frmAbout* window() const { return dialog_; }

private:
    QPointer<frmAbout> dialog_;
};

void installAboutWizard();

} // namespace pendrel
