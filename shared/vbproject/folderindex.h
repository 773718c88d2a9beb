#pragma once
// Finding a file that a project names as Windows does ("Forms\Main.FRM", any letter case) on this
// disk, where names are case-sensitive. Knows nothing of projects or components; reads the disk
// only (a stat per name, a folder listing when no name matches exactly).
//
// One index serves one open of a project: each folder is listed at most once and kept, so that a
// project of thousands of components (most of whose forms have no companion file to find) opens
// in linear time. A file made or removed after a folder was listed is not seen by that index, so
// an index never outlives the operation it was made for.
#include <QHash>
#include <QString>

namespace vbproject {

class FolderIndex {
public:
    // The path on disk of `entry` (separators "\" or "/"; relative to `folder` unless it starts at
    // "/"), each part matched exactly or else without regard to case; "" when there is no such
    // regular file or the entry names a drive ("C:\...").
    QString resolve(const QString& folder, const QString& entry);

private:
    // The entry of `folder` whose name equals `name` without regard to case, or "".
    QString match(const QString& folder, const QString& name);

    // folder -> case-folded name -> the name on disk (the first in listing order)
    QHash<QString, QHash<QString, QString>> folders_;
};

} // namespace vbproject
