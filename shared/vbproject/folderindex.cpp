/*
 * Finds a file named in any letter case on a case-sensitive disk. resolve walks the entry one part
 * at a time and takes a part as written when it exists. Otherwise it asks match, which lists the
 * folder on first use and keeps a case-folded map of its names in folders_ for every later lookup
 * there.
 */
#include "shared/vbproject/folderindex.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vbproject {

// A folder that could not be listed is kept empty as well, so it is never listed a second time.
QString FolderIndex::match(const QString& folder, const QString& name) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) {
        QHash<QString, QString> names;
        // Listed in the order the old one-off lookup used, so the same file wins when several
        // differ only in case.
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.reserve(entries.size());
        for (const QString& e : entries) {
            const QString key = e.toCaseFolded();
            // When names differ only in case, the first in listing order keeps the key.
            if (!names.contains(key))
                names.insert(key, e);
        }
        it = folders_.insert(folder, names);
    }
    // QHash::value gives "" when no entry matches the name.
    return it->value(name.toCaseFolded());
}

QString FolderIndex::resolve(const QString& folder, const QString& entry) {
    QString path = entry.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (path.isEmpty() || drive.match(path).hasMatch())
        return {};
    // An entry starting at "/" is walked from the root, and any other entry from the given folder.
    QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : folder;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString exact = QDir(current).filePath(part);
        // "." and ".." are taken as written. QDir::filePath keeps them in the path, and the
        // cleanPath calls fold them away.
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        // The listing is keyed by the cleaned path, so "a/./b" and "a/b" share one listing.
        const QString found = match(QDir::cleanPath(current), part);
        if (found.isEmpty())
            return {};
        current = QDir(current).filePath(found);
    }
    // Only a regular file is found; a path that ends at a folder gives "".
    return QFileInfo(current).isFile() ? QDir::cleanPath(current) : QString();
}

} // namespace vbproject
