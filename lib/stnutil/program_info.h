#pragma once

// The two requests every Linux command answers before anything else: "--help" writes the
// program's usage and "--version" its name, version and licence, both on the standard output.

struct ProgramInfo {
    const char* Name = "";   // the installed program's name, e.g. "stnclock-vga"
    const char* Usage = "";  // the whole help text, from its "Usage:" line on, each line ended
};

enum class InfoRequest { None, Help, Version };

// The first "--help" or "--version" among the arguments (the program's own path is not one); any
// other argument, in any letter case, is no request and keeps its meaning to the program.
InfoRequest FindInfoRequest(int argc, const char* const* argv);

// Writes the program's name, version and licence on the standard output.
void WriteVersion(const char* program_name);

// Writes what a request asks for and reports whether there was one, so the program can end with
// exit code 0 before doing anything else.
bool AnswerInfoRequest(int argc, const char* const* argv, const ProgramInfo& program);
