// The only file that talks to Hamlib.

#include "platform/rig/hamlib_port.h"

#include <hamlib/rig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/libraries/library_calls.h"
#include "platform/rig/rig_answers.h"
#include "platform/rig/rig_monitor.h"

namespace platform {
namespace {

// Hamlib's rig model that reaches a running rigctld over the network.
constexpr int kRigctldModel = 2;

// Where the rig is, in Hamlib's terms.
struct RigConnection {
    int Model = kRigctldModel;
    // rigctld's "host:port" ("[::1]:4532" for an IPv6 address), or the control port's device.
    std::string Address;
    int SerialSpeedBaud = 0;  // 0 keeps the model's own
};

// Hamlib and what it links (the shared C++ runtime, libusb, libindiclient, libudev, libnova) would
// be loaded at every start of the clock, which needs them only with a rig; so it is opened then.
constexpr const char* kHamlibLibrary = "libhamlib.so.4";

struct HamlibCalls {
    decltype(&rig_set_debug) SetDebug = nullptr;
    decltype(&rig_init) Init = nullptr;
    decltype(&rig_token_lookup) TokenLookup = nullptr;
    decltype(&rig_set_conf) SetConf = nullptr;
    decltype(&rig_set_cache_timeout_ms) SetCacheTimeoutMs = nullptr;
    decltype(&rig_open) Open = nullptr;
    decltype(&rig_close) Close = nullptr;
    decltype(&rig_cleanup) Cleanup = nullptr;
    decltype(&rig_get_ptt) GetPtt = nullptr;
    decltype(&rig_get_freq) GetFreq = nullptr;
    decltype(&rig_get_mode) GetMode = nullptr;
    decltype(&rig_strrmode) StrRmode = nullptr;
    decltype(&rig_load_all_backends) LoadAllBackends = nullptr;
    decltype(&rig_get_caps) GetCaps = nullptr;
};

bool FindCalls(void* library, HamlibCalls& calls) {
    return FindCall(library, "rig_set_debug", calls.SetDebug) &&
           FindCall(library, "rig_init", calls.Init) &&
           FindCall(library, "rig_token_lookup", calls.TokenLookup) &&
           FindCall(library, "rig_set_conf", calls.SetConf) &&
           FindCall(library, "rig_set_cache_timeout_ms", calls.SetCacheTimeoutMs) &&
           FindCall(library, "rig_open", calls.Open) &&
           FindCall(library, "rig_close", calls.Close) &&
           FindCall(library, "rig_cleanup", calls.Cleanup) &&
           FindCall(library, "rig_get_ptt", calls.GetPtt) &&
           FindCall(library, "rig_get_freq", calls.GetFreq) &&
           FindCall(library, "rig_get_mode", calls.GetMode) &&
           FindCall(library, "rig_strrmode", calls.StrRmode) &&
           FindCall(library, "rig_load_all_backends", calls.LoadAllBackends) &&
           FindCall(library, "rig_get_caps", calls.GetCaps);
}

// TransmittingOf reads these values.
static_assert(RIG_PTT_OFF == 0 && RIG_PTT_ON == 1 && RIG_PTT_ON_MIC == 2 && RIG_PTT_ON_DATA == 3);

// The program's own SIGPIPE disposition, as it was before the first open: Hamlib's network open
// sets SIGPIPE to ignored for the whole process, which would take its meaning from every other
// write of the program. The monitor's threads block every signal, so a write to a closed socket
// fails there without raising it.
struct sigaction ProgramSigpipe() {
    static const struct sigaction before = [] {
        struct sigaction disposition {};
        sigaction(SIGPIPE, nullptr, &disposition);
        return disposition;
    }();
    return before;
}

void RestoreSigpipe() {
    const struct sigaction before = ProgramSigpipe();
    sigaction(SIGPIPE, &before, nullptr);
}

// Opened once, by whichever thread asks first, and quietened then: Hamlib writes its traces to
// standard error unless told otherwise, and that once for the whole library. Null when Hamlib is
// not there; the rig then never answers.
const HamlibCalls* Hamlib() {
    static const std::optional<HamlibCalls> calls = [] {
        ProgramSigpipe();
        std::optional<HamlibCalls> found = OpenLibrary(kHamlibLibrary, FindCalls);
        if (found) {
            found->SetDebug(RIG_DEBUG_NONE);
        }
        return found;
    }();
    return calls ? &*calls : nullptr;
}

// Why a control port cannot be opened, as the system tells it; empty when it looks fine, and the
// rig on it then does not answer. Looked at only after Hamlib's open failed: opening the line
// here would raise its control lines, which may key a transmitter.
std::string DeviceProblem(const std::string& path) {
    struct stat status {};
    int error = 0;
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (access(path.c_str(), R_OK | W_OK) != 0) {
        error = errno;  // also when it is not there
    }
    if (error == 0) {
        return {};
    }
    return "cannot open " + path + ": " + std::generic_category().message(error);
}

// Half a second for each answer, and one more try on a serial line: a rig that has not answered
// by then is not answering, and the push-to-talk state is read ten times a second.
constexpr const char* kAnswerTimeoutMs = "500";
constexpr const char* kRetries = "1";

RigAnswer AnswerOf(int status) {
    switch (status) {
        case RIG_OK:
            return RigAnswer::Answered;
        case -RIG_ENAVAIL:
        case -RIG_ENIMPL:
            return RigAnswer::CannotTell;
        case -RIG_ETIMEOUT:
            return RigAnswer::Silent;
        default:
            return RigAnswer::Failed;
    }
}

class HamlibPort final : public RigPort {
  public:
    explicit HamlibPort(const RigConnection& connection)
        : hamlib_(Hamlib()), address_(connection.Address) {
        if (hamlib_ == nullptr) {
            return;
        }
        rig_ = hamlib_->Init(static_cast<rig_model_t>(connection.Model));
        if (rig_ == nullptr) {
            return;
        }
        SetConf("rig_pathname", connection.Address);
        if (connection.SerialSpeedBaud > 0) {
            SetConf("serial_speed", std::to_string(connection.SerialSpeedBaud));
        }
        SetConf("timeout", kAnswerTimeoutMs);
        SetConf("retry", kRetries);
        // Hamlib answers from its cache for half a second by default, which would hold back a
        // change of push-to-talk.
        hamlib_->SetCacheTimeoutMs(rig_, HAMLIB_CACHE_ALL, 0);
    }

