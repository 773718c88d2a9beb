// Reading an Access schema through the reader program (reader/main.cpp): libmdb can crash, loop
// or exhaust memory on a damaged or hostile file, so it never runs in a caller's process. The
// reader is started with posix_spawn (no copy of a threaded caller is left running, so no lock
// held by another thread can be inherited), limits itself, and writes the schema to a pipe; here
// the caller waits a limited time, can end it on request, and turns every failure into an engine
// error.
#include "shared/dbengine/accessschema.h"

#include "platform/core/paths.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace dbengine {

namespace {

constexpr quint32 kMagic = 0x4D444253; // "MDBS", as reader/schema.h writes it
constexpr qint64 kMaxReply = 256LL << 20;
const char kReaderName[] = "vbsuite-access-reader";

[[noreturn]] void fail(int number, const QString& description) {
    throw DbError(number, description);
}

[[noreturn]] void damaged(const QString& path) {
    fail(dbErrCorrupt, damagedDatabaseMessage(path));
}

} // namespace

QString damagedDatabaseMessage(const QString& path) {
    return QStringLiteral("Can't open database '%1'. The file may be damaged.").arg(QFileInfo(path).fileName());
}

// The schema's pieces on a data stream (found by argument-dependent lookup from QList's).
QDataStream& operator<<(QDataStream& s, const TableField& f) {
    return s << f.Name << qint32(f.Type) << qint64(f.Size) << qint64(f.Attributes) << f.AllowZeroLength
             << f.Required << f.DefaultValue << f.ValidationText << f.ValidationRule;
}
QDataStream& operator>>(QDataStream& s, TableField& f) {
    qint32 type;
    qint64 size, attributes;
    s >> f.Name >> type >> size >> attributes >> f.AllowZeroLength >> f.Required >> f.DefaultValue >>
        f.ValidationText >> f.ValidationRule;
    f.Type = type;
    f.Size = long(size);
    f.Attributes = long(attributes);
    return s;
}
QDataStream& operator<<(QDataStream& s, const IndexField& f) {
    return s << f.Name << qint64(f.Attributes);
}
QDataStream& operator>>(QDataStream& s, IndexField& f) {
    qint64 a;
    s >> f.Name >> a;
    f.Attributes = long(a);
    return s;
}
QDataStream& operator<<(QDataStream& s, const Index& i) {
    return s << i.Name << i.Foreign << i.IgnoreNulls << i.Primary << i.Required << i.Unique << i.Fields;
}
QDataStream& operator>>(QDataStream& s, Index& i) {
    return s >> i.Name >> i.Foreign >> i.IgnoreNulls >> i.Primary >> i.Required >> i.Unique >> i.Fields;
}
QDataStream& operator<<(QDataStream& s, const TableDef& t) {
    return s << qint64(t.Attributes) << t.Name << t.ValidationText << t.ValidationRule << t.Fields
             << t.Indexes;
}
QDataStream& operator>>(QDataStream& s, TableDef& t) {
    qint64 a;
    s >> a >> t.Name >> t.ValidationText >> t.ValidationRule >> t.Fields >> t.Indexes;
    t.Attributes = long(a);
    return s;
}
QDataStream& operator<<(QDataStream& s, const RelationField& f) {
    return s << f.Name << f.ForeignName;
}
QDataStream& operator>>(QDataStream& s, RelationField& f) {
    return s >> f.Name >> f.ForeignName;
}
QDataStream& operator<<(QDataStream& s, const Relation& r) {
    return s << r.Name << r.Table << r.ForeignTable << qint64(r.Attributes) << r.Fields;
}
QDataStream& operator>>(QDataStream& s, Relation& r) {
    qint64 a;
    s >> r.Name >> r.Table >> r.ForeignTable >> a >> r.Fields;
    r.Attributes = long(a);
    return s;
}
QDataStream& operator<<(QDataStream& s, const QueryDefText& q) {
    return s << q.Name << q.SQL;
}
QDataStream& operator>>(QDataStream& s, QueryDefText& q) {
    return s >> q.Name >> q.SQL;
}

namespace {

qint64 nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Starts `program FILE` with standard input and error on /dev/null and standard output on
// `out`, default signal handling and no blocked signals, whatever the caller has set.
pid_t spawnReader(const QString& program, const QString& path, int out) {
    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray pathBytes = QFile::encodeName(path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(programBytes.constData()), const_cast<char*>(pathBytes.constData()),
                    nullptr};
    pid_t pid = -1;
    const int err = posix_spawn(&pid, programBytes.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        fail(dbErrGeneric,
             QStringLiteral("Can't start the Access reader program '%1': %2.").arg(program, systemError(err)));
    return pid;
}

// Waits for the reader's end until `deadline`, then ends it. Returns the wait status. The end
// is awaited on a process descriptor where the kernel gives one, so no time is lost in pauses.
int reap(pid_t pid, qint64 deadline, bool* ended) {
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid)
            break;
        if (w < 0 && errno != EINTR)
            break;
        const qint64 left = deadline - nowMs();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            *ended = true;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        if (pidfd >= 0) {
            pollfd pfd{pidfd, POLLIN, 0};
            ::poll(&pfd, 1, int(std::min<qint64>(left, 1000)));
        } else {
            ::poll(nullptr, 0, 1); // the pipe has closed: the reader is leaving
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return status;
}

} // namespace

QByteArray encodeSchema(const AccessSchema& schema) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << schema.TableDefs << schema.Relations << schema.QueryDefs;
    return bytes;
}

