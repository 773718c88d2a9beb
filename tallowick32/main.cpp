// tallowick32: registers its add-in with the host and serves it; also builds a comment block from
// the command line for scripts.
#include "platform/core/vberror.h"
#include "shared/host/registration.h"
#include "tallowick32/core/block.h"
#include "tallowick32/core/startup.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <new>

namespace {

constexpr const char* kProgId = "Tallowick32.Connector";
constexpr const char* kUsage =
    "usage: tallowick32 --block --feed TEXT --blank TEXT --length TEXT (--stay | --no-stay)\n"
    "       (reads the comment text from standard input, writes the block to standard output)\n"
    "       tallowick32 [-Embedding]\n";

// Runs at every start: the class registration, then the host's VB.INI entry when it is missing.
// Neither is reported when it fails; the host then simply does not offer the add-in.
void Main() {
    const QString progId = QString::fromLatin1(kProgId);
    try {
        host::registerClass({progId, QCoreApplication::applicationFilePath(), host::ServerKind::LocalServer,
                             QStringLiteral("Tallowick...")});
    } catch (const std::exception&) {
    }
    try {
        host::registerIfMissing({progId, 255, host::ReadMode::UpToNul, QStringLiteral("0")});
    } catch (const std::exception&) {
    }
}

int fail(const QString& message) {
    std::fprintf(stderr, "tallowick32: %s\n", message.toUtf8().constData());
    return 1;
}

int usageError(const QString& message) {
    std::fprintf(stderr, "tallowick32: %s\n%s", message.toUtf8().constData(), kUsage);
    return 1;
}

bool readStandardInput(QByteArray* bytes) {
    char buffer[65536];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        if (got > 0)
            bytes->append(buffer, qsizetype(got));
        if (got < sizeof buffer)
            return !std::ferror(stdin);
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

    QByteArray input;
    if (!readStandardInput(&input))
        return fail(QStringLiteral("cannot read standard input"));
    // Taken as it stands: a byte order mark is part of the text.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decode(input);
    if (decode.hasError())
        return fail(QStringLiteral("standard input is not valid UTF-8"));
    input.clear();

    QByteArray out;
    try {
        out = tallowick::buildBlock(feed, blank, length, stay == 1, text).toUtf8();
    } catch (const vb::VbError& e) {
        return fail(e.description());
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("the block is too large to build"));
    }
    if (!out.isEmpty() && std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()))
        return fail(QStringLiteral("cannot write the block to standard output"));
    if (std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write the block to standard output"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));

    if (args.size() > 1 && args[1] == u"--block")
        return runBlock(args);

    if (args.size() > 1 && args[1].compare(u"-Embedding", Qt::CaseInsensitive) != 0 &&
        args[1].compare(u"/Embedding", Qt::CaseInsensitive) != 0)
        return usageError(QStringLiteral("unknown argument: %1").arg(args[1]));

    Main();
    // Started by the host with -Embedding, the program serves its add-in object once the host's
    // wire is in place; started on its own, it has registered itself and ends.
    return 0;
}
