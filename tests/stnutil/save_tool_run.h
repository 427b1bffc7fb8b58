#pragma once

// Runs the save tool, which saves one station from its command line, as a process test needs it.

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/account_cases.h"
#include "tests/support/program_run.h"

namespace save_tool {

// Runs the save tool in `folder`, as the row's account. A file size limit makes the disk take
// fewer bytes than are written, as a full disk does.
inline test_support::ProgramRun RunSaveTool(const std::filesystem::path& tool,
                                            const std::filesystem::path& folder,
                                            test_accounts::Account account,
                                            std::optional<rlim_t> file_size_limit = std::nullopt) {
    test_support::ProgramSetup setup;
    setup.Arguments = {tool.string(), "Q1ABC", "General", "Portable station", "-5"};
    setup.Folder = folder;
    setup.FileSizeLimit = file_size_limit;
    setup.AsNobody = test_accounts::SwitchesUser(account);
    return test_support::RunProgram(setup);
}

}  // namespace save_tool
