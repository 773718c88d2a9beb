// pendrel10 on the command line:
//   pendrel10 --about-form PROJECT.vbp --title T --author A --comment C --options N
// generates the About form for the project and prints it as form-file text on standard output
// (the form is built on the in-memory host over the project's component names until projects on
// disk can be changed in place). Errors: the message on standard error, exit status 1.
#include "pendrel10/aboutgen/aboutgen.h"
#include "pendrel10/cli/form_text.h"
#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/textfile.h"
#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"
#include "shared/dbengine/dbengine.h"
#include "shared/host/simulated/simulated_host.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace {

[[noreturn]] void usage(const QString& why) {
    throw vb::VbError(vb::errInvalidCall,
                      why + QStringLiteral("\nusage: pendrel10 --about-form PROJECT.vbp --title T --author A "
                                           "--comment C --options N"));
}

struct Request {
    QString project, title, author, comment;
    int options = 0;
};

Request parse(const QStringList& args) {
    if (args.isEmpty() || args[0] != u"--about-form")
        usage(QStringLiteral("unknown command"));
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

int run(const QStringList& args) {
    const Request r = parse(args);
    const QFileInfo project(r.project);
    if (!project.isFile())
        throw vb::VbError(vb::errFileNotFound, QStringLiteral("File not found: %1").arg(r.project));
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
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments().mid(1));
    } catch (const vb::VbError& e) {
        std::fprintf(stderr, "%s\n", e.description().toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
