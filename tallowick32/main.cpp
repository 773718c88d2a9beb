// tallowick32: registers its add-in with the host and serves it; also builds a comment block from
// the command line for scripts.
#include "platform/core/codec.h"
#include "platform/core/stdoutput.h"
#include "platform/core/vberror.h"
#include "shared/startup/windows_library.h"
#include "tallowick32/core/block.h"
#include "tallowick32/core/startup.h"
#include "tallowick32/program/gui.h"
#include "tallowick32/program/start.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>
#include <new>

namespace {

constexpr const char* kUsage =
    "usage: tallowick32 --block [--feed TEXT] [--blank TEXT] [--length TEXT] [--stay | --no-stay]\n"
    "       tallowick32 [-Embedding [ADDRESS]]\n"
    "       tallowick32 --help\n";
constexpr const char* kHelp =
    "usage: tallowick32 --block [--feed TEXT] [--blank TEXT] [--length TEXT] [--stay | --no-stay]\n"
    "       tallowick32 [-Embedding [ADDRESS]]\n"
    "       tallowick32 --help\n"
    "\n"
    "Frames a comment as a block of Basic comment lines, as the Comments window does.\n"
    "\n"
    "  --block        read the comment text from standard input (UTF-8, else the ANSI code page;\n"
    "                 a line ends at CR LF, a lone CR or a lone LF, and a final line end closes\n"
    "                 the last line) and\n"
    "                 write the block to standard output (UTF-8, CR LF line ends, nothing added)\n"
    "  --feed TEXT    empty lines before the block (at most 10)\n"
    "  --blank TEXT   blank framed lines above and below the text (at most 10)\n"
    "  --length TEXT  characters between the apostrophes of a line (at most 500; a negative\n"
    "                 length is 0); a longer line is framed unpadded\n"
    "  --stay         leave off the block's last line break (stay on the same line)\n"
    "  --no-stay      end the block with a line break\n"
    "  (no argument), -Embedding\n"
    "                 enter \"Tallowick32.Connector\" in VB.INI when it is missing, then end\n"
    "  -Embedding ADDRESS\n"
    "                 the same, then serve the add-in to the host listening at ADDRESS until\n"
    "                 it disconnects the add-in (the host starts the program so)\n"
    "  --help         show this text\n"
    "\n"
    "TEXT is read as the window reads its fields: the number the text begins with, halves to\n"
    "even (\"2.5\" is 2, \"12abc\" is 12, \"\" is 0). An option left out takes the value stored by the\n"
    "Comments window, else the first-start value: --feed 0, --blank 1, --length 300, --stay.\n"
    "A block longer than 33,554,432 characters is refused.\n"
    "\n"
    "Exit status: 0 done, 1 an error (its message on standard error), 2 a wrong argument.\n";

int fail(const QString& message) {
    std::fprintf(stderr, "tallowick32: %s\n", message.toUtf8().constData());
    return 1;
}

int usageError(const QString& message) {
    std::fprintf(stderr, "tallowick32: %s\n%sTry 'tallowick32 --help' for more.\n",
                 message.toUtf8().constData(), kUsage);
    return 2;
}

int writeOut(QByteArrayView bytes) {
    try {
        vb::writeOutput(stdout, bytes);
        return 0;
    } catch (const vb::VbError& e) {
        return fail(QStringLiteral("standard output: ") + e.description());
    }
}

// Every character of the text reaches the block, and UTF-8 gives at most three bytes for each
// UTF-16 unit: more input than this cannot give a block within the limit, so the reading stops
// there instead of holding it all first.
constexpr qsizetype kInputLimit = 3 * tallowick::kBlockSizeLimit + 2;

enum class ReadResult { Done, Failed, TooLarge };

ReadResult readStandardInput(QByteArray* bytes) {
    char buffer[65536];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        if (got > 0)
            bytes->append(buffer, qsizetype(got));
        if (bytes->size() > kInputLimit)
            return ReadResult::TooLarge;
        if (got < sizeof buffer)
            return std::ferror(stdin) ? ReadResult::Failed : ReadResult::Done;
    }
}

