/*
 * A cross build's program as the tests start it: run as PROGRAM, it runs PROGRAM.target (the
 * built program, linked beside it) under the emulator with the same arguments. A library to
 * preload is the program's, not the emulator's: it is taken out of the environment and handed to
 * the emulator, which passes it on.
 *
 * Linked statically: a dynamically linked stand-in (a shell script's shell) has a loader of this
 * machine that reads LD_PRELOAD first, and says on the program's standard error that it cannot
 * preload the other machine's library.
 *
 * emulator.h, written by cmake/emulated_programs.cmake, holds kEmulator: the emulator's command
 * words, ending in NULL.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "emulator.h"

enum { EXIT_NOT_RUN = 127 };

static int not_run(const char* what) {
    fprintf(stderr, "emulated program: %s: %s\n", what, strerror(errno));
    return EXIT_NOT_RUN;
}

int main(int argc, char** argv) {
    static const char target_suffix[] = ".target";
    char program[PATH_MAX];
    const ssize_t length =
        readlink("/proc/self/exe", program, sizeof program - sizeof target_suffix);
    if (length < 0 || (size_t)length == sizeof program - sizeof target_suffix) {
        if (length >= 0) {
            errno = ENAMETOOLONG;
        }
        return not_run("/proc/self/exe");
    }
    memcpy(program + length, target_suffix, sizeof target_suffix);

    const size_t emulator_words = sizeof kEmulator / sizeof kEmulator[0] - 1;
    /* the emulator, "-E LD_PRELOAD=...", the program, its arguments and the closing NULL */
    char** arguments = calloc(emulator_words + 2 + 1 + (size_t)argc, sizeof *arguments);
    if (arguments == NULL) {
        return not_run("arguments");
    }
    size_t count = 0;
    for (size_t word = 0; word < emulator_words; ++word) {
        arguments[count++] = (char*)kEmulator[word];
    }
    const char* preload = getenv("LD_PRELOAD");
    if (preload != NULL && preload[0] != '\0') {
        arguments[count++] = "-E";
        if (asprintf(&arguments[count++], "LD_PRELOAD=%s", preload) < 0) {
            return not_run("LD_PRELOAD");
        }
    }
    unsetenv("LD_PRELOAD");
    arguments[count++] = program;
    for (int argument = 1; argument < argc; ++argument) {
        arguments[count++] = argv[argument];
    }
    arguments[count] = NULL;
    execvp(arguments[0], arguments);
    return not_run(arguments[0]);
}
