// Preloaded before libfaketime by scripts/soak.sh, for the waits that libfaketime gets wrong:
// - ppoll: libfaketime divides a ppoll wait by its speed factor only when the wait is a second or
//   longer; the clock's waits are all shorter, so they would run in real time while the sped-up
//   clock races ahead, and the clock would miss most of its seconds. This divides every ppoll
//   wait by STN_SOAK_SPEED and makes the call itself.
// - pthread_cond_clockwait, which std::condition_variable's timed waits call: libfaketime takes
//   no part in it, yet the deadline was read on its faked monotonic clock, which reads as the
//   faked date, decades past the real one, so each such wait would last decades (the rig would be
//   read once, and the sound device never closed). The time left before the deadline is waited on
//   the real clock, not sped up: these are the waits of the rig monitor's threads (rigctld, which
//   answers them, runs on the real clock; ten readings a second is its real load) and of the sound
//   thread (its bounds on the sound device, and the device's close after 3 s of silence, which
//   comes after 300 faked seconds at x100).
// - select, which only Hamlib calls, to wait for rigctld's answer: libfaketime divides its
//   timeout by the speed factor, and Hamlib's half a second would become 5 ms at x100, which
//   rigctld, answering the script's changes of push-to-talk too, now and then takes. It keeps its
//   real length.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static double speed = 1.0;

typedef int (*ClockWait)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
static ClockWait real_clock_wait = NULL;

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
    void* found = dlsym(RTLD_NEXT, "pthread_cond_clockwait");
    memcpy(&real_clock_wait, &found, sizeof real_clock_wait);
}

static double Nanoseconds(const struct timespec* time) {
    return (double)time->tv_sec * 1e9 + (double)time->tv_nsec;
}

static struct timespec Timespec(double nanoseconds) {
    struct timespec time;
    time.tv_sec = (time_t)(nanoseconds / 1e9);
    time.tv_nsec = (long)(nanoseconds - (double)time.tv_sec * 1e9);
    return time;
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
          const sigset_t* mask) {
    struct timespec scaled;
    struct timespec* wait = NULL;
    if (timeout != NULL) {
        scaled = Timespec(Nanoseconds(timeout) / speed);
        wait = &scaled;
    }
    // The kernel's signal set is _NSIG bits, not glibc's larger sigset_t.
    return (int)syscall(SYS_ppoll, fds, count, wait, mask, _NSIG / 8);
}

int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                           const struct timespec* deadline) {
    struct timespec faked_now;
    struct timespec real_now;
    clock_gettime(clock, &faked_now);  // libfaketime's
    syscall(SYS_clock_gettime, clock, &real_now);
    double left = Nanoseconds(deadline) - Nanoseconds(&faked_now);
    if (left < 0.0) {
        left = 0.0;
    }
    const struct timespec real_deadline = Timespec(Nanoseconds(&real_now) + left);
    return real_clock_wait(condition, mutex, clock, &real_deadline);
}

int select(int count, fd_set* reads, fd_set* writes, fd_set* errors, struct timeval* timeout) {
    struct timespec left;
    struct timespec* wait = NULL;
    if (timeout != NULL) {
        left.tv_sec = timeout->tv_sec;
        left.tv_nsec = timeout->tv_usec * 1000L;
        wait = &left;
    }
    const int result = (int)syscall(SYS_pselect6, count, reads, writes, errors, wait, NULL);
    if (timeout != NULL) {
        // As Linux's select does: the time that was left.
        timeout->tv_sec = left.tv_sec;
        timeout->tv_usec = left.tv_nsec / 1000L;
    }
    return result;
}
