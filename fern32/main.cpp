// fern32: start-up and command-line use.
// The window and the host's wire live in fern32_gui.so beside the program, loaded only for them:
// the command-line forms load QtCore alone.
#include "fern32/core/cli.h"
#include "fern32/program/gui.h"
#include "fern32/program/start.h"
#include "platform/core/stdoutput.h"
#include "platform/core/vberror.h"
#include "shared/startup/windows_library.h"

#include <QCoreApplication>

#include <cstdio>
#include <new>

namespace {

const char kUsage[] =
    "Usage: fern32 [--all-kinds] [COMMAND]\n"
    "\n"
    "  (no command)          enter \"Ferngate.FernClass\" in VB.INI when it is missing, then end\n"
    "  -Embedding            the same start-up, then end\n"
    "  -Embedding ADDRESS    started by the host: the same start-up, then serve the add-in to the\n"
    "                        host listening at ADDRESS until it disconnects the add-in and the\n"
    "                        browser window has closed\n"
    "  --list FILE           print the entries as the list shows them, one per line (LF)\n"
    "  --show FILE ENTRY     print the pane's text for ENTRY, CR LF after every line;\n"
    "                        ENTRY \"Declarations\" (any case) shows the declarations section\n"
    "  --browse [FILE]       open the browser window on its own, without a host\n"
    "  --quit-after MS       with --browse: close the window by itself after MS milliseconds\n"
    "  --all-kinds           also list Public, Friend, Static and Property Get/Let/Set procedures\n"
    "  --help                show this text\n"
    "\n"
    "Output is UTF-8. On an error its description goes to standard error and the exit status\n"
    "is 1; --show still prints what the pane holds when a view stops on an error.\n";

void writeError(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int fail(const QString& message) {
    writeError("fern32: " + message.toUtf8() + '\n');
    return 1;
}

// Output lost to a full disk or a closed pipe is an error, never a silent success.
int writeOut(const QByteArray& bytes) {
    try {
        vb::writeOutput(stdout, bytes);
        return 0;
    } catch (const vb::VbError& e) {
        return fail(QStringLiteral("standard output: ") + e.description());
    }
}

// Output that cannot be written while the list goes out in pieces.
struct OutputLost {
    QString description;
};

void writeListPiece(QByteArrayView bytes) {
    try {
        vb::writeOutput(stdout, bytes);
    } catch (const vb::VbError& e) {
        throw OutputLost{e.description()};
    }
}

int usageError(const QString& message) {
    writeError("fern32: " + message.toUtf8() + "\nTry 'fern32 --help'.\n");
    return 2;
}

// --list and --show: the file must be a source file that can be read (a FIFO would wait for ever,
// an image would list nothing); errors name the file and keep the run-time's description.
template <typename Command> int runOnFile(const QString& path, Command command) {
    try {
        vb::requireTextFile(path, QStringLiteral("a Basic module, class or form"));
    } catch (const vb::VbError& e) {
        return fail(path + QStringLiteral(": ") + e.description());
    }
    fern::CliOutput r;
    try {
        r = command();
    } catch (const std::bad_alloc&) {
        return fail(vb::errorDescription(vb::errOutOfMemory));
    } catch (const OutputLost& lost) {
        return fail(QStringLiteral("standard output: ") + lost.description);
    }
    const int written = writeOut(r.out);
    if (!r.err.isEmpty())
        writeError("fern32: " + path.toUtf8() + ": " + r.err);
    return r.exitCode != 0 ? r.exitCode : written;
}

} // namespace

int main(int argc, char** argv) {
    fern::ParserOptions options;
    QStringList args;
    QList<const char*> rawArgs; // as given, for the windows library
    int quitAfter = -1;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--all-kinds")) {
            options.allKinds = true;
        } else if (a == QLatin1String("--quit-after")) {
            bool ok = false;
            quitAfter = i + 1 < argc ? QString::fromLocal8Bit(argv[++i]).toInt(&ok) : -1;
            if (!ok || quitAfter < 0)
                return usageError(QStringLiteral("--quit-after needs a number of milliseconds"));
        } else {
            args.append(a);
            rawArgs.append(argv[i]);
        }
    }

    const QString command = args.value(0);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        return writeOut(kUsage);
    }
    if (command == QLatin1String("--list")) {
        if (args.size() != 2)
            return usageError(QStringLiteral("--list takes one FILE"));
        // The list goes out in pieces as it is produced, from memory that stays warm.
        return runOnFile(args[1], [&] { return fern::listEntries(args[1], options, writeListPiece); });
    }
    if (command == QLatin1String("--show")) {
        if (args.size() != 3)
            return usageError(QStringLiteral("--show takes a FILE and an ENTRY"));
        return runOnFile(args[1], [&] { return fern::showEntry(args[1], args[2], options); });
    }
    if (command == QLatin1String("--browse")) {
        if (args.size() > 2)
            return usageError(QStringLiteral("--browse takes at most one FILE"));
        auto* browse = vb::loadWindowsEntry<Fern32Browse>("fern32", FERN32_GUI_LIBRARY, "fern32_browse");
        if (!browse)
            return 1;
        return browse(argc, argv, args.size() == 2 ? rawArgs[1] : nullptr, options.allKinds ? 1 : 0,
                      quitAfter);
    }
    if (command.isEmpty() || command.compare(QLatin1String("-Embedding"), Qt::CaseInsensitive) == 0 ||
        command.compare(QLatin1String("/Embedding"), Qt::CaseInsensitive) == 0) {
        if (args.size() > 2)
            return usageError(QStringLiteral("-Embedding takes at most one ADDRESS"));
        if (args.size() == 2) {
            auto* serve = vb::loadWindowsEntry<Fern32Serve>("fern32", FERN32_GUI_LIBRARY, "fern32_serve");
            return serve ? serve(argc, argv, rawArgs[1]) : 1;
        }
        QCoreApplication app(argc, argv);
        // Started on its own to register itself: what could not be written (VB.INI a FIFO, a full
        // disk) is said, and the status is 1.
        const QString failure = fern::Main();
        for (const QString& line : failure.split(u'\n', Qt::SkipEmptyParts))
            fail(line);
        return failure.isEmpty() ? 0 : 1;
    }
    return usageError(QStringLiteral("unknown command '%1'").arg(command));
}
