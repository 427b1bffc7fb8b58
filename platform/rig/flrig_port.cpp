// flrig's XML-RPC server, read with calls of our own over one kept HTTP link: a client library
// would load an HTTP stack with its TLS at the first need, for four calls with one scalar answer
// each; these are read in a few bounded steps (xmlrpc_answer.h).

#include "platform/rig/flrig_port.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rig/rig_answers.h"
#include "platform/rig/xmlrpc_answer.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// As long as Hamlib is given for an answer: a rig that has not answered by then is not answering.
constexpr auto kAnswerTimeout = 500ms;
constexpr auto kConnectTimeout = 500ms;

// "host:port" or "[v6]:port" in its parts.
std::pair<std::string, std::string> HostAndPort(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    std::string host = address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return {host, address.substr(colon + 1)};
}

// Milliseconds left until `deadline`, for poll; 0 once it has passed.
int MillisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd watched{fd, events, 0};
    for (;;) {
        const int ready = poll(&watched, 1, MillisecondsUntil(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// A connected, non-blocking socket; -1 when none could be made in time.
int Connect(const std::string& address) {
    const auto [host, port] = HostAndPort(address);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return -1;
    }
    int connected = -1;
    for (const addrinfo* candidate = found; candidate != nullptr && connected < 0;
         candidate = candidate->ai_next) {
        const int fd =
            socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        const bool now = connect(fd, candidate->ai_addr, candidate->ai_addrlen) == 0;
        int error = 0;
        socklen_t length = sizeof error;
        if (now || (errno == EINPROGRESS && WaitFor(fd, POLLOUT, Clock::now() + kConnectTimeout) &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)) {
            connected = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(found);
    return connected;
}

enum class Exchange { Answered, Silent, Failed };

class FlrigPort final : public RigPort {
  public:
    explicit FlrigPort(std::string address) : address_(std::move(address)) {}
    ~FlrigPort() override { Drop(); }
    FlrigPort(const FlrigPort&) = delete;
    FlrigPort& operator=(const FlrigPort&) = delete;

    RigAnswer Open(std::string& /*problem*/) override {
        fd_ = Connect(address_);
        return fd_ >= 0 ? RigAnswer::Answered : RigAnswer::Failed;
    }

    RigAnswer ReadTransmitting(RigLink& link) override {
        std::string text;
        const RigAnswer answer = Call("rig.get_ptt", text);
        if (answer == RigAnswer::Answered) {
            const std::optional<std::int64_t> value = Number(text);
            const std::optional<bool> transmitting = value ? TransmittingOf(*value) : std::nullopt;
            link = !transmitting   ? RigLink::Unknown
                   : *transmitting ? RigLink::Transmitting
                                   : RigLink::Receiving;
        }
        return answer;
    }

    RigAnswer ReadFrequency(std::int64_t& frequency_hz) override {
        std::string text;
        const RigAnswer answer = Call("rig.get_vfo", text);
        if (answer == RigAnswer::Answered) {
            double hertz = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), hertz);
            const bool whole = error == std::errc() && end == text.data() + text.size();
            frequency_hz = whole ? TunableFrequencyHz(hertz) : 0;
        }
        return answer;
    }

    RigAnswer ReadMode(std::string& mode) override {
        std::string text;
        const RigAnswer answer = Call("rig.get_mode", text);
        if (answer == RigAnswer::Answered) {
            mode = ModeName(text);
        }
        return answer;
    }

  private:
    static std::optional<std::int64_t> Number(const std::string& text) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) {
            return std::nullopt;
        }
        return value;
    }

    void Drop() {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
        owed_ = false;
        used_ = false;
        pending_.clear();
    }

    // One call, on the kept link or, when the server ended that, on a new one.
    RigAnswer Call(std::string_view method, std::string& text) {
        const Clock::time_point deadline = Clock::now() + kAnswerTimeout;
        // An answer still owed from a call that timed out comes first, in order.
        if (owed_) {
            std::string late;
            const Exchange owed = Receive(deadline, late);
            if (owed == Exchange::Silent) {
                return RigAnswer::Silent;
            }
            if (owed == Exchange::Failed) {
                Drop();
                return RigAnswer::Failed;
            }
        }
        const bool reused = fd_ >= 0 && used_;
        if (fd_ < 0 && (fd_ = Connect(address_)) < 0) {
            return RigAnswer::Failed;
        }
        Exchange exchange = Send(method, deadline) ? Receive(deadline, text) : Exchange::Failed;
        if (exchange == Exchange::Failed && reused && closed_by_server_) {
            // The server ended the kept link while it was idle: once more on a new one.
            Drop();
            fd_ = Connect(address_);
            exchange =
                fd_ >= 0 && Send(method, deadline) ? Receive(deadline, text) : Exchange::Failed;
        }
        switch (exchange) {
            case Exchange::Answered:
                used_ = fd_ >= 0;
                return fault_ ? RigAnswer::CannotTell : RigAnswer::Answered;
            case Exchange::Silent:
                owed_ = true;
                return RigAnswer::Silent;
            case Exchange::Failed:
                break;
        }
        Drop();
        return RigAnswer::Failed;
    }

    bool Send(std::string_view method, Clock::time_point deadline) {
        closed_by_server_ = false;
        const std::string request = MethodCall(address_, method);
        for (std::size_t sent = 0; sent < request.size();) {
            if (!WaitFor(fd_, POLLOUT, deadline)) {
                return false;
            }
            const ssize_t count =
                send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (count <= 0) {
                closed_by_server_ = true;
                return false;
            }
            sent += static_cast<std::size_t>(count);
        }
        return true;
    }

    // Reads until `pending_` holds `wanted` bytes; Silent when the deadline passes first.
    Exchange Fill(std::size_t wanted, Clock::time_point deadline) {
        while (pending_.size() < wanted) {
            if (!WaitFor(fd_, POLLIN, deadline)) {
                return Exchange::Silent;
            }
            char bytes[4096];
            const ssize_t count = recv(fd_, bytes, sizeof bytes, 0);
            if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (count <= 0) {
                closed_by_server_ = pending_.empty();
                return Exchange::Failed;
            }
            pending_.append(bytes, static_cast<std::size_t>(count));
        }
        return Exchange::Answered;
    }

    // One whole answer: its value's text, or a fault. Bytes past it stay for the next.
    Exchange Receive(Clock::time_point deadline, std::string& text) {
        std::size_t head_end = std::string::npos;
        while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (pending_.size() > kLongestHttpHead) {
                return Exchange::Failed;
            }
            const Exchange more = Fill(pending_.size() + 1, deadline);
            if (more != Exchange::Answered) {
                return more;
            }
        }
        const std::optional<HttpHead> head =
            ReadHttpHead(std::string_view(pending_).substr(0, head_end));
        if (!head || !head->Ok) {
            return Exchange::Failed;
        }
        const std::size_t whole = head_end + 4 + head->BodyLength;
        const Exchange body = Fill(whole, deadline);
        if (body != Exchange::Answered) {
            return body;
        }
        const std::optional<XmlRpcValue> value =
            ReadMethodResponse(std::string_view(pending_).substr(head_end + 4, head->BodyLength));
        pending_.erase(0, whole);
        owed_ = false;
        if (!value) {
            return Exchange::Failed;
        }
        fault_ = value->Fault;
        text = value->Text;
        if (head->Closes) {
            Drop();
        }
        return Exchange::Answered;
    }

    const std::string address_;
    int fd_ = -1;
    std::string pending_;            // bytes read past the answers taken
    bool owed_ = false;              // an answer of a call that timed out is still to come
    bool used_ = false;              // the link has answered before
    bool closed_by_server_ = false;  // the latest exchange found the link ended by the server
    bool fault_ = false;             // the latest answer was a fault
};

}  // namespace

RigSource FlrigSource(const std::string& address) {
    return {"flrig at " + address, [address] { return std::make_unique<FlrigPort>(address); }};
}

}  // namespace platform
