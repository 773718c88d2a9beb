// vbsuite-access-reader FILE: reads the schema of an Access file with libmdb and writes it on
// standard output in the wire form of schema.h. libmdb can crash, loop or exhaust memory on a
// damaged or hostile file, so this program runs on its own, started by its callers, and sets its
// limits before anything else: a second or two of processor time, memory for the file and a
// margin, an output of bounded size, no core file. Whatever libmdb prints goes to /dev/null.
#include "shared/dbengine/reader/schema.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr rlim_t kCpuSeconds = 1;               // libmdb reads a large schema in milliseconds
constexpr rlim_t kMemoryMargin = 128ULL << 20;  // beyond the mapped file; a schema needs a few MB
constexpr std::size_t kMaxAnswer = 256ULL << 20; // the callers refuse more

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    ::setrlimit(resource, &r);
}

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

int answer(int fd, int number, const std::string& payload) {
    const std::string bytes = accessreader::encodeAnswer(number, payload);
    return writeAll(fd, bytes) ? (number == 0 ? 0 : 1) : 3;
}

} // namespace

int main(int argc, char** argv) {
    // Processor time first: past the soft limit SIGXCPU ends the program, past the hard one SIGKILL.
    limit(RLIMIT_CPU, kCpuSeconds, kCpuSeconds + 1);
    limit(RLIMIT_CORE, 0, 0);
    limit(RLIMIT_FSIZE, kMaxAnswer, kMaxAnswer);

    // The answer goes to what standard output was; libmdb's own printing goes nowhere.
    const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (out < 0)
        return 3;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
    }

    if (argc != 2) {
        std::fputs("usage: vbsuite-access-reader FILE\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return answer(out, accessreader::errCantOpen, std::strerror(errno ? errno : EISDIR));
    const std::size_t size = std::size_t(st.st_size);
    limit(RLIMIT_AS, rlim_t(size) + kMemoryMargin, rlim_t(size) + kMemoryMargin);
    if (size == 0)
        return answer(out, accessreader::errNotDatabase, "the file is empty");
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED)
        return answer(out, accessreader::errCorrupt, "it cannot be mapped into memory");

    std::string payload;
    try {
        payload = accessreader::encodeSchema(accessreader::readSchema(static_cast<unsigned char*>(bytes), size));
    } catch (const accessreader::ReadError& e) {
        return answer(out, e.number(), e.what());
    } catch (const std::bad_alloc&) {
        return answer(out, accessreader::errCorrupt, "reading needs more memory than allowed");
    }
    if (payload.size() > kMaxAnswer)
        return answer(out, accessreader::errCorrupt, "its schema is too large");
    return answer(out, 0, payload);
}
