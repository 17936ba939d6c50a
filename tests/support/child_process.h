#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs `inChild` in a forked child process, for what must not touch the test's own process (a limit on
// its memory, a crash that is the fault under test), and returns what it answered; when the child did
// not end of itself with status 0, why, with what it had written.
inline std::string AnswerFromChild(const std::function<std::string()>& inChild) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string answer = inChild();
        ::_exit(::write(pipeEnds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size())
                    ? 0
                    : 1);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status) + " after: " + answer;
    return answer;
}
