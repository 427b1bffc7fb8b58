#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/console/console_backend.h"
#include "platform/console/key_decoding.h"
#include "platform/console/program_exit.h"

namespace platform {
namespace {

constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kDelete = 127;
constexpr std::uint8_t kCtrlBackslash = 28;

timespec ToTimespec(std::chrono::nanoseconds timeout) {
    if (timeout < std::chrono::nanoseconds::zero()) {
        timeout = std::chrono::nanoseconds::zero();
    }
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    return timespec{static_cast<time_t>(whole.count()),
                    static_cast<long>((timeout - whole).count())};
}

// Text and line ends only, so that scripts read plain lines: screen control has no meaning here.
class StreamConsole final : public ConsoleBackend {
  public:
    void Written(std::string_view codes) override {
        std::string bytes;
        for (char code : codes) {
            switch (static_cast<std::uint8_t>(code)) {
                case kLineFeed:
                    bytes += '\n';
                    break;
                case kCarriageReturn:
                case kBackspace:
                case 7:
                    break;
                default:
                    bytes += code;
                    break;
            }
        }
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }

    void Bell() override {}

    void Show() override { std::fflush(stdout); }

    void WaitForKeys(std::chrono::nanoseconds timeout) override {
        PrepareInput();
        std::array<pollfd, 2> watched{pollfd{input_ended_ ? -1 : STDIN_FILENO, POLLIN, 0},
                                      pollfd{WakeFd(), POLLIN, 0}};
        const timespec wait = ToTimespec(timeout);
        if (ppoll(watched.data(), watched.size(), &wait, nullptr) <= 0) {
            return;
        }
        if (watched[1].revents != 0) {
            DrainWakeFd();
        }
        if (watched[0].revents != 0) {
            ReadKeys();
        }
    }

    void GiveBack() override {
        std::fflush(stdout);
        if (input_is_terminal_) {
            tcsetattr(STDIN_FILENO, TCSANOW, &original_input_);
        }
    }

    std::uint16_t StartupMode() const override { return 3; }

  private:
    // A terminal on standard input delivers single keys without echo, like the real console.
    void PrepareInput() {
        if (input_prepared_) {
            return;
        }
        input_prepared_ = true;
        if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &original_input_) != 0) {
            return;
        }
        input_is_terminal_ = true;
        SetSignalGiveBack(STDIN_FILENO, original_input_);
        termios keys = original_input_;
        keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        keys.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    }

    void ReadKeys() {
        std::array<std::uint8_t, 256> bytes{};
        const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
        if (count <= 0) {
            // End of input: no key will ever come from it again.
            input_ended_ = true;
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            QueueDecodedKey(decoder_.Decode(bytes[static_cast<std::size_t>(i)]));
        }
    }

    StreamKeyDecoder decoder_;
    bool input_prepared_ = false;
    bool input_is_terminal_ = false;
    bool input_ended_ = false;
    termios original_input_{};
};

}  // namespace

ConsoleBackend& StreamBackend() {
    // Never destroyed: the exit path still needs it after static objects are gone.
    static auto* stream = new StreamConsole;
    return *stream;
}

DecodedKey StreamKeyDecoder::Decode(std::uint8_t byte) {
    const bool after_carriage_return = after_carriage_return_;
    after_carriage_return_ = byte == kCarriageReturn;
    switch (byte) {
        case kLineFeed:
            return after_carriage_return ? DecodedKey{} : DecodedKey{KeyKind::Character, kEnter};
        case kDelete:
            return DecodedKey{KeyKind::Character, kBackspace};
        case kCtrlBackslash:
            return DecodedKey{KeyKind::Break, 3};
        default:
            return DecodedKey{KeyKind::Character, byte};
    }
}

}  // namespace platform
