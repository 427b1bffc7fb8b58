// Preloaded before libfaketime by scripts/soak.sh. libfaketime divides a ppoll wait by its speed
// factor only when the wait is a second or longer; the clock's waits are all shorter, so they
// would run in real time while the sped-up clock races ahead, and the clock would miss most of
// its seconds. This divides every ppoll wait by STN_SOAK_SPEED and makes the call itself.
#define _GNU_SOURCE
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static double speed = 1.0;

__attribute__((constructor)) static void ReadSpeed(void) {
    const char* text = getenv("STN_SOAK_SPEED");
    const double value = text != NULL ? strtod(text, NULL) : 0.0;
    if (value > 0.0) {
        speed = value;
    }
    // The waits become a few microseconds long; the usual 50 us of timer slack would stretch
    // each of them, and with them the sound device's pace, by far more than their own length.
    // Threads started later inherit the setting.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
          const sigset_t* mask) {
    struct timespec scaled;
    struct timespec* wait = NULL;
    if (timeout != NULL) {
        const double wait_ns =
            ((double)timeout->tv_sec * 1e9 + (double)timeout->tv_nsec) / speed;
        scaled.tv_sec = (time_t)(wait_ns / 1e9);
        scaled.tv_nsec = (long)(wait_ns - (double)scaled.tv_sec * 1e9);
        wait = &scaled;
    }
    // The kernel's signal set is _NSIG bits, not glibc's larger sigset_t.
    return (int)syscall(SYS_ppoll, fds, count, wait, mask, _NSIG / 8);
}
