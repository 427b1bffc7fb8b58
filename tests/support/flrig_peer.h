#pragma once

// flrig as the tests play it: an XML-RPC server on the loopback that answers rig.get_ptt,
// rig.get_vfo and rig.get_mode as flrig does (HTTP/1.1, the link kept, the values in flrig's
// types), with a fault for any other method; and the ways a server can misbehave.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/rig_peers.h"

namespace test_support {

class FlrigLookalike {
  public:
    // On `port`, or on one the kernel picks for 0.
    explicit FlrigLookalike(int port = 0);

    int Port() const { return PortOf(listener_); }

    void SetTransmitting(bool on);
    void SetFrequencyHz(std::int64_t hertz);
    void SetMode(std::string mode);
    // Says "Connection: close" and ends the link after each answer.
    void SetClosesEachLink(bool closes);
    // While false, requests wait unanswered, as with flrig stopped; then they are answered in
    // turn.
    void SetAnswering(bool answering);
    // Each answer this much after its request.
    void SetDelay(std::chrono::milliseconds delay);
    // Every request answered with these bytes instead; nothing for flrig's own answers.
    void SetReply(std::optional<std::string> reply);
    // Links it has taken so far.
    int Links() const;

  private:
    struct Client;
    struct State {
        bool Transmitting = false;
        std::int64_t FrequencyHz = 14'074'000;
        std::string Mode = "USB";
        bool ClosesEachLink = false;
        bool Answering = true;
        std::chrono::milliseconds Delay{0};
        std::optional<std::string> Reply;
        int Links = 0;
    };

    void Serve(int stop_fd);
    // The answer to `method` as it stands, and whether the link ends after it.
    std::string AnswerTo(const std::string& method, bool& closes);

    Fd listener_;
    mutable std::mutex mutex_;
    State state_;
    PeerThread peer_;  // last, so it starts once the rest is there
};

}  // namespace test_support
