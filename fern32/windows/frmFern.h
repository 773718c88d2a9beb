#pragma once
// The browser window: the entry list, the code pane, Open / Copy / Allow Edit / Exit and their
// menu entries; hosted, Go to Code as well. Controls are placed in twips as designed and do not follow a change of size.
#include "fern32/core/parser.h"
#include "shared/host/host.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace fern {

class frmFern : public QMainWindow {
    Q_OBJECT
public:
    explicit frmFern(const ParserOptions& options = {}, QWidget* parent = nullptr);
    ~frmFern() override;

    // The program's one browser window: the loaded one, or a new one (deleted when it unloads).
    static frmFern* load(const ParserOptions& options = {});
    static frmFern* loaded(); // null when none is loaded

    ProcedureParser& parser() { return parser_; }
    // The pane's current text with CR LF line ends (edits included).
    QString paneText() const;
    bool editAllowed() const;
    // The host that loaded the add-in (null stand-alone): Go to Code shows only with one.
    void setHost(host::HostInstance* host);

    // Event handlers (also reached from the menu entries).
    void Brows_Click();
    void Copy_Click();
    void GoToCode_Click();
    void AllowEdit_Click();
    void Done_Click();
    void HAM_Click();
    void List1_Click();
    void AKM_Click();
    // Opens `path` as the Open command does with a chosen file.
    void openFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshList();
    void refreshPane();
    void centreOnScreen();

    ProcedureParser parser_;
    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Brows = nullptr;
    QPushButton* Copy = nullptr;
    QPushButton* GoToCode = nullptr;
    QPushButton* AllowEdit = nullptr;
    QPushButton* Done = nullptr;
    QMenu* FM = nullptr;
    QMenu* EM = nullptr;
    QMenu* HM = nullptr;
    QAction* OM = nullptr;
    QAction* S1 = nullptr;
    QAction* EXM = nullptr;
    QAction* CM = nullptr;
    QAction* GM = nullptr;
    QAction* AM = nullptr;
    QAction* AKM = nullptr; // the all-kinds option
    QAction* HAM = nullptr;
    host::HostInstance* host_ = nullptr;
};

} // namespace fern
