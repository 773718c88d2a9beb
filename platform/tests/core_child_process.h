#pragma once
// Runs a piece of a test in forked processes, as a second program would run beside the first.
// Every child is bounded in time: a hang kills it (SIGALRM) instead of stalling the test run.
#include "platform/core/vberror.h"

#include <QByteArray>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vbtest {

constexpr int kChildSeconds = 10;

// What a child's function returns becomes its exit status; a VbError exits with its number
// modulo 256 (70 stays 70) and anything else thrown with 255.
inline pid_t startChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::alarm(kChildSeconds);
    int status = 255;
    try {
        status = body();
    } catch (const vb::VbError& e) {
        status = e.number() & 0xFF;
    } catch (...) {
    }
    ::_exit(status);
}

// The exit status, or 1000 + the signal that ended the child.
inline int waitChild(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0) {
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
}

inline int runInChild(const std::function<int()>& body) { return waitChild(startChild(body)); }

// Starts `count` children that all begin `body(index)` at the same moment, and returns their
// exit statuses.
inline std::vector<int> runTogether(int count, const std::function<int(int)>& body) {
    int gate[2];
    if (::pipe(gate) != 0)
        return {};
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        pids.push_back(startChild([&, i] {
            ::close(gate[1]);
            char c;
            (void)::read(gate[0], &c, 1); // returns when the parent closes its end
            return body(i);
        }));
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<int> statuses;
    for (const pid_t pid : pids)
        statuses.push_back(waitChild(pid));
    return statuses;
}

} // namespace vbtest
