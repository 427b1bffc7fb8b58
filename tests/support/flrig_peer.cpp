/*
 * Plays an XML-RPC server over HTTP from one thread. Serve polls the listener and the links, cuts
 * whole requests out of the bytes with TakeRequest, queues each method with its arrival time, and
 * sends what AnswerTo makes of it once it is due. The setters change state_ under mutex_ from the
 * test's side, and Serve looks at it afresh for each client in each pass, so a change also reaches
 * requests already waiting.
 */
#include "tests/support/flrig_peer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <deque>
#include <list>
#include <vector>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

Fd ListenOnLoopbackPort(int port) {
    Fd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    // Lets a test listen again on a port whose earlier connections are still in TIME_WAIT.
    setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = LoopbackAddress(port);
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Get(), 8) != 0) {
        ADD_FAILURE() << "cannot listen on the loopback port " << port;
    }
    return listener;
}

std::string Lower(std::string text) {
    for (char& character : text) {
        // tolower is undefined for negative values, which a plain char above 127 may be, hence the
        // cast through unsigned char.
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    return text;
}

// The method of the first whole request in `pending`, taken from it; nothing while it is not
// whole yet.
std::optional<std::string> TakeRequest(std::string& pending) {
    const std::size_t head_end = pending.find("\r\n\r\n");
    if (head_end == std::string::npos) {
        return std::nullopt;
    }
    // HTTP header names may come in any case. Only this copy is lowered; the body keeps its case,
    // since AnswerTo compares method names exactly.
    const std::string head = Lower(pending.substr(0, head_end));
    const std::size_t length_at = head.find("content-length:");
    const std::size_t length =
        length_at == std::string::npos ? 0 : std::stoul(head.substr(length_at + 15));
    // The 4 is the blank line's "\r\n\r\n": with head_end at 100 and a length of 50, the request
    // is whole at 154 bytes. Until then `pending` is left untouched.
    if (pending.size() < head_end + 4 + length) {
        return std::nullopt;
    }
    const std::string body = pending.substr(head_end + 4, length);
    pending.erase(0, head_end + 4 + length);
    const std::size_t start = body.find("<methodName>");
    const std::size_t end = body.find("</methodName>");
    if (start == std::string::npos || end == std::string::npos || end < start) {
        // An empty name rather than nothing, because the request was whole and has been taken: it
        // is still queued, and AnswerTo gives it a fault.
        return std::string();
    }
    // 12 is the length of "<methodName>". With the tags at 30 and 53, the name is the 53 - 30 - 12
    // = 11 characters from 42, as in rig.get_vfo.
    return body.substr(start + 12, end - start - 12);
}

// The length is what tells the client where the answer ends when the link stays open.
std::string HttpAnswer(const std::string& body, bool closes) {
    return "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\n" +
           std::string(closes ? "Connection: close\r\n" : "") +
           "Content-length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Response(const std::string& value) {
    return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>" + value +
           "</value>\r\n</param></params></methodResponse>\r\n";
}

std::string Fault(const std::string& method) {
    return "<?xml version=\"1.0\"?>\r\n<methodResponse><fault>\r\n\t<value><struct><member><name>"
           "faultCode</name><value><i4>-1</i4></value></member><member><name>faultString</name>"
           "<value>" +
           method +
           ": unknown method name</value></member></struct></value>\r\n</fault>"
           "</methodResponse>\r\n";
}

}  // namespace

// Pending holds the bytes of a request not yet whole between reads. Asked is answered from the
// front, so answers leave in the order of the requests, as HTTP/1.1 demands on one link.
struct FlrigLookalike::Client {
    Fd Link;
    std::string Pending;
    std::deque<std::pair<std::string, Clock::time_point>> Asked;  // method, when
};

FlrigLookalike::FlrigLookalike(int port)
    : listener_(ListenOnLoopbackPort(port)), peer_([this](int stop_fd) { Serve(stop_fd); }) {}

void FlrigLookalike::SetTransmitting(bool on) {
    const std::lock_guard lock(mutex_);
    state_.Transmitting = on;
}

void FlrigLookalike::SetFrequencyHz(std::int64_t hertz) {
    const std::lock_guard lock(mutex_);
    state_.FrequencyHz = hertz;
}

void FlrigLookalike::SetMode(std::string mode) {
    const std::lock_guard lock(mutex_);
    state_.Mode = std::move(mode);
}

