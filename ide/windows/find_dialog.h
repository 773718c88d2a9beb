#pragma once
// The Find and Replace dialog: one modeless window that stays on top of the host, titled "Find"
// or "Replace". It holds what the user asks (the text, its options, the direction and the scope,
// the last searches in the drop-downs) and says what came of it; the searching is FindCommands'.
#include "ide/core/find.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ide {

class FindDialog final : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* owner);

    // Shows the dialog as Find or as Replace with `request` in its boxes; `haveCode` is false
    // when no code window is open (only the project can be searched then).
    void showAs(bool replace, const FindRequest& request, bool haveCode);
    bool isReplace() const { return replace_; }
    FindRequest request() const;
    // The last searches, most recent first, in the drop-downs.
    void setHistory(const QStringList& finds, const QStringList& replacements);
    // What came of the last command ("Search text not found."); "" clears it.
    void tell(const QString& text);
    QString told() const;

signals:
    void findNextClicked();
    void replaceClicked();
    void replaceAllClicked();

private:
    void setReplace(bool replace);

    bool replace_ = false;
    QComboBox* cboFind_;
    QLabel* lblReplace_;
    QComboBox* cboReplace_;
    QCheckBox* chkWholeWord_;
    QCheckBox* chkMatchCase_;
    QCheckBox* chkPattern_;
    QComboBox* cboDirection_;
    QRadioButton* optProcedure_;
    QRadioButton* optModule_;
    QRadioButton* optProject_;
    QPushButton* cmdFindNext_;
    QPushButton* cmdReplace_;
    QPushButton* cmdReplaceAll_;
    QLabel* lblStatus_;
};

} // namespace ide
