#include "platform/console/key_reader.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstring>
#include <string_view>

#include "platform/console/program_exit.h"

namespace platform {
namespace {

// How long the rest of an escape sequence may take to arrive before a lone Esc is taken as typed.
constexpr int kEscapeSequenceWait_ms = 30;

// Rounded up, so that the wait never ends before the timeout and a short wait still sleeps.
int TimeoutMs(std::chrono::nanoseconds timeout) {
    const auto timeout_ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    return static_cast<int>(std::clamp<long long>(timeout_ms, 0, INT_MAX));
}

}  // namespace

KeyReader::KeyReader(bool from_terminal, std::vector<TerminalKeyDecoder::Sequence> sequences,
                     bool utf8)
    : from_terminal_(from_terminal), terminal_decoder_(std::move(sequences), utf8) {}

bool KeyReader::WaitForKeys(std::chrono::nanoseconds timeout) {
    // Once input has ended only a signal or the timeout can end the wait.
    std::array<pollfd, 2> watched{pollfd{ended_ ? -1 : STDIN_FILENO, POLLIN, 0},
                                  pollfd{WakeFd(), POLLIN, 0}};
    // poll, not ppoll: after a stop and continue the kernel resumes poll towards its first
    // deadline, while ppoll would start the rest of its timeout afresh and end late.
    if (poll(watched.data(), watched.size(), TimeoutMs(timeout)) <= 0) {
        return false;
    }
    const bool resized = watched[1].revents != 0 && DrainWakeFd();
    if (watched[0].revents != 0) {
        ReadAvailable();
    }
    return resized;
}

void KeyReader::ReadAvailable() {
    std::vector<DecodedKey> keys;
    for (;;) {
        std::array<char, 256> bytes{};
        const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
        if (count <= 0) {
            if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                ended_ = true;
            }
            break;
        }
        const std::string_view arrived(bytes.data(), static_cast<std::size_t>(count));
        if (!from_terminal_) {
            for (char byte : arrived) {
                keys.push_back(stream_decoder_.Decode(static_cast<std::uint8_t>(byte)));
            }
            break;
        }
        terminal_decoder_.Feed(arrived, keys);
        if (!terminal_decoder_.Waiting()) {
            break;
        }
        pollfd more{STDIN_FILENO, POLLIN, 0};
        if (poll(&more, 1, kEscapeSequenceWait_ms) <= 0) {
            terminal_decoder_.Timeout(keys);
            break;
        }
    }
    for (const DecodedKey& key : keys) {
        QueueDecodedKey(key);
    }
}

bool LocaleIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool MakeInputRaw(termios& original) {
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &original) != 0) {
        return false;
    }
    termios keys = original;
    // Ctrl-C, Ctrl-\, Ctrl-S and Ctrl-Q reach the program instead of raising signals or stopping
    // output.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    keys.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &keys);
    return true;
}

}  // namespace platform
