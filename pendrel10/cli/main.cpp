// pendrel10 on the command line:
//   pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N
// adds the About form to the project on disk, as the About wizard does inside the host: the new
// form file beside the project, listed in the project file, every other file left as it was. The
// new form file's text is then printed on standard output. Errors: the message on standard error,
// exit status 1, the project unchanged; a wrong argument, exit status 2.
#include "pendrel10/aboutgen/aboutgen.h"
#include "pendrel10/apidecl/apidecl_cli.h"
#include "pendrel10/dbrecreate/dbrecreate_cli.h"
#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/stdoutput.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"
#include "shared/dbengine/dbengine.h"
#include "shared/vbproject/headless_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace {

#define PENDREL10_USAGE                                                                        \
    "usage: pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N\n"      \
    "       pendrel10 --api-list functions|constants|structures [--filter TEXT]\n"                  \
    "       pendrel10 --api-declare functions|constants|structures NAME (--public | --private)\n"   \
    "       pendrel10 --dbmakenew FILE\n"                                                          \
    "       pendrel10 --help\n"
const char kUsage[] = PENDREL10_USAGE;
const char kHelp[] = PENDREL10_USAGE
    "\n"
    "Adds the About form to a project, as the About wizard does: the form takes the next free\n"
    "name FrmAproposA, FrmAproposB ... among the project's components, is saved as a new form\n"
    "file beside the project file and listed in it. Every other file of the project stays as it\n"
    "was. The new form file's text (CR LF line ends, UTF-8) is then printed on standard output.\n"
    "A project that cannot be read whole (a damaged or missing component) or cannot be written\n"
    "is refused and left unchanged. Nothing is read from standard input.\n"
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
    "--api-list prints the names of one list of the API catalogue in list order, one per line,\n"
    "only those containing TEXT (any letter case) with --filter. --api-declare prints the text\n"
    "the API window appends for one entry, with the Public or Private scope.\n"
    "\n"
    "--dbmakenew prints the Basic function DBMakeNew that re-creates the tables, indexes,\n"
    "relations and queries of an Access database (.mdb, .accdb).\n"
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

// An error about one file: "pendrel10: FILE: description".
struct FileError {
    QString path;
    QString description;
};

// A project left alone for what the model found in it: one "pendrel10: " line per message.
struct Refusal {
    QStringList messages;
};

// A project is changed only when it can be written: its file and the folder that receives the
// new form. Checked before anything is generated, so a refusal leaves no trace.
void requireWritable(const QString& projectArg, const QFileInfo& project) {
    const QByteArray file = QFile::encodeName(project.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(project.absolutePath());
    try {
        if (::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0)
            vb::raiseFileError(errno, project.absoluteFilePath());
        if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
            vb::raiseFileError(errno, project.absolutePath());
    } catch (const vb::VbError& e) {
        throw FileError{projectArg, e.description()};
    }
}

// Refuses a project the model could not read whole: saving it would keep what was read, but a
// tool that runs unattended must not change a project whose damage nobody has seen.
void requireWhole(const QString& projectArg, const vbproject::Project& project) {
    const QList<vbproject::Message>& messages = project.messages();
    if (messages.isEmpty())
        return;
    Refusal refusal;
    for (const vbproject::Message& m : messages)
        refusal.messages << m.toString();
    refusal.messages << projectArg + QStringLiteral(": not changed: the project could not be read whole");
    throw refusal;
}

// Saves the project with its new form: one set write, so a failed save leaves the folder as it
// was (no form file without its line in the project file).
void saveWithForm(const QString& projectArg, vbproject::Project& project) {
    try {
        project.save();
    } catch (const vb::VbError& e) {
        throw FileError{projectArg, QStringLiteral("not changed: ") + e.description()};
    }
}

int run(const QStringList& args) {
    const Request r = parse(args);
    // A FIFO would be waited on and an image read as lines of nonsense: refused before reading.
    // The project's lock is held from before it is read until its save is done, so runs on one
    // project take turns and each sees the forms the others added.
    std::unique_ptr<vb::FileLock> lock;
    try {
        vb::requireTextFile(r.project, QStringLiteral("a project file (.vbp)"));
        lock = std::make_unique<vb::FileLock>(QFileInfo(r.project).absoluteFilePath());
    } catch (const vb::VbError& e) {
        throw FileError{r.project, e.description()};
    }
    const QFileInfo projectFile(r.project);
    requireWritable(r.project, projectFile);

    vbproject::HeadlessHost h;
    vbproject::Project* project = nullptr;
    try {
        project = h.loadProject(projectFile.absoluteFilePath());
    } catch (const vb::VbError& e) {
        throw FileError{r.project, e.description()};
    }
    requireWhole(r.project, *project);

    auto ws =
        dbengine::DBEngine::CreateWorkspace(QStringLiteral("PendrelWk"), QStringLiteral("Admin"), QString());
    auto db = ws->OpenDatabase(vb::suiteDataFile(QStringLiteral("pendrel10.dat")), false, true);
    const QList<vbproject::Component*> before = project->components();
    pendrel::ideMakeAboutfrm(h, r.title, r.author, r.comment, nullptr, r.options, *db, h);
    const vbproject::Component* form = nullptr;
    for (const vbproject::Component* c : project->components())
        if (!before.contains(c))
            form = c;
    if (!form)
        throw FileError{r.project, QStringLiteral("not changed: no form was generated")};
    saveWithForm(r.project, *project);

    QByteArray text;
    try {
        text = vb::fromAnsi(vb::readWholeFile(form->path())).toUtf8();
    } catch (const vb::VbError& e) {
        throw FileError{form->path(), e.description()};
    }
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
    // The API and database commands live with their wizards and report on their own.
    if (!args.isEmpty() && (args[0] == u"--api-list" || args[0] == u"--api-declare"))
        return pendrel::runApiCommand(args);
    if (!args.isEmpty() && args[0] == u"--dbmakenew")
        return pendrel::runDbMakeNewCommand(args);
    try {
        return run(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pendrel10: %s\n%sTry 'pendrel10 --help' for more.\n",
                     e.why.toUtf8().constData(), kUsage);
        return 2;
    } catch (const FileError& e) {
        printError(e.path + QStringLiteral(": ") + e.description);
    } catch (const Refusal& e) {
        for (const QString& message : e.messages)
            printError(message);
    } catch (const vb::VbError& e) {
        printError(e.description());
    } catch (const std::bad_alloc&) {
        printError(vb::errorDescription(vb::errOutOfMemory));
    } catch (const std::exception& e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
