// The only file that talks to Hamlib.

#include <hamlib/rig.h>

#include <cmath>
#include <mutex>
#include <string>

#include "platform/rig/rig_port.h"

namespace platform {
namespace {

// Half a second for each answer, and one more try on a serial line: a rig that has not answered
// by then is not answering, and the push-to-talk state is read ten times a second.
constexpr const char* kAnswerTimeoutMs = "500";
constexpr const char* kRetries = "1";

// Hamlib writes its traces to standard error unless told otherwise, and that once for the whole
// library.
void QuietHamlib() {
    static std::once_flag once;
    std::call_once(once, [] { rig_set_debug(RIG_DEBUG_NONE); });
}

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
    explicit HamlibPort(const RigConnection& connection) {
        QuietHamlib();
        rig_ = rig_init(static_cast<rig_model_t>(connection.Model));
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
        rig_set_cache_timeout_ms(rig_, HAMLIB_CACHE_ALL, 0);
    }

    ~HamlibPort() override {
        if (rig_ == nullptr) {
            return;
        }
        if (open_) {
            rig_close(rig_);
        }
        rig_cleanup(rig_);
    }

    HamlibPort(const HamlibPort&) = delete;
    HamlibPort& operator=(const HamlibPort&) = delete;

    RigAnswer Open() override {
        if (rig_ == nullptr) {
            return RigAnswer::Failed;
        }
        const RigAnswer answer = AnswerOf(rig_open(rig_));
        open_ = answer == RigAnswer::Answered;
        return answer;
    }

    RigAnswer ReadTransmitting(bool& transmitting) override {
        ptt_t ptt = RIG_PTT_OFF;
        const RigAnswer answer = AnswerOf(rig_get_ptt(rig_, RIG_VFO_CURR, &ptt));
        if (answer == RigAnswer::Answered) {
            transmitting = ptt != RIG_PTT_OFF;
        }
        return answer;
    }

    RigAnswer ReadFrequency(std::int64_t& frequency_hz) override {
        freq_t frequency = 0;
        const RigAnswer answer = AnswerOf(rig_get_freq(rig_, RIG_VFO_CURR, &frequency));
        if (answer != RigAnswer::Answered) {
            return answer;
        }
        if (!std::isfinite(frequency) || frequency < 0) {
            return RigAnswer::Failed;
        }
        frequency_hz = std::llround(frequency);
        return answer;
    }

    RigAnswer ReadMode(std::string& mode) override {
        rmode_t read_mode = RIG_MODE_NONE;
        pbwidth_t width = 0;
        const RigAnswer answer = AnswerOf(rig_get_mode(rig_, RIG_VFO_CURR, &read_mode, &width));
        if (answer == RigAnswer::Answered) {
            const char* name = rig_strrmode(read_mode);
            mode = name != nullptr ? name : "";
        }
        return answer;
    }

  private:
    void SetConf(const char* name, const std::string& value) {
        rig_set_conf(rig_, rig_token_lookup(rig_, name), value.c_str());
    }

    RIG* rig_ = nullptr;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<RigPort> MakeHamlibPort(const RigConnection& connection) {
    return std::make_unique<HamlibPort>(connection);
}

bool RigModelKnown(int model) {
    QuietHamlib();
    rig_load_all_backends();
    return rig_get_caps(static_cast<rig_model_t>(model)) != nullptr;
}

}  // namespace platform