AccessSchema decodeSchema(const QByteArray& bytes, const QString& path) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    AccessSchema schema;
    in >> magic >> schema.TableDefs >> schema.Relations >> schema.QueryDefs;
    if (magic != kMagic || in.status() != QDataStream::Ok || !in.atEnd())
        damaged(path);
    return schema;
}

namespace {
QString& readerProgramOverride() {
    static QString program;
    return program;
}
} // namespace

void setAccessReaderProgram(const QString& program) {
    readerProgramOverride() = program;
}

QString accessReaderProgram() {
    if (!readerProgramOverride().isEmpty())
        return readerProgramOverride();
    const QString name = QString::fromLatin1(kReaderName);
    // Where the suite keeps its helper programs (PREFIX/lib/vbsuite installed, bin/ in the build
    // tree); tests and benchmarks of the build tree live in folders beside bin/.
    if (const QFileInfo installed(vb::suiteHelperProgram(name)); installed.isFile() && installed.isExecutable())
        return installed.absoluteFilePath();
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (self.isEmpty())
        return {};
    const QDir here = QFileInfo(self).dir();
    for (const QString& relative : {name, QStringLiteral("../lib/vbsuite/") + name, QStringLiteral("../bin/") + name}) {
        const QFileInfo candidate(here.filePath(relative));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

AccessSchema readAccessSchemaIsolated(const QString& path, const ReaderLimits& limits) {
    const QFileInfo info(path);
    if (!info.exists())
        fail(dbErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(dbErrCantOpen, QStringLiteral("Couldn't open file '%1'.").arg(path));
    // Only Jet and ACE files go to the reader; anything else is refused here.
    const QByteArray head = file.read(32);
    file.close();
    if (head.size() < 32 || (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB"))
        fail(dbErrNotDatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));

    const QString program = limits.program.isEmpty() ? accessReaderProgram() : limits.program;
    if (program.isEmpty())
        fail(dbErrGeneric, QStringLiteral("The Access reader program '%1' is missing: it belongs beside %2.")
                               .arg(QString::fromLatin1(kReaderName),
                                    QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()));

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail(dbErrGeneric, QStringLiteral("Can't start the Access reader program: %1.").arg(systemError(errno)));
    pid_t pid = -1;
    try {
        pid = spawnReader(program, path, fds[1]);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);

    QByteArray reply;
    bool timedOut = false, tooLarge = false, cancelled = false;
    const qint64 deadline = nowMs() + qint64(limits.seconds) * 1000;
    char buffer[65536];
    for (;;) {
        if (limits.cancel && limits.cancel->load()) {
            cancelled = true;
            break;
        }
        const qint64 left = deadline - nowMs();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int r = ::poll(&pfd, 1, int(std::min<qint64>(left, limits.cancel ? 50 : 1000)));
        if (r <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, n);
        if (reply.size() > kMaxReply) {
            tooLarge = true;
            break;
        }
    }
    ::close(fds[0]);
    bool ended = false;
    if (timedOut || tooLarge || cancelled) {
        ::kill(pid, SIGKILL);
        ended = true;
    }
    const int status = reap(pid, std::max(deadline, nowMs() + 1000), &ended);

    if (cancelled)
        fail(vb::errCancel, QStringLiteral("Reading '%1' was cancelled.").arg(info.fileName()));
    // A reader that ran out of time or memory, crashed or was ended: the file is what stopped it.
    if (timedOut || tooLarge || ended || WIFSIGNALED(status))
        damaged(path);

    QDataStream in(reply);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 number = 0;
    QByteArray payload;
    in >> magic >> number >> payload;
    if (magic != kMagic || in.status() != QDataStream::Ok)
        fail(dbErrGeneric, QStringLiteral("The Access reader program '%1' gave no answer.").arg(program));
    switch (number) {
    case 0:
        return decodeSchema(payload, path);
    case dbErrCorrupt:
        damaged(path);
    case dbErrNotDatabase:
        fail(number, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    case dbErrCantOpen:
        fail(number, QStringLiteral("Couldn't open file '%1'.").arg(path));
    default:
        fail(number, QString::fromUtf8(payload));
    }
}

const QList<TableDef>& AccessDatabase::TableDefs() const {
    return schema().TableDefs;
}
const QList<Relation>& AccessDatabase::Relations() const {
    return schema().Relations;
}
const QList<QueryDefText>& AccessDatabase::QueryDefs() const {
    return schema().QueryDefs;
}
const AccessSchema& AccessDatabase::schema() const {
    if (!open_)
        fail(dbErrObjectClosed, QStringLiteral("Object invalid or no longer set."));
    return schema_;
}
void AccessDatabase::Close() {
    open_ = false;
    schema_ = {};
}

std::shared_ptr<AccessDatabase> OpenAccessDatabase(const QString& path) {
    return OpenAccessDatabase(path, ReaderLimits{});
}

std::shared_ptr<AccessDatabase> OpenAccessDatabase(const QString& path, const ReaderLimits& limits) {
    auto db = std::shared_ptr<AccessDatabase>(new AccessDatabase);
    db->name_ = path;
    db->schema_ = readAccessSchemaIsolated(path, limits);
    return db;
}

} // namespace dbengine
