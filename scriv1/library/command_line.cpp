#include "scriv1/library/command_line.h"

#include "platform/core/ports.h"
#include "platform/core/vberror.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/session.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/report.h"

#include <QFileInfo>

#include <optional>

namespace scriv1 {

namespace {

struct Options {
    QString command;
    QString library; // null when not given
    QString title;
    QString description = QStringLiteral("");
    QString to;
    bool move = false;
};

// Messages go to standard error; every one shown makes the exit status 1.
class ConsoleMessages final : public vb::MessageBoxPort {
public:
    explicit ConsoleMessages(std::FILE* err) : err_(err) {}
    int show(const vb::MessageRequest& request) override {
        ++count;
        const QByteArray text = request.text.toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), err_);
        std::fputc('\n', err_);
        std::fflush(err_);
        // Questions are never asked here; the answer that changes nothing is given.
        switch (request.buttons()) {
        case vb::vbYesNo:
            return vb::vbNo;
        case vb::vbYesNoCancel:
            return vb::vbCancel;
        case vb::vbOKCancel:
        case vb::vbRetryCancel:
            return vb::vbCancel;
        default:
            return vb::vbOK;
        }
    }
    int count = 0;

private:
    std::FILE* err_;
};

// The copy command's library choice: the --to path once, then a cancel.
class GivenFile final : public vb::FileDialogPort {
public:
    explicit GivenFile(QString path) : path_(std::move(path)) {}
    vb::FileDialogResult show(const vb::FileDialogRequest&) override {
        if (used_)
            vb::raise(vb::errCancel);
        used_ = true;
        return {path_, QFileInfo(path_).fileName(), 1, 0};
    }

private:
    QString path_;
    bool used_ = false;
};

void put(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

QByteArray readAll(std::FILE* in) {
    QByteArray data;
    char buf[65536];
    for (;;) {
        const size_t n = std::fread(buf, 1, sizeof buf, in);
        if (n > 0)
            data.append(buf, qsizetype(n));
        if (n < sizeof buf)
            break;
    }
    return data;
}

std::optional<Options> parse(const QStringList& args, QString* error) {
    Options o;
    auto value = [&](qsizetype& i, QString* into) {
        if (i + 1 >= args.size()) {
            *error = args[i] + QStringLiteral(" needs a value");
            return false;
        }
        *into = args[++i];
        return true;
    };
    auto setCommand = [&](const QString& c) {
        if (!o.command.isEmpty()) {
            *error = QStringLiteral("give one command only (") + o.command + QStringLiteral(", ") + c +
                     QStringLiteral(")");
            return false;
        }
        o.command = c;
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--library")) {
            if (!value(i, &o.library))
                return std::nullopt;
        } else if (a == QLatin1String("--new") || a == QLatin1String("--list")) {
            if (!setCommand(a))
                return std::nullopt;
        } else if (a == QLatin1String("--retrieve") || a == QLatin1String("--preview") ||
                   a == QLatin1String("--store") || a == QLatin1String("--delete") ||
                   a == QLatin1String("--copy")) {
            if (!setCommand(a) || !value(i, &o.title))
                return std::nullopt;
        } else if (a == QLatin1String("--description")) {
            if (!value(i, &o.description))
                return std::nullopt;
        } else if (a == QLatin1String("--to")) {
            if (!value(i, &o.to))
                return std::nullopt;
        } else if (a == QLatin1String("--move")) {
            o.move = true;
        } else {
            *error = QStringLiteral("unknown argument: ") + a;
            return std::nullopt;
        }
    }
    if (o.command.isEmpty()) {
        *error = QStringLiteral("no command given");
        return std::nullopt;
    }
    if (o.command == QLatin1String("--copy") && o.to.isNull()) {
        *error = QStringLiteral("--copy needs --to PATH");
        return std::nullopt;
    }
    if ((o.move || !o.to.isNull()) && o.command != QLatin1String("--copy")) {
        *error = QStringLiteral("--to and --move go with --copy");
        return std::nullopt;
    }
    return o;
}

