// pendrel10 on the command line:
//   pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N
// generates the About form for the project and prints it as form-file text on standard output
// (the form is built on the in-memory host over the project's component names until projects on
// disk can be changed in place). Errors: the message on standard error, exit status 1; a wrong
// argument, exit status 2.
#include "pendrel10/aboutgen/aboutgen.h"
#include "pendrel10/cli/form_text.h"
#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/stdoutput.h"
#include "platform/core/textfile.h"
#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"
#include "shared/dbengine/dbengine.h"
#include "shared/host/simulated/simulated_host.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <new>

namespace {

const char kUsage[] =
    "usage: pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N\n"
    "       pendrel10 --help\n";
const char kHelp[] =
    "usage: pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N\n"
    "       pendrel10 --help\n"
    "\n"
    "Generates the About form for a project, as the About wizard does, and prints it as the\n"
    "text of a form file (CR LF line ends, UTF-8) on standard output. The form takes the next\n"
    "free name FrmAproposA, FrmAproposB ... among the project's components. Nothing is read from\n"
    "standard input and nothing is written beside the project.\n"
    "\n"
    "  --about-form PROJECT.vbp  the project file (a text file of Form=, Module=, Class= lines)\n"
    "  --title T                 the application's title: the first label of the form\n"
    "  --author A                shown after \"Copyright \302\251 \" and the current year\n"
    "  --comment C               shown under the credit text\n"
    "  --options N               the sum of the option bits, a whole number from 0 to 15:\n"
    "                              1  three-dimensional form (Appearance 1) instead of flat\n"
    "                              2  system information: six more labels with the memory figures\n"
    "                              4  the form centres itself on the screen when it loads\n"
    "                              8  the title in bold\n"
    "  --help                    show this text\n"
    "\n"
    "All five values are required; each is given once.\n"
    "\n"
    "Exit status: 0 done, 1 an error (its message on standard error), 2 a wrong argument.\n";

// A wrong argument: reported with the usage hint and exit status 2.
struct UsageError {
    QString why;
};

[[noreturn]] void usage(const QString& why) {
    throw UsageError{why};
}

struct Request {
    QString project, title, author, comment;
    int options = 0;
};

Request parse(const QStringList& args) {
    if (args.isEmpty())
        usage(QStringLiteral("no command given"));
    if (args[0] != u"--about-form")
        usage(QStringLiteral("unknown command \"%1\"").arg(args[0]));
    Request r;
    QMap<QString, QString> values;
    if (args.size() < 2)
        usage(QStringLiteral("--about-form needs the project file"));
    r.project = args[1];
    for (qsizetype i = 2; i < args.size(); i += 2) {
        const QString& key = args[i];
        if (key != u"--title" && key != u"--author" && key != u"--comment" && key != u"--options")
            usage(QStringLiteral("unknown option \"%1\"").arg(key));
        if (i + 1 >= args.size())
            usage(QStringLiteral("%1 needs a value").arg(key));
        if (values.contains(key))
            usage(QStringLiteral("%1 is given twice").arg(key));
        values.insert(key, args[i + 1]);
    }
    for (const char* key : {"--title", "--author", "--comment", "--options"})
        if (!values.contains(QString::fromLatin1(key)))
            usage(QStringLiteral("%1 is missing").arg(QString::fromLatin1(key)));
    r.title = values["--title"];
    r.author = values["--author"];
    r.comment = values["--comment"];
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,2}$"));
    const QString opt = values["--options"];
    if (!whole.match(opt).hasMatch() || opt.toInt() > 15)
        usage(QStringLiteral("--options must be a whole number from 0 to 15, not \"%1\"").arg(opt));
    r.options = opt.toInt();
    return r;
}

