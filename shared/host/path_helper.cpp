/*
 * Joins add-in paths with exactly one separator, and hands out new file names inside one temporary
 * folder that is created lazily at the first request.
 */
#include "shared/host/path_helper.h"

#include "shared/host/host.h"

#include <QFileInfo>

namespace host {

QString joinPath(const QString& folder, const QString& fileName) {
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QString TempFileNames::next() {
    if (!dir_)
        dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid())
        throw HostError(vb::errPathFileAccess, QStringLiteral("Path/File access error: no temporary folder"));
    QString path;
    // The counter only grows, so each call tries a new number. A name already on disk is skipped:
    // if "vbs1.tmp" exists, the first call returns "vbs2.tmp".
    do {
        path = dir_->filePath(QStringLiteral("vbs%1.tmp").arg(++counter_));
    } while (QFileInfo::exists(path));
    return path;
}

} // namespace host