void FlrigLookalike::SetClosesEachLink(bool closes) {
    const std::lock_guard lock(mutex_);
    state_.ClosesEachLink = closes;
}

void FlrigLookalike::SetAnswering(bool answering) {
    const std::lock_guard lock(mutex_);
    state_.Answering = answering;
}

void FlrigLookalike::SetDelay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    state_.Delay = delay;
}

void FlrigLookalike::SetReply(std::optional<std::string> reply) {
    const std::lock_guard lock(mutex_);
    state_.Reply = std::move(reply);
}

int FlrigLookalike::Links() const {
    const std::lock_guard lock(mutex_);
    return state_.Links;
}

std::string FlrigLookalike::AnswerTo(const std::string& method, bool& closes) {
    const std::lock_guard lock(mutex_);
    closes = state_.ClosesEachLink;
    // A set reply goes out as raw bytes, without HttpAnswer's headers; `closes` is already set, so
    // the link still ends after it if the test wants that.
    if (state_.Reply) {
        return *state_.Reply;
    }
    if (method == "rig.get_ptt") {
        return HttpAnswer(Response("<i4>" + std::to_string(state_.Transmitting ? 1 : 0) + "</i4>"),
                          closes);
    }
    if (method == "rig.get_vfo") {
        // Sent without a type tag, which XML-RPC reads as a string, unlike the i4 of rig.get_ptt.
        return HttpAnswer(Response(std::to_string(state_.FrequencyHz)), closes);
    }
    if (method == "rig.get_mode") {
        return HttpAnswer(Response(state_.Mode), closes);
    }
    return HttpAnswer(Fault(method), closes);
}

void FlrigLookalike::Serve(int stop_fd) {
    std::list<Client> clients;
    for (;;) {
        // The stop descriptor, the listener, then the clients in list order; the loop below relies
        // on that order to match clients with their entries.
        std::vector<pollfd> watched{{stop_fd, POLLIN, 0}, {listener_.Get(), POLLIN, 0}};
        for (const Client& client : clients) {
            watched.push_back({client.Link.Get(), POLLIN, 0});
        }
        // A short tick while answers wait for their time or for the server to go on.
        poll(watched.data(), watched.size(), 10);
        if (watched[0].revents != 0) {
            return;
        }
        if (watched[1].revents != 0) {
            clients.push_back(
                Client{Fd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC)), {}, {}});
            const std::lock_guard lock(mutex_);
            ++state_.Links;
        }
        // A client accepted in this pass has no entry in `watched` yet, so the size check below
        // passes it over and its first read comes in the next pass.
        std::size_t index = 2;
        for (auto client = clients.begin(); client != clients.end(); ++index) {
            bool open = true;
            if (index < watched.size() && watched[index].revents != 0) {
                std::array<char, 4096> bytes{};
                const ssize_t count = read(client->Link.Get(), bytes.data(), bytes.size());
                // Zero is the peer's end and a negative count an error; either way the link is
                // dropped, along with any requests still unanswered.
                open = count > 0;
                client->Pending.append(bytes.data(),
                                       count > 0 ? static_cast<std::size_t>(count) : 0);
                // One read may bring several requests, or the end of one and the start of the
                // next.
                while (const std::optional<std::string> method = TakeRequest(client->Pending)) {
                    client->Asked.emplace_back(*method, Clock::now());
                }
            }
            State now;
            {
                // Copied in a scope of its own, so that the lock is free again before AnswerTo
                // takes the same mutex, which is not recursive.
                const std::lock_guard lock(mutex_);
                now = state_;
            }
            // With a delay of 200 ms, a request is answered in the first pass at least 200 ms
            // after it was read. While answering is off the queue only grows, and is then worked
            // off in one go.
            while (open && now.Answering && !client->Asked.empty() &&
                   Clock::now() >= client->Asked.front().second + now.Delay) {
                bool closes = false;
                const std::string answer = AnswerTo(client->Asked.front().first, closes);
                client->Asked.pop_front();
                // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would
                // end the test, and MSG_DONTWAIT keeps a client that does not read from holding up
                // the others.
                open = send(client->Link.Get(), answer.data(), answer.size(),
                            MSG_NOSIGNAL | MSG_DONTWAIT) >= 0 &&
                       !closes;
            }
            // erase returns the next client, and `index` advances either way, so clients and
            // entries stay in step after a removal.
            client = open ? std::next(client) : clients.erase(client);
        }
    }
}

}  // namespace test_support