int run(const Options& o, std::FILE* out, std::FILE* in, const ConsoleMessages& messages) {
    Session session;
    if (!o.library.isNull())
        session.setLibraryPath(o.library);
    else
        createSettingsKeys(); // as the main window does before it reads the current library
    const QString path = session.libraryPath();
    auto status = [&] { return messages.count > 0 ? 1 : 0; };
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("There is no file open."));
        return 1;
    }

    if (o.command == QLatin1String("--new")) {
        return guarded(QStringLiteral("Sub NewLib"), [&] {
            if (QFileInfo::exists(path)) {
                ShowMessage(QStringLiteral("This file already exists."));
                return 1;
            }
            setCurrentLibrary(QFileInfo(path).absoluteFilePath());
            createLibrary(path);
            return 0;
        });
    }
    if (o.command == QLatin1String("--list")) {
        const QStringList titles = guarded(QStringLiteral("Sub FillList"), [&] {
            QStringList t = readTitles(path);
            sortTitles(t);
            return t;
        });
        QString text;
        for (const QString& t : titles) {
            text += t;
            text += u'\n';
        }
        put(out, text);
        return 0;
    }
    if (o.command == QLatin1String("--retrieve")) {
        return guarded(QStringLiteral("Sub Retrieve"), [&] {
            if (o.title.isEmpty()) {
                ShowMessage(QStringLiteral("You must select an item to retrieve."));
                return 1;
            }
            const FindResult found = findFragment(path, o.title);
            if (!found.found)
                ReportError(QStringLiteral("Sub Retrieve"), QStringLiteral("Can't find selected code."));
            put(out, found.fragment.code);
            return 0;
        });
    }
    if (o.command == QLatin1String("--preview")) {
        return guarded(QStringLiteral("Sub Preview"), [&] {
            if (o.title.isEmpty()) {
                ShowMessage(QStringLiteral("You must select an item to preview."));
                return 1;
            }
            const PreviewBlock b = readPreview(path, o.title);
            if (!b.found)
                ReportError(QStringLiteral("While finding the code Scrivane"),
                            QStringLiteral("End of file reached."));
            put(out, b.title + u'\n' + b.description + u'\n' + b.date + u'\n' + b.code + u'\n');
            return 0;
        });
    }
    if (o.command == QLatin1String("--store")) {
        session.store.caption = kStoreCaption;
        session.store.title = o.title;
        session.store.description = o.description;
        session.store.code = vb::toCrLf(QString::fromUtf8(readAll(in)));
        return session.cmdOK() ? status() : 1;
    }
    if (o.command == QLatin1String("--delete")) {
        return guarded(QStringLiteral("Sub Delete"), [&] {
            if (!o.title.isEmpty())
                removeFragment(path, o.title);
            else
                (void)titleUsed(QString(), path);
            return status();
        });
    }
    // --copy
    GivenFile chooser(o.to);
    const vb::Ports previous =
        vb::installPorts(vb::Ports{nullptr, &chooser, nullptr, nullptr, nullptr, nullptr});
    struct Restore {
        vb::Ports p;
        ~Restore() { vb::installPorts(p); }
    } restore{previous};
    session.selectTitle(o.title);
    session.Copy(o.move);
    return status();
}

} // namespace

bool isCommandLine(const QStringList& args) {
    for (const QString& a : args) {
        // Every "--" argument belongs to the command line, so a mistyped one gets the usage text.
        if (a.startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}

int runCommandLine(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    QString error;
    const std::optional<Options> options = parse(args, &error);
    if (!options) {
        put(err, QStringLiteral("scriv1: ") + error + u'\n');
        put(err, QStringLiteral(
                     "usage: scriv1 [--library PATH] (--new | --list | --retrieve TITLE | --preview TITLE |"
                     " --store TITLE [--description TEXT] | --delete TITLE |"
                     " --copy TITLE --to PATH [--move])\n"));
        return 1;
    }
    ConsoleMessages messages(err);
    const vb::Ports previous =
        vb::installPorts(vb::Ports{&messages, nullptr, nullptr, nullptr, nullptr, nullptr});
    int rc = 1;
    try {
        rc = run(*options, out, in, messages);
    } catch (const vb::ProgramEnded&) {
        rc = 1;
    }
    std::fflush(out);
    vb::installPorts(previous);
    return rc;
}

} // namespace scriv1
