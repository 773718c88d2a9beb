#pragma once
// The main window: a pane that mirrors the clipboard's text, the Quick Open list, Get Code,
// Save Code, Quit, the menus and a status bar with the snippet's name and description.
#include "sorrelbin/core/snippets.h"
#include "sorrelbin/core/watcher.h"
#include "sorrelbin/windows/form2.h"
#include "sorrelbin/windows/form3.h"

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class QAction;
class QMenu;

namespace sorrelbin {

class Form1 final : public QMainWindow, public SnippetView {
    Q_OBJECT
public:
    explicit Form1(Snippets& snippets, QWidget* parent = nullptr);
    ~Form1() override;

    // The start: centre and show the window, list the program folder's snippets (loading the
    // picker, hidden) and show the clipboard's text.
    void Start(const QString& programFolder);

    // SnippetView
    void setStatusPanel(int panel, const QString& text) override;
    void setPaneText(const QString& text) override;

    QString paneText() const { return paneText_; }
    QString statusPanel(int panel) const;
    QStringList quickOpenEntries() const;
    // The picker, loaded when needed; null until the first use or after it was closed through
    // its frame.
    Form2* picker() const { return picker_; }
    Form3* aboutBox() const { return about_; }
    bool quitting() const { return quitting_; }

    // The controls, by their names.
    QLabel* Label4;
    QPlainTextEdit* RichTextBox1;
    QLabel* Label3;
    QListWidget* List1;
    QPushButton* Command1; // Get Code
    QPushButton* Command2; // Save Code
    QPushButton* Command3; // Quit
    QTimer* Timer1;
    QMenu* mnuFile;
    QAction* mnuExit;
    QAction* mnuClear;
    QMenu* mnuHelp;
    QAction* mnuContents;
    QAction* mnuAbout;

public slots:
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click() { QuitProgram(); }
    void mnuClear_Click();
    void mnuContents_Click();
    void mnuAbout_Click();
    void List1_DblClick();
    void QuitProgram();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Form2* loadPicker();
    void refillQuickOpen(bool fromPicker);
    void clipboardChanged();
    void watch(bool tick);
    void updateClock();
    void setCaption();

    Snippets& s_;
    QPointer<Form2> picker_;
    QPointer<Form3> about_;
    QLabel* panels_[4];
    QString paneText_; // the pane's text with CR LF line ends
    ClipboardWatch watch_;
    bool lookQueued_ = false;
    bool looking_ = false;
    bool settingPane_ = false;
    bool quitting_ = false;
};

} // namespace sorrelbin
