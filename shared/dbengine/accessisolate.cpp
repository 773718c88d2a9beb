// Reading an Access schema in a child process: libmdb can crash, loop or exhaust memory on a
// damaged or hostile file, and it prints to standard output and error. The child reads the
// schema with its output sent to /dev/null and under a memory limit, and writes the schema back
// over a pipe; the parent waits a limited time and turns every failure into an engine error.
#include "shared/dbengine/accessschema.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace dbengine {

namespace {

constexpr quint32 kMagic = 0x4D444253; // "MDBS"
constexpr qint64 kMaxReply = 256LL << 20;

[[noreturn]] void fail(int number, const QString& description) {
    throw DbError(number, description);
}

[[noreturn]] void damaged(const QString& path, const QString& why) {
    fail(dbErrCorrupt,
         QStringLiteral("Can't open database '%1'. The file may be damaged (%2).").arg(path, why));
}

} // namespace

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

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

qint64 nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The parent's address space now, so the child's limit leaves room for what it inherited.
qint64 currentAddressSpace() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The child: read, answer, end without running the parent's exit handlers.
[[noreturn]] void childMain(int fd, const QString& path, rlim_t addressLimit, const ReaderLimits& limits) {
    const int seconds = limits.seconds;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    if (addressLimit > 0) {
        rlimit as{addressLimit, addressLimit};
        ::setrlimit(RLIMIT_AS, &as);
    }
    rlimit cpu{rlim_t(seconds) + 1, rlim_t(seconds) + 2};
    ::setrlimit(RLIMIT_CPU, &cpu);
    rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);

    QByteArray reply;
    {
        QDataStream out(&reply, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        try {
            if (limits.inChild)
                limits.inChild();
            const AccessSchema schema = readAccessSchemaInProcess(path);
            out << kMagic << qint32(0) << encodeSchema(schema);
        } catch (const vb::VbError& e) {
            out << kMagic << qint32(e.number()) << e.description().toUtf8();
        } catch (const std::bad_alloc&) {
            out << kMagic << qint32(dbErrCorrupt)
                << QByteArrayLiteral("reading needs more memory than allowed");
        } catch (...) {
            out << kMagic << qint32(dbErrGeneric) << QByteArrayLiteral("the reader failed");
        }
    }
    const bool ok = writeAll(fd, reply.constData(), reply.size());
    ::close(fd);
    ::_exit(ok ? 0 : 3);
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
        damaged(path, QStringLiteral("the reader's answer is incomplete"));
    return schema;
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

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail(dbErrGeneric,
             QStringLiteral("Can't start the reader: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
    const qint64 base = currentAddressSpace();
    const rlim_t addressLimit = base > 0 ? rlim_t(base + limits.extraBytes) : 0;
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        fail(dbErrGeneric,
             QStringLiteral("Can't start the reader: %1.").arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    if (pid == 0) {
        ::close(fds[0]);
        childMain(fds[1], path, addressLimit, limits);
    }
    ::close(fds[1]);

    QByteArray reply;
    bool timedOut = false, tooLarge = false;
    const qint64 deadline = nowMs() + qint64(limits.seconds) * 1000;
    char buffer[65536];
    for (;;) {
        const qint64 left = deadline - nowMs();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int r = ::poll(&pfd, 1, int(std::min<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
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
    if (timedOut || tooLarge)
        ::kill(pid, SIGKILL);
    int status = 0;
    pid_t w;
    do
        w = ::waitpid(pid, &status, 0);
    while (w < 0 && errno == EINTR);

    if (timedOut)
        damaged(path, QStringLiteral("reading took longer than %1 seconds").arg(limits.seconds));
    if (tooLarge)
        damaged(path, QStringLiteral("its schema is too large"));
    if (w == pid && WIFSIGNALED(status))
        damaged(path, QStringLiteral("the reader stopped on signal %1, %2")
                          .arg(WTERMSIG(status))
                          .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status)))));

    QDataStream in(reply);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 number = 0;
    QByteArray payload;
    in >> magic >> number >> payload;
    if (magic != kMagic || in.status() != QDataStream::Ok)
        damaged(path, QStringLiteral("the reader gave no answer"));
    if (number != 0)
        fail(number, QString::fromUtf8(payload));
    return decodeSchema(payload, path);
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
    auto db = std::shared_ptr<AccessDatabase>(new AccessDatabase);
    db->name_ = path;
    db->schema_ = readAccessSchemaIsolated(path);
    return db;
}

} // namespace dbengine
