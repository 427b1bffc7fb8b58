/*
 * A preloaded library that makes one chosen file-system call of a program fail, or kills the
 * program just before it, so tests can see what a save leaves behind when the disk fills, the
 * device fails or the power goes part-way.
 *
 * Set by the environment:
 *   STN_FAULT_CALL    which calls are counted: open (also openat and the temporary-file
 *                     creators), write, fsync, close, rename, or any (all of these)
 *   STN_FAULT_NTH     the 1-based number of the counted call that meets the fault
 *   STN_FAULT_ERRNO   the error it fails with: a number or ENOSPC, EIO, EROFS, EACCES, EINTR
 *   STN_FAULT_ACTION  fail (the default): the call fails with the error;
 *                     short: a write takes half its bytes and the next write fails;
 *                     kill: the program gets SIGKILL instead of making the call;
 *                     signal: the program gets the signal STN_FAULT_SIGNAL (a number) just
 *                     before the call, which it then makes if it is still running
 *   STN_FAULT_TRACE   when set, every counted call is written to standard error
 *
 * Calls on the standard streams (descriptors 0 to 2) are not counted, so the program's own
 * messages never meet the fault. Every injected fault is announced on standard error.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum Kind { KIND_OPEN, KIND_WRITE, KIND_FSYNC, KIND_CLOSE, KIND_RENAME, KIND_COUNT };
static const char* const kind_names[KIND_COUNT] = {"open", "write", "fsync", "close", "rename"};

enum Action { ACTION_FAIL, ACTION_SHORT, ACTION_KILL, ACTION_SIGNAL };

static int configured = 0;
static int fault_kind = -1; /* -1: no fault; KIND_COUNT: any kind */
static long fault_nth = 0;
static int fault_errno = EIO;
static int fault_signal = 0;
static enum Action fault_action = ACTION_FAIL;
static int trace = 0;
static long counts[KIND_COUNT + 1];
static int fail_next_write = 0;

static int ErrnoFromName(const char* name) {
    static const struct {
        const char* name;
        int value;
    } names[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},     {"EROFS", EROFS},
                 {"EACCES", EACCES}, {"EINTR", EINTR}, {"EDQUOT", EDQUOT}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (strcmp(name, names[i].name) == 0) {
            return names[i].value;
        }
    }
    return (int)strtol(name, NULL, 10);
}

static void Configure(void) {
    if (configured) {
        return;
    }
    configured = 1;
    const char* call = getenv("STN_FAULT_CALL");
    const char* nth = getenv("STN_FAULT_NTH");
    const char* error = getenv("STN_FAULT_ERRNO");
    const char* action = getenv("STN_FAULT_ACTION");
    trace = getenv("STN_FAULT_TRACE") != NULL;
    if (call != NULL) {
        for (int kind = 0; kind < KIND_COUNT; ++kind) {
            if (strcmp(call, kind_names[kind]) == 0) {
                fault_kind = kind;
            }
        }
        if (strcmp(call, "any") == 0) {
            fault_kind = KIND_COUNT;
        }
    }
    fault_nth = nth != NULL ? strtol(nth, NULL, 10) : 0;
    if (error != NULL) {
        fault_errno = ErrnoFromName(error);
    }
    if (action != NULL && strcmp(action, "short") == 0) {
        fault_action = ACTION_SHORT;
    } else if (action != NULL && strcmp(action, "kill") == 0) {
        fault_action = ACTION_KILL;
    } else if (action != NULL && strcmp(action, "signal") == 0) {
        const char* signal_number = getenv("STN_FAULT_SIGNAL");
        fault_action = ACTION_SIGNAL;
        fault_signal = signal_number != NULL ? (int)strtol(signal_number, NULL, 10) : 0;
    }
}

static void Say(const char* text) {
    (void)!write(STDERR_FILENO, text, strlen(text));
}

