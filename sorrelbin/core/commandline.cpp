#include "sorrelbin/core/commandline.h"

#include "platform/core/codec.h"
#include "platform/core/ports.h"
#include "platform/core/vberror.h"
#include "sorrelbin/core/programfolder.h"
#include "sorrelbin/core/snippets.h"

#include <QFileInfo>

namespace sorrelbin {

namespace {
// Messages of the snippet commands, kept quiet: the command reports from the error number. The
// overwrite question is answered by --replace.
class CommandMessages final : public vb::MessageBoxPort {
public:
    explicit CommandMessages(bool replace) : replace_(replace) {}
    int show(const vb::MessageRequest& request) override {
        if (request.buttons() == vb::vbYesNo)
            return replace_ ? vb::vbYes : vb::vbNo;
        if (request.buttons() == vb::vbRetryCancel)
            return vb::vbCancel;
        return vb::vbOK;
    }

private:
    bool replace_;
};

class InstalledMessages {
public:
    explicit InstalledMessages(vb::MessageBoxPort* port) : previous_(vb::ports().messageBox) {
        vb::ports().messageBox = port;
    }
    ~InstalledMessages() { vb::ports().messageBox = previous_; }

private:
    vb::MessageBoxPort* previous_;
};

void print(std::FILE* f, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
}

int fail(std::FILE* err, const QString& message) {
    print(err, QStringLiteral("sorrelbin: ") + message + u'\n');
    return 1;
}

QByteArray readAll(std::FILE* in) {
    QByteArray data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, qsizetype(n));
    return data;
}
// Standard input is UTF-8 text; bytes that are not (a snippet file fed in as it stands) are
// taken in the code page of the snippet files, so that nothing turns into replacement marks.
QString textOf(const QByteArray& bytes) {
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return vb::fromAnsi(bytes);
}
} // namespace

QString Usage() {
    return QStringLiteral("usage: sorrelbin [--folder DIR] --list\n"
                          "       sorrelbin [--folder DIR] --read NAME\n"
                          "       sorrelbin [--folder DIR] --save NAME [--description TEXT] [--replace]\n"
                          "       sorrelbin [--folder DIR] [--quit-after MS]\n");
}

CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine c;
    int actions = 0;
    bool hasDescription = false;
    auto value = [&](qsizetype& i, QString& into) {
        if (i + 1 >= args.size()) {
            c.error = args[i] + QStringLiteral(" needs a value");
            return false;
        }
        into = args[++i];
        return true;
    };
    for (qsizetype i = 0; i < args.size() && c.error.isEmpty(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--folder")) {
            if (value(i, c.folder) && c.folder.isEmpty())
                c.error = QStringLiteral("--folder needs a folder");
        } else if (a == QStringLiteral("--list")) {
            c.action = CommandLine::Action::List;
            ++actions;
        } else if (a == QStringLiteral("--read")) {
            c.action = CommandLine::Action::Read;
            ++actions;
            value(i, c.name);
        } else if (a == QStringLiteral("--save")) {
            c.action = CommandLine::Action::Save;
            ++actions;
            value(i, c.name);
        } else if (a == QStringLiteral("--description")) {
            hasDescription = value(i, c.description);
        } else if (a == QStringLiteral("--replace")) {
            c.replace = true;
        } else if (a == QStringLiteral("--quit-after")) {
            QString ms;
            if (value(i, ms)) {
                bool ok = false;
                c.quitAfterMs = ms.toInt(&ok);
                if (!ok || c.quitAfterMs < 0)
                    c.error = QStringLiteral("--quit-after needs a number of milliseconds");
            }
        } else {
            c.error = QStringLiteral("unknown argument: ") + a;
        }
    }
    if (!c.error.isEmpty())
        return c;
    if (actions > 1)
        c.error = QStringLiteral("give only one of --list, --read and --save");
    else if ((hasDescription || c.replace) && c.action != CommandLine::Action::Save)
        c.error = QStringLiteral("--description and --replace go with --save");
    else if (c.quitAfterMs >= 0 && c.action != CommandLine::Action::Window)
        c.error = QStringLiteral("--quit-after goes with the window only");
    return c;
}

int RunCommand(const CommandLine& command, std::FILE* in, std::FILE* out, std::FILE* err) {
    if (!command.error.isEmpty())
        return fail(err, command.error + u'\n' + Usage().trimmed());
    CommandMessages messages(command.replace);
    InstalledMessages installed(&messages);

    Snippets s;
    try {
        if (command.folder.isEmpty()) {
            s.ProgramFolder = PrepareProgramFolder();
        } else {
            s.ProgramFolder = FolderWithoutSeparator(command.folder);
        }
    } catch (const vb::VbError& e) {
        return fail(err, ErrorText(e.number()));
    }
    s.PickerFolder = FolderWithSeparator(s.ProgramFolder);

    switch (command.action) {
    case CommandLine::Action::List: {
        QStringList names;
        try {
            names = FillQuickOpen(ListFiles(s.ProgramFolder, QStringLiteral("*.txt")));
        } catch (const vb::VbError& e) {
            return fail(err, s.ProgramFolder + QStringLiteral(": ") + ErrorText(e.number()));
        }
        QString text;
        for (const QString& name : names)
            text += name + u'\n';
        print(out, text);
        return 0;
    }
    case CommandLine::Action::Read: {
        if (!IsPlainFileName(command.name))
            return fail(err, command.name + QStringLiteral(": ") + ErrorText(vb::errBadFileName));
        s.SnippetPath = s.PickerFolder + SnippetFileName(command.name);
        s.ReadSnippet();
        if (!s.succeeded())
            return fail(err, s.SnippetPath + QStringLiteral(": ") + ErrorText(s.LastFileError));
        print(out, s.SnippetCode);
        return 0;
    }
    case CommandLine::Action::Save: {
        if (!IsPlainFileName(command.name))
            return fail(err, command.name + QStringLiteral(": ") + ErrorText(vb::errBadFileName));
        s.SnippetPath = s.PickerFolder + SnippetFileName(command.name);
        s.SnippetName = command.name;
        s.SnippetDescription = command.description;
        s.SnippetCode = vb::toCrLf(textOf(readAll(in)));
        s.WriteSnippet();
        if (s.LastFileError == 1)
            return fail(err, s.SnippetPath + QStringLiteral(" already exists (--replace replaces it)"));
        if (!s.succeeded())
            return fail(err, s.SnippetPath + QStringLiteral(": ") + ErrorText(s.LastFileError));
        return 0;
    }
    case CommandLine::Action::Window:
        break;
    }
    return fail(err, Usage().trimmed());
}

} // namespace sorrelbin
