// Builds the catalogue file from its text sources:
//     pendrel10_catgen OUTPUT SCHEMA.sql SOURCE...
// Exit 1 with the message on standard error when a source is faulty; no output file is left then.
#include "pendrel10/catalogue/catalogue_source.h"
#include "platform/core/textfile.h"
#include "platform/core/vberror.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: pendrel10_catgen OUTPUT SCHEMA.sql SOURCE...\n", stderr);
        return 1;
    }
    auto read = [](const QString& path) {
        try {
            return vb::readWholeFile(path);
        } catch (const vb::VbError& e) {
            throw vb::VbError(e.number(), path + QStringLiteral(": ") + e.description());
        }
    };
    try {
        const QString schema = QString::fromUtf8(read(args[1]));
        QList<pendrel::catalogue::Block> blocks;
        for (const QString& source : args.mid(2))
            blocks += pendrel::catalogue::parseSource(read(source), QFileInfo(source).fileName());
        pendrel::catalogue::writeCatalogue(args[0], schema, blocks);
    } catch (const vb::VbError& e) {
        std::fprintf(stderr, "pendrel10_catgen: %s\n", e.description().toUtf8().constData());
        return 1;
    }
    return 0;
}
