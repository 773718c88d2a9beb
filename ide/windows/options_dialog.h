#pragma once
// Tools > Options: a dialog of two tabs over the host's options (ide/core/options.h).
// Environment holds the form designer's grid (Show Grid, Grid Units Width and Height in twips,
// Align Controls to Grid); Editor what the code editor honours (Tab Width, Auto Indent, Font and
// Size). OK checks every field, saves the options and gives them to every open form and code
// window; a wrong field is named in a message and keeps its text and the focus. Cancel changes
// nothing.
#include "ide/core/options.h"

#include <QDialog>
#include <QObject>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace ide {

class IdeActions;
class IdeHelp;
class WindowSet;

// The help file's topic on the dialog.
inline constexpr long kOptionsTopic = 170;

class OptionsDialog final : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(const DesignGrid& grid, const EditorOptions& editor, QWidget* parent);

    // What the fields hold (a wrong field gives the value the dialog started with).
    DesignGrid grid() const;
    EditorOptions editorOptions() const;
    // Checks the fields in order; the first wrong one is named in a message, its tab shown and its
    // text selected with the focus on it. False then.
    bool validate();
    // OK: closes only when every field is right.
    void accept() override;

    QTabWidget* tabs() const { return tabs_; }

signals:
    void helpRequested();

private:
    // The sample shows the font and size chosen.
    void showSample();

    DesignGrid grid_;       // as the dialog started
    EditorOptions editor_;  // as the dialog started
    QString shownFontName_; // the family the font box showed at the start
    int shownFontSize_ = 0; // and the size
    QTabWidget* tabs_;
    QCheckBox* chkShowGrid_;
    QLineEdit* txtGridWidth_;
    QLineEdit* txtGridHeight_;
    QCheckBox* chkAlignToGrid_;
    QLineEdit* txtTabWidth_;
    QCheckBox* chkAutoIndent_;
    QFontComboBox* cboFont_;
    QComboBox* cboFontSize_;
    QLabel* lblSample_;
};

// The Tools > Options command: shows the dialog over the options saved last; OK saves them and
// gives them to the open windows at once (also when the file cannot be written, which is said).
class OptionsCommand final : public QObject {
    Q_OBJECT
public:
    OptionsCommand(IdeActions& actions, WindowSet& windows, IdeHelp& help, QWidget* parent);
    void run();

private:
    WindowSet& windows_;
    IdeHelp& help_;
    QWidget* parent_;
};

} // namespace ide