// The names of the project's components: "Module=Name; file" and "Class=Name; file" give them;
// a form's name is the VB_Name of its file (else its file's base name).
QStringList componentNames(const QString& projectPath, QStringList* formNames) {
    QStringList others;
    const QString folder = QFileInfo(projectPath).absolutePath();
    for (const QString& line : vb::LineReader::readAllLines(projectPath)) {
        const QString key = line.section(u'=', 0, 0).trimmed();
        const QString value = line.section(u'=', 1).trimmed();
        if (key.compare(u"Module", Qt::CaseInsensitive) == 0 ||
            key.compare(u"Class", Qt::CaseInsensitive) == 0) {
            others << value.section(u';', 0, 0).trimmed();
        } else if (key.compare(u"Form", Qt::CaseInsensitive) == 0) {
            QString file = value;
            file.replace(u'\\', u'/');
            const QString path = QFileInfo(file).isAbsolute() ? file : folder + u'/' + file;
            QString name = QFileInfo(file).completeBaseName();
            static const QRegularExpression vbName(
                QStringLiteral("^Attribute\\s+VB_Name\\s*=\\s*\"([^\"]+)\""),
                QRegularExpression::CaseInsensitiveOption);
            if (QFileInfo(path).isFile()) {
                for (const QString& formLine : vb::LineReader::readAllLines(path)) {
                    const auto m = vbName.match(formLine);
                    if (m.hasMatch()) {
                        name = m.captured(1);
                        break;
                    }
                }
            }
            formNames->append(name);
        }
    }
    return others;
}

// An error about one file: "pendrel10: FILE: description".
struct FileError {
    QString path;
    QString description;
};

int run(const QStringList& args) {
    const Request r = parse(args);
    // A FIFO would be waited on and an image read as lines of nonsense: refused before reading.
    try {
        vb::requireTextFile(r.project, QStringLiteral("a project file (.vbp)"));
    } catch (const vb::VbError& e) {
        throw FileError{r.project, e.description()};
    }
    const QFileInfo project(r.project);
    QStringList forms;
    const QStringList others = componentNames(project.absoluteFilePath(), &forms);

    host::SimulatedHost h;
    h.openProject(project.absoluteFilePath());
    for (const QString& name : forms)
        if (!h.component(name))
            h.addComponent(name, host::ComponentKind::Form);
    for (const QString& name : others)
        if (!h.component(name))
            h.addComponent(name, host::ComponentKind::Module);

    auto ws =
        dbengine::DBEngine::CreateWorkspace(QStringLiteral("PendrelWk"), QStringLiteral("Admin"), QString());
    auto db =
        ws->OpenDatabase(vb::joinPath(vb::programFolder(), QStringLiteral("pendrel10.dat")), false, true);
    pendrel::ideMakeAboutfrm(h, r.title, r.author, r.comment, nullptr, r.options, *db, h);
    auto* form = dynamic_cast<host::SimulatedFormTemplate*>(h.project()->components().last());
    const QByteArray text = pendrel::formFileText(*form).toUtf8();
    try {
        vb::writeOutput(stdout, text);
    } catch (const vb::VbError& e) {
        throw FileError{QStringLiteral("standard output"), e.description()};
    }
    return 0;
}

void printError(const QString& message) {
    std::fprintf(stderr, "pendrel10: %s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == u"--help" || args[0] == u"-h")) {
        try {
            vb::writeOutput(stdout, kHelp);
            return 0;
        } catch (const vb::VbError& e) {
            printError(QStringLiteral("standard output: ") + e.description());
            return 1;
        }
    }
    try {
        return run(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pendrel10: %s\n%sTry 'pendrel10 --help' for more.\n",
                     e.why.toUtf8().constData(), kUsage);
        return 2;
    } catch (const FileError& e) {
        printError(e.path + QStringLiteral(": ") + e.description);
    } catch (const vb::VbError& e) {
        printError(e.description());
    } catch (const std::bad_alloc&) {
        printError(vb::errorDescription(vb::errOutOfMemory));
    } catch (const std::exception& e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