    ~HamlibPort() override {
        if (rig_ == nullptr) {
            return;
        }
        if (open_) {
            hamlib_->Close(rig_);
        }
        hamlib_->Cleanup(rig_);
        RestoreSigpipe();
    }

    HamlibPort(const HamlibPort&) = delete;
    HamlibPort& operator=(const HamlibPort&) = delete;

    RigAnswer Open(std::string& problem) override {
        if (rig_ == nullptr) {
            return RigAnswer::Failed;
        }
        const RigAnswer answer = AnswerOf(hamlib_->Open(rig_));
        RestoreSigpipe();
        open_ = answer == RigAnswer::Answered;
        if (answer == RigAnswer::Failed && OnControlPort()) {
            problem = DeviceProblem(address_);
        }
        return answer;
    }

    RigAnswer ReadTransmitting(RigLink& link) override {
        ptt_t ptt = RIG_PTT_OFF;
        const RigAnswer answer = AnswerOf(hamlib_->GetPtt(rig_, RIG_VFO_CURR, &ptt));
        if (answer == RigAnswer::Answered) {
            // Hamlib stores what the rig sent, which may be no value of its type: the bytes are
            // read as a number, never as the type.
            std::underlying_type_t<ptt_t> value = 0;
            static_assert(sizeof value == sizeof ptt);
            std::memcpy(&value, &ptt, sizeof value);
            const std::optional<bool> transmitting =
                TransmittingOf(static_cast<std::int64_t>(value));
            link = !transmitting   ? RigLink::Unknown
                   : *transmitting ? RigLink::Transmitting
                                   : RigLink::Receiving;
        }
        return answer;
    }

    RigAnswer ReadFrequency(std::int64_t& frequency_hz) override {
        freq_t frequency = 0;
        const RigAnswer answer = AnswerOf(hamlib_->GetFreq(rig_, RIG_VFO_CURR, &frequency));
        if (answer == RigAnswer::Answered) {
            frequency_hz = TunableFrequencyHz(frequency);
        }
        return answer;
    }

    RigAnswer ReadMode(std::string& mode) override {
        rmode_t read_mode = RIG_MODE_NONE;
        pbwidth_t width = 0;
        const RigAnswer answer = AnswerOf(hamlib_->GetMode(rig_, RIG_VFO_CURR, &read_mode, &width));
        if (answer == RigAnswer::Answered) {
            const char* name = hamlib_->StrRmode(read_mode);
            mode = ModeName(name != nullptr ? name : "");
        }
        return answer;
    }

  private:
    // A rig on a serial or parallel line, whose address is the line's device.
    bool OnControlPort() const {
        return rig_->caps->port_type == RIG_PORT_SERIAL ||
               rig_->caps->port_type == RIG_PORT_PARALLEL;
    }

    void SetConf(const char* name, const std::string& value) {
        hamlib_->SetConf(rig_, hamlib_->TokenLookup(rig_, name), value.c_str());
    }

    const HamlibCalls* hamlib_ = nullptr;
    std::string address_;
    RIG* rig_ = nullptr;
    bool open_ = false;
};

RigSource SourceOf(std::string name, const RigConnection& connection) {
    return {std::move(name), [connection] { return std::make_unique<HamlibPort>(connection); }};
}

}  // namespace

RigSource RigctldSource(const std::string& address) {
    return SourceOf(address, {kRigctldModel, address, 0});
}

RigSource HamlibRigSource(int model, const std::string& device, int speed_baud) {
    return SourceOf("model " + std::to_string(model) + " on " + device,
                    {model, device, speed_baud});
}

bool RigModelKnown(int model) {
    const HamlibCalls* hamlib = Hamlib();
    if (hamlib == nullptr) {
        return false;
    }
    hamlib->LoadAllBackends();
    return hamlib->GetCaps(static_cast<rig_model_t>(model)) != nullptr;
}

}  // namespace platform
