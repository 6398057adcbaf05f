#pragma once
// A disk that fills up part-way through a write, without root: a child process whose files may not grow past
// a limit. Its writes beyond the limit fail with EFBIG, as they would on a full disk.
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvara::testing {

// Runs `body` in a forked child whose files are limited to `limit` bytes and returns its answer (0 to 255),
// or -1 when the child did not exit normally. The limit is the soft one: `body` may lift it again with
// `liftFileSizeLimit`.
inline int inChildWithFileSizeLimit(rlim_t limit, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of ending the child
        rlimit bound {};
        ::getrlimit(RLIMIT_FSIZE, &bound);
        bound.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0)
            ::_exit(254);
        ::_exit(body() & 0xff);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Frees the disk again, in the child.
inline void liftFileSizeLimit()
{
    rlimit bound {};
    ::getrlimit(RLIMIT_FSIZE, &bound);
    bound.rlim_cur = bound.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &bound);
}

} // namespace kelvara::testing
