#pragma once
// The host's Help menu: Contents (F1), Search For Help On... and About, over the host's own help
// file (vbide.hlp, beside the program), shown by the suite's help viewer through the help port.
// F1 in a code window looks up the Basic keyword at the caret; anywhere else it shows the
// contents. Knows the help file only by its topic numbers and keywords.
#include "platform/core/helpfile.h"

#include <QObject>
#include <QString>

class QWidget;

namespace ide {

class IdeActions;

inline constexpr const char* kHelpFileName = "vbide.hlp";
// The Basic language's topics start here: F1 in code looks up keywords among these only, so a
// variable named like a menu ("Form") never opens a menu's topic.
inline constexpr long kLanguageTopics = 1000;

// The topic of the menu that holds a command of the table ("mnuFileSave" -> the File menu's);
// 0 for a name of no menu.
long commandTopic(const QString& actionName);

// The language topic for the caret at `column` (0-based, between characters) of `line`: the word
// at or just before the caret, tried first with the word before it and the word after it
// ("Select Case", "End Sub", "On Error"), then alone. 0 when the caret is on no word, in a string
// or a comment, or the file has no topic for it.
long keywordTopic(const vb::HelpFile& file, const QString& line, int column);

// A plain QObject (no signals of its own), found by its object name "ideHelp".
class IdeHelp final : public QObject {
public:
    // Gives the Help menu's commands of `actions` their handlers.
    IdeHelp(IdeActions& actions, QObject* parent);

    // The help file shown (the one beside the program unless a test names another).
    QString helpFile() const { return helpFile_; }
    void setHelpFile(const QString& path) { helpFile_ = path; }

    // Contents and F1: with `focus` a code editor whose caret is on a keyword with a topic, that
    // topic; otherwise the contents.
    void contents(QWidget* focus);
    void search();
    void about();
    // A topic of the host's help file by its number (a dialog's Help button).
    void showTopic(long topic);

private:
    QString helpFile_;
};

} // namespace ide
