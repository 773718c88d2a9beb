#pragma once
// Writes a file's new content to a new file in the same folder and renames it over the old one
// only when all of it is on disk, so a failure or a kill at any point leaves the old file or
// the new one whole. Raises the run-time's file errors.
#include <QByteArray>
#include <QString>

namespace scriv1 {

class SafeRewrite {
public:
    explicit SafeRewrite(const QString& path);
    ~SafeRewrite(); // discards an uncommitted file
    SafeRewrite(const SafeRewrite&) = delete;
    SafeRewrite& operator=(const SafeRewrite&) = delete;

    void write(QByteArrayView bytes);
    // Flushes, syncs and renames over the target.
    void commit();
    // Removes the new file; the target stays as it was.
    void discard();

private:
    void flush();
    QString target_;
    QByteArray tempName_;
    int fd_ = -1;
    QByteArray buffer_;
};

} // namespace scriv1
