#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/control_codes.h"
#include "platform/console/console_backend.h"
#include "platform/console/key_reader.h"
#include "platform/console/program_exit.h"
#include "platform/input/key_decoding.h"

namespace platform {

using namespace control_code;

namespace {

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
                case kBell:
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
        keys_->WaitForKeys(timeout);
        RetakeTerminal();
    }

    void GiveBack() override {
        std::fflush(stdout);
        if (input_is_raw_ && TerminalHeld()) {
            tcsetattr(STDIN_FILENO, TCSANOW, &original_input_);
            ReleaseTerminal();
        }
    }

    std::uint16_t StartupMode() const override { return 3; }

    bool InputEnded() const override { return keys_.has_value() && keys_->Ended(); }

    std::vector<int> WatchedFds() override {
        PrepareInput();
        return keys_->WatchedFds();
    }

  private:
    // A terminal on standard input is taken over at the first wait in its foreground; until then
    // (a program started with `&`) it is not read at all.
    void PrepareInput() {
        if (keys_.has_value() && (input_is_raw_ || !keys_->InputIsTerminal())) {
            return;
        }
        input_is_raw_ = MakeInputRaw(original_input_);
        if (input_is_raw_) {
            keys_.emplace(true, CommonKeySequences(), LocaleIsUtf8());
        } else if (!keys_.has_value()) {
            keys_.emplace(false, std::vector<TerminalKeyDecoder::Sequence>{}, LocaleIsUtf8());
        }
    }

    std::optional<KeyReader> keys_;
    bool input_is_raw_ = false;
    termios original_input_{};
};
}  // namespace

ConsoleBackend& StreamBackend() {
    // Never destroyed: the exit path still needs it after static objects are gone.
    static auto* stream = new StreamConsole;
    return *stream;
}

}  // namespace platform
