// Takes every pseudo-terminal number up to a limit as soon as it is free and holds it, counting
// what arrives on it: a stranger on the machine that gets a pty a test let go of.
// Prints "ready", then "took N" for each number taken and "bytes K on N" for what came in.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t ending = 0;

void onTerm(int)
{
    ending = 1;
}

struct Held
{
    int master = -1;
    int slave = -1;
};

// The kernel hands out the lowest free number, so one open a round finds a freed one.
bool takeOne(int limit, std::map<int, Held> *held)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        return false;
    int number = -1;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ioctl(master, TIOCGPTN, &number) != 0
        || number > limit) {
        close(master);
        return false;
    }
    // Our own slave end keeps the master from hanging up while nobody else has it open.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave >= 0) {
        termios raw {};
        if (tcgetattr(slave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
    }
    (*held)[number] = Held { master, slave };
    std::printf("took %d\n", number);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HIGHEST-PTY-NUMBER\n", argv[0]);
        return 2;
    }
    const int limit = std::atoi(argv[1]);
    std::signal(SIGTERM, onTerm);
    std::signal(SIGINT, onTerm);
    std::map<int, Held> held;
    while (takeOne(limit, &held)) { }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!ending) {
        while (takeOne(limit, &held)) { }
        std::vector<pollfd> fds;
        std::vector<int> numbers;
        for (const auto &h : held) {
            fds.push_back(pollfd { h.second.master, POLLIN, 0 });
            numbers.push_back(h.first);
        }
        if (poll(fds.data(), fds.size(), 1) < 0 && errno != EINTR)
            return 1;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            char buf[256];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                std::printf("bytes %zd on %d\n", n, numbers[i]);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
