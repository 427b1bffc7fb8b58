/*
 * Preloaded ahead of libfaketime into the programs run on a faked clock. At its start libfaketime
 * makes a semaphore and a shared-memory segment named after the process (/faketime_sem_PID and
 * /faketime_shm_PID in /dev/shm), to share its state with the children it starts, and removes
 * them only at a normal exit: every program that a signal ends leaves both behind, and a later
 * program given the same process id may fail to start. No program faked here needs that state
 * (its time comes from FAKETIME or a timestamp file), so the semaphore is refused; libfaketime
 * then goes on without making either.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>
#include <sys/types.h>

static const char kFaketimePrefix[] = "/faketime_sem_";

sem_t* sem_open(const char* name, int flags, ...) {
    /* Only the making of a new one: a semaphore handed down by the faketime command is used. */
    if ((flags & O_CREAT) != 0 && strncmp(name, kFaketimePrefix, sizeof kFaketimePrefix - 1) == 0) {
        errno = ENOSYS;
        return SEM_FAILED;
    }
    /* POSIX lets dlsym's answer become a function pointer; going through an integer says so. */
    sem_t* (*const real_sem_open)(const char*, int, ...) =
        (sem_t * (*)(const char*, int, ...))(uintptr_t)dlsym(RTLD_NEXT, "sem_open");
    if ((flags & O_CREAT) == 0) {
        return real_sem_open(name, flags);
    }
    va_list more;
    va_start(more, flags);
    const mode_t mode = (mode_t)va_arg(more, unsigned int);
    const unsigned int value = va_arg(more, unsigned int);
    va_end(more);
    return real_sem_open(name, flags, mode, value);
}
