#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// How a child process ended: its id, the signal that killed it (0 when it
// ended by itself) and else its exit status.
struct ChildEnd {
    pid_t pid = 0;
    int signal = 0;
    int status = 0;
};

// Runs `body` in a child process that is meant to die in it, as the program
// does when it is killed at the wrong moment; nothing of the child's is
// cleaned up. A child that survives `body` exits at once.
inline ChildEnd run_killed(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return {pid, WTERMSIG(status), 0};
    return {pid, 0, WEXITSTATUS(status)};
}
