#pragma once
// What every host's PathHelper does the same way: joining a folder and a file name as the add-ins
// expect, and handing out names of new files in a temporary folder that lives as long as the host.
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace host {

// `folder` + `fileName` with one separator between them; a folder that already ends with "/" or
// "\" gets none added, an empty folder gives the file name alone.
QString joinPath(const QString& folder, const QString& fileName);

// Names of files that do not exist yet, in a folder made at first use and removed with the object.
class TempFileNames {
public:
    // Raises 75 when no temporary folder can be made.
    QString next();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    int counter_ = 0;
};

} // namespace host