/* Counts a call; returns 1 when it must meet the fault (a kill does not return). */
static int MeetsFault(enum Kind kind, const char* what) {
    Configure();
    ++counts[kind];
    ++counts[KIND_COUNT];
    const long number = fault_kind == KIND_COUNT ? counts[KIND_COUNT] : counts[kind];
    char line[256];
    if (trace) {
        snprintf(line, sizeof line, "fault shim: %s #%ld (call #%ld): %s\n", kind_names[kind],
                 counts[kind], counts[KIND_COUNT], what);
        Say(line);
    }
    if ((fault_kind != (int)kind && fault_kind != KIND_COUNT) || number != fault_nth) {
        return 0;
    }
    snprintf(line, sizeof line, "fault shim: injected into %s #%ld: %s\n", kind_names[kind],
             counts[kind], what);
    Say(line);
    if (fault_action == ACTION_KILL) {
        raise(SIGKILL);
    }
    if (fault_action == ACTION_SIGNAL) {
        raise(fault_signal);
        return 0;
    }
    return 1;
}

/* The next definition of a call: the C library's. POSIX lets dlsym's answer become a function
 * pointer; going through an integer says so to the compiler. */
#define REAL(name, type) ((type)(uintptr_t)dlsym(RTLD_NEXT, name))

static int OpenCommon(const char* symbol, int dirfd, const char* path, int flags, mode_t mode) {
    if (MeetsFault(KIND_OPEN, path)) {
        errno = fault_errno;
        return -1;
    }
    if (dirfd == AT_FDCWD && strstr(symbol, "at") == NULL) {
        return REAL(symbol, int (*)(const char*, int, mode_t))(path, flags, mode);
    }
    return REAL(symbol, int (*)(int, const char*, int, mode_t))(dirfd, path, flags, mode);
}

static mode_t ModeArgument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenCommon("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenCommon("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenCommon("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenCommon("openat64", dirfd, path, flags, mode);
}

/* The C library creates temporary files with internal calls that a preload cannot see. */
static int TemporaryCommon(const char* symbol, char* name_template, int flags) {
    if (MeetsFault(KIND_OPEN, name_template)) {
        errno = fault_errno;
        return -1;
    }
    return REAL(symbol, int (*)(char*, int))(name_template, flags);
}

int mkostemp(char* name_template, int flags) {
    return TemporaryCommon("mkostemp", name_template, flags);
}

int mkostemp64(char* name_template, int flags) {
    return TemporaryCommon("mkostemp64", name_template, flags);
}

int mkstemp(char* name_template) {
    if (MeetsFault(KIND_OPEN, name_template)) {
        errno = fault_errno;
        return -1;
    }
    return REAL("mkstemp", int (*)(char*))(name_template);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    ssize_t (*real_write)(int, const void*, size_t) =
        REAL("write", ssize_t(*)(int, const void*, size_t));
    if (fd <= STDERR_FILENO) {
        return real_write(fd, bytes, count);
    }
    if (fail_next_write) {
        fail_next_write = 0;
        errno = fault_errno;
        return -1;
    }
    char what[32];
    snprintf(what, sizeof what, "descriptor %d, %zu bytes", fd, count);
    if (!MeetsFault(KIND_WRITE, what)) {
        return real_write(fd, bytes, count);
    }
    if (fault_action == ACTION_SHORT && count > 1) {
        fail_next_write = 1;
        return real_write(fd, bytes, count / 2);
    }
    errno = fault_errno;
    return -1;
}

static int DescriptorCall(enum Kind kind, const char* symbol, int fd) {
    int (*real_call)(int) = REAL(symbol, int (*)(int));
    if (fd <= STDERR_FILENO) {
        return real_call(fd);
    }
    char what[32];
    snprintf(what, sizeof what, "descriptor %d", fd);
    if (MeetsFault(kind, what)) {
        /* A failed close still releases the descriptor, as on Linux. */
        if (kind == KIND_CLOSE) {
            real_call(fd);
        }
        errno = fault_errno;
        return -1;
    }
    return real_call(fd);
}

int fsync(int fd) {
    return DescriptorCall(KIND_FSYNC, "fsync", fd);
}

int fdatasync(int fd) {
    return DescriptorCall(KIND_FSYNC, "fdatasync", fd);
}

int close(int fd) {
    return DescriptorCall(KIND_CLOSE, "close", fd);
}

int rename(const char* from, const char* to) {
    if (MeetsFault(KIND_RENAME, to)) {
        errno = fault_errno;
        return -1;
    }
    return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (MeetsFault(KIND_RENAME, to)) {
        errno = fault_errno;
        return -1;
    }
    return REAL("renameat", int (*)(int, const char*, int, const char*))(from_dir, from, to_dir,
                                                                         to);
}
