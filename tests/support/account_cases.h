#pragma once

// The accounts a process test runs a program as. The superuser may write anywhere, so a test
// that needs a save to be refused runs the program as an ordinary user: as itself when the tests
// run as one, and as `nobody` when they run as root. Each test of that kind runs once for every
// row of kAccountCases, and a row that does not fit the account at hand is skipped with its
// reason, so no case quietly becomes one that only root runs.

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/row_name.h"

namespace test_accounts {

enum class Account { kOrdinaryUser, kRootAsNobody };

struct AccountCase {
    const char* Name;
    Account Runs;
};

using test_support::PrintTo;

inline const AccountCase kAccountCases[] = {
    {"OrdinaryUser", Account::kOrdinaryUser},
    {"RootAsNobody", Account::kRootAsNobody},
};

constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;

// Switching to another user needs a process that may: root.
inline bool SwitchesUser(Account account) {
    return account == Account::kRootAsNobody;
}

// Why the row cannot run on the account at hand; empty when it can.
inline std::string SkipReason(Account account) {
    const bool root = geteuid() == 0;
    if (account == Account::kOrdinaryUser && root) {
        return "root may write anywhere; the RootAsNobody row runs this case as root";
    }
    if (account == Account::kRootAsNobody && !root) {
        return "switching to nobody needs root; the OrdinaryUser row runs this case";
    }
    return "";
}

// The owner a file gets when the row's program creates it.
inline uid_t ProgramUser(Account account) {
    return SwitchesUser(account) ? kNobodyUser : geteuid();
}

// The words before a shell command that run it as the row's account.
inline std::string CommandPrefix(Account account) {
    return SwitchesUser(account)
               ? "setpriv --reuid=" + std::to_string(kNobodyUser) +
                     " --regid=" + std::to_string(kNobodyGroup) + " --clear-groups "
               : "";
}

// A new folder, mode 0755, that every user can enter: in /tmp rather than TMPDIR, which may be a
// private folder. Empty when it cannot be made.
inline std::filesystem::path MakeFolderAllMayEnter(const std::string& name) {
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chmod(pattern.c_str(), 0755) != 0) {
        return {};
    }
    return pattern;
}

// Copies a built program into `folder`, so another user can run it even when the build tree is
// in a folder only its owner may enter (as /root is). Gives the copy's path. In a cross build the
// program is a wrapper that runs the program beside it, PROGRAM.target, under the emulator: that
// one is copied too.
inline std::filesystem::path CopyProgramInto(const std::filesystem::path& program,
                                             const std::filesystem::path& folder) {
    const std::filesystem::path copy = folder / program.filename();
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::path emulated = program;
    emulated += ".target";
    if (std::filesystem::exists(emulated)) {
        std::filesystem::path emulated_copy = copy;
        emulated_copy += ".target";
        std::filesystem::copy_file(emulated, emulated_copy,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return copy;
}

}  // namespace test_accounts
