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
#include <string>
#include <string_view>

#include "platform/console/program_exit.h"
#include "platform/input/key_input.h"

namespace platform {
namespace {

// How long the rest of an escape sequence may take to arrive before a lone Esc is taken as typed.
constexpr int kEscapeSequenceWait_ms = 30;
// The same while the terminal's answers are not all in: over a slow link an answer's Esc may come
// well before the rest of it.
constexpr int kAnswerEscapeWait_ms = 400;
// An answer none of whose bytes came for this long is given up: a terminal that begins an answer
// and never ends it must not take the keys typed after it.
constexpr std::chrono::seconds kAnswerStall{1};

// Rounded up, so that the wait never ends before the timeout and a short wait still sleeps.
int TimeoutMs(std::chrono::nanoseconds timeout) {
    const auto timeout_ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    return static_cast<int>(std::clamp<long long>(timeout_ms, 0, INT_MAX));
}

}  // namespace

KeyReader::KeyReader(bool from_terminal, std::vector<TerminalKeyDecoder::Sequence> sequences,
                     bool utf8)
    : from_terminal_(from_terminal),
      terminal_decoder_(std::move(sequences), utf8),
      stream_decoder_(utf8),
      input_is_terminal_(isatty(STDIN_FILENO) == 1) {
    termios settings{};
    if (from_terminal && tcgetattr(STDIN_FILENO, &settings) == 0 &&
        settings.c_cc[VSUSP] != _POSIX_VDISABLE) {
        terminal_decoder_.SetSuspendByte(settings.c_cc[VSUSP]);
    }
}

bool KeyReader::MayRead() const {
    if (ended_) {
        return false;
    }
    if (!input_is_terminal_) {
        return true;
    }
    // A terminal is read only from its foreground: in the background (started with `&`, or sent
    // there after a stop) reading it would stop the program. One that has hung up (EIO) stops
    // nobody and is read, for the end of input it gives.
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground == getpgrp() || (foreground == -1 && errno == EIO);
}

std::vector<int> KeyReader::WatchedFds() const {
    std::vector<int> fds;
    if (MayRead()) {
        fds.push_back(STDIN_FILENO);
    }
    if (WakeFd() >= 0) {
        fds.push_back(WakeFd());
    }
    return fds;
}

const TerminalAnswers& KeyReader::WaitForAnswers(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!replies_.Answers().Complete && MayRead()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (left <= std::chrono::nanoseconds::zero() || poll(&input, 1, TimeoutMs(left)) <= 0) {
            break;
        }
        ReadAvailable();
    }
    return replies_.Answers();
}

KeysArrived KeyReader::WaitForKeys(std::chrono::nanoseconds timeout) {
    // Once input has ended only a signal or the timeout can end the wait.
    std::array<pollfd, 2> watched{pollfd{MayRead() ? STDIN_FILENO : -1, POLLIN, 0},
                                  pollfd{WakeFd(), POLLIN, 0}};
    KeysArrived arrived;
    // poll, not ppoll: after a stop and continue the kernel resumes poll towards its first
    // deadline, while ppoll would start the rest of its timeout afresh and end late.
    const int ready = poll(watched.data(), watched.size(), TimeoutMs(timeout));
    arrived.Woken = ready != 0;
    if (ready <= 0) {
        return arrived;
    }
    if (watched[1].revents != 0) {
        arrived.Causes = DrainWakeFd();
    }
    if (watched[0].revents != 0) {
        arrived.Refused = ReadAvailable();
    }
    return arrived;
}

int KeyReader::ReadAvailable() {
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
        terminal_decoder_.Feed(KeyBytes(arrived), keys);
        // The rest of an answer comes with a later wait, however long it takes.
        if (replies_.InsideAnswer() ||
            (!terminal_decoder_.Waiting() && !replies_.HoldsLoneEscape())) {
            break;
        }
        pollfd more{STDIN_FILENO, POLLIN, 0};
        if (poll(&more, 1, EscapeWaitMs()) <= 0) {
            std::string escape;
            replies_.GiveUpEscape(escape);
            terminal_decoder_.Feed(escape, keys);
            terminal_decoder_.Timeout(keys);
            break;
        }
    }
    int refused = 0;
    for (const DecodedKey& key : keys) {
        if (key.Kind == KeyKind::Refused) {
            ++refused;
        } else if (key.Kind == KeyKind::Suspend) {
            // SIGCONT takes the terminal over again and wakes the next wait.
            SuspendProgramGroup();
        } else {
            QueueDecodedKey(key);
        }
    }
    return refused;
}

std::string KeyReader::KeyBytes(std::string_view arrived) {
    if (!answers_expected_) {
        return std::string(arrived);
    }
    const auto now = std::chrono::steady_clock::now();
    if (replies_.InsideAnswer() && now - last_answer_byte_ > kAnswerStall) {
        replies_.GiveUpAnswer();
    }
    std::string keys;
    replies_.Feed(arrived, keys);
    if (replies_.InsideAnswer()) {
        last_answer_byte_ = now;
    }
    return keys;
}

int KeyReader::EscapeWaitMs() const {
    return answers_expected_ && !replies_.Answers().Complete && replies_.HoldsLoneEscape()
               ? kAnswerEscapeWait_ms
               : kEscapeSequenceWait_ms;
}

bool LocaleIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool InTerminalForeground(int fd) {
    // Only a terminal has a foreground group: for anything else the call fails (-1).
    return tcgetpgrp(fd) == getpgrp();
}

bool MakeInputRaw(termios& original) {
    if (!InTerminalForeground(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &original) != 0) {
        return false;
    }
    termios keys = original;
    // Ctrl-C, Ctrl-\, Ctrl-S and Ctrl-Q reach the program instead of raising signals or stopping
    // output; the suspend key is read as a key and acted on by the key reader.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    keys.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    SetSignalGiveBack(STDIN_FILENO, original, keys);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &keys);
    return true;
}

}  // namespace platform
