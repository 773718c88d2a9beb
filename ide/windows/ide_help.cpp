#include "ide/windows/ide_help.h"

#include "ide/core/basic_syntax.h"
#include "ide/windows/code_window.h"
#include "ide/windows/ide_actions.h"
#include "platform/core/paths.h"
#include "platform/core/ports.h"
#include "platform/core/vberror.h"

#include <QAction>
#include <QApplication>

namespace ide {

namespace {

// The command table's names start with their menu's ("mnuFile..."); each menu has one topic.
struct MenuTopic {
    const char* prefix;
    long topic;
};
constexpr MenuTopic kMenuTopics[] = {
    {"mnuFile", 10}, {"mnuEdit", 20},  {"mnuView", 30},  {"mnuInsert", 40},
    {"mnuRun", 50},  {"mnuTools", 60}, {"mnuAddIn", 70}, {"mnuHelp", 80},
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

struct Word {
    int start = 0;
    int end = 0; // one past the last character
};

// The word that ends at or runs before `from` (going left over blanks only), or none.
bool wordBefore(const QString& line, int from, Word& out) {
    int i = from;
    while (i > 0 && line[i - 1].isSpace())
        --i;
    if (i == 0 || !isWordChar(line[i - 1]))
        return false;
    out.end = i;
    while (i > 0 && isWordChar(line[i - 1]))
        --i;
    out.start = i;
    return true;
}

// The word that starts at or after `from` (going right over blanks only), or none.
bool wordAfter(const QString& line, int from, Word& out) {
    int i = from;
    while (i < line.size() && line[i].isSpace())
        ++i;
    if (i >= line.size() || !isWordChar(line[i]))
        return false;
    out.start = i;
    while (i < line.size() && isWordChar(line[i]))
        ++i;
    out.end = i;
    return true;
}

long languageTopic(const vb::HelpFile& file, const QString& phrase) {
    for (const vb::HelpKeywordHit& hit : file.findKeyword(phrase, false))
        if (hit.topic >= kLanguageTopics)
            return hit.topic;
    return 0;
}

vb::HelpRequest request(const QString& file, unsigned command, qint64 data = 0) {
    vb::HelpRequest r;
    r.file = file;
    r.command = command;
    r.data = data;
    return r;
}

void ask(const vb::HelpRequest& r) {
    if (vb::HelpPort* help = vb::ports().help)
        help->winHelp(r);
}

} // namespace

long commandTopic(const QString& actionName) {
    for (const MenuTopic& m : kMenuTopics)
        if (actionName.startsWith(QLatin1String(m.prefix)))
            return m.topic;
    return 0;
}

long keywordTopic(const vb::HelpFile& file, const QString& line, int column) {
    if (column < 0 || column > line.size())
        return 0;
    // The word under the caret, or the one it stands just after.
    Word word;
    if (column < line.size() && isWordChar(line[column])) {
        word.start = column;
        while (word.start > 0 && isWordChar(line[word.start - 1]))
            --word.start;
        wordAfter(line, word.start, word);
    } else if (!(column > 0 && isWordChar(line[column - 1]) && wordBefore(line, column, word))) {
        return 0;
    }
    for (const SyntaxSpan& span : scanLine(line))
        if (span.kind != SyntaxSpan::Keyword && word.start >= span.start &&
            word.start < span.start + span.length)
            return 0; // in a string or a comment
    const QString text = line.mid(word.start, word.end - word.start);
    Word other;
    if (wordBefore(line, word.start, other))
        if (const long t = languageTopic(file, line.mid(other.start, other.end - other.start) + u' ' + text))
            return t;
    if (wordAfter(line, word.end, other))
        if (const long t = languageTopic(file, text + u' ' + line.mid(other.start, other.end - other.start)))
            return t;
    return languageTopic(file, text);
}

IdeHelp::IdeHelp(IdeActions& actions, QObject* parent)
    : QObject(parent), helpFile_(vb::suiteHelpFile(QString::fromLatin1(kHelpFileName))) {
    setObjectName(QStringLiteral("ideHelp"));
    // F1 is the Contents command's key; the window that has the focus decides what it shows.
    actions.setHandler("mnuHelpContents", [this] { contents(QApplication::focusWidget()); });
    actions.setHandler("mnuHelpSearch", [this] { search(); });
    actions.setHandler("mnuHelpAbout", [this] { about(); });
}

void IdeHelp::contents(QWidget* focus) {
    if (auto* editor = qobject_cast<CodeEditor*>(focus)) {
        const QTextCursor caret = editor->textCursor();
        try {
            const vb::HelpFile file = vb::HelpFile::load(vb::resolveHelpPath(helpFile_));
            if (const long topic = keywordTopic(file, caret.block().text(), caret.positionInBlock())) {
                ask(request(helpFile_, vb::HELP_CONTEXT, topic));
                return;
            }
        } catch (const vb::VbError&) {
            // A missing or damaged file: the viewer's request below says so.
        }
    }
    ask(request(helpFile_, vb::HELP_FINDER));
}

void IdeHelp::showTopic(long topic) {
    ask(request(helpFile_, vb::HELP_CONTEXT, topic));
}

void IdeHelp::search() {
    ask(request(helpFile_, vb::HELP_PARTIALKEY));
}

void IdeHelp::about() {
    vb::MsgBox(QStringLiteral("vbide: the development environment of vbsuite.\r\n\r\nIt opens and saves "
                              "projects, shows their code and forms, and hosts the suite's add-ins."),
               vb::vbOKOnly | vb::vbInformation, QStringLiteral("About vbide"));
}

} // namespace ide