int runBlock(const QStringList& args) {
    QString feed, blank, length;
    bool haveFeed = false, haveBlank = false, haveLength = false;
    int stay = -1; // -1: not given
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* target = nullptr;
        bool* seen = nullptr;
        if (a == u"--feed") {
            target = &feed;
            seen = &haveFeed;
        } else if (a == u"--blank") {
            target = &blank;
            seen = &haveBlank;
        } else if (a == u"--length") {
            target = &length;
            seen = &haveLength;
        } else if (a == u"--stay" || a == u"--no-stay") {
            if (stay != -1)
                return usageError(QStringLiteral("--stay or --no-stay given more than once"));
            stay = a == u"--stay" ? 1 : 0;
            continue;
        } else {
            return usageError(QStringLiteral("unknown argument: %1").arg(a));
        }
        if (*seen)
            return usageError(QStringLiteral("%1 given more than once").arg(a));
        if (i + 1 >= args.size())
            return usageError(QStringLiteral("%1 needs a value").arg(a));
        *target = args[++i];
        *seen = true;
    }

    // Options left out take what the window would show: the stored settings or the first-start values.
    if (!haveFeed || !haveBlank || !haveLength || stay == -1) {
        const tallowick::StartUpValues stored = tallowick::readStartUpValues();
        if (!haveFeed)
            feed = stored.carriageReturn;
        if (!haveBlank)
            blank = stored.blankLines;
        if (!haveLength)
            length = stored.length;
        if (stay == -1)
            stay = stored.stayOnLine != 0 ? 1 : 0;
    }

    try {
        QByteArray input;
        switch (readStandardInput(&input)) {
        case ReadResult::Failed:
            return fail(QStringLiteral("cannot read standard input"));
        case ReadResult::TooLarge:
            return fail(tallowick::blockSizeRefusal());
        case ReadResult::Done:
            break;
        }
        // Taken as it stands (a byte order mark is part of the text); input that is not UTF-8 is a
        // file of the ANSI code page, as everywhere else in the suite.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        QString text = decode(input);
        if (decode.hasError())
            text = vb::fromAnsi(input);
        input = QByteArray();

        QByteArray out;
        try {
            out = tallowick::buildBlock(feed, blank, length, stay == 1, text, tallowick::LineEnds::Any)
                      .toUtf8();
        } catch (const vb::VbError& e) {
            return fail(e.description());
        }
        return writeOut(out);
    } catch (const std::bad_alloc&) {
        return fail(vb::errorDescription(vb::errOutOfMemory));
    }
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));
    const bool embedding = args.size() > 1 && (args[1].compare(u"-Embedding", Qt::CaseInsensitive) == 0 ||
                                               args[1].compare(u"/Embedding", Qt::CaseInsensitive) == 0);
    // Started by the host with -Embedding ADDRESS: the add-in is served from the windows library,
    // which only this form loads.
    if (embedding && args.size() == 3) {
        auto* serve = vb::loadWindowsEntry<Tallowick32Serve>("tallowick32", TALLOWICK32_GUI_LIBRARY,
                                                             "tallowick32_serve");
        return serve ? serve(argc, argv, argv[2]) : 1;
    }
    QCoreApplication app(argc, argv);

    if (args.size() > 1 && args[1] == u"--block")
        return runBlock(args);
    if (args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h"))
        return writeOut(kHelp);

    if (args.size() > 1 && !embedding)
        return usageError(QStringLiteral("unknown argument: %1").arg(args[1]));
    if (args.size() > 2)
        return usageError(QStringLiteral("unknown argument: %1").arg(args[3]));

    // Started on its own, it has registered itself and ends; what could not be written (VB.INI a
    // FIFO, a full disk) is said, and the status is 1.
    const QString failure = tallowick::Main();
    for (const QString& line : failure.split(u'\n', Qt::SkipEmptyParts))
        fail(line);
    return failure.isEmpty() ? 0 : 1;
}
