/*
 * Plays the far side of a rig link over loopback TCP, with a real rigctld run as a child program
 * and a relay in front of one that puts in scripted replies. The relay is a single poll loop on a
 * PeerThread, which pairs each accepted client with its own connection to the real server.
 * Commands are cut into lines and either answered from the script or passed on, while the server's
 * bytes go back as they come. The script is shared between the test's thread and the loop, under a
 * mutex. Destroying the PeerThread wakes the loop and waits for it to return.
 */
#include "tests/support/rig_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <list>

#include "tests/support/wait_until.h"

namespace test_support {
namespace {

ProgramSetup Setup(std::vector<std::string> arguments) {
    ProgramSetup setup;
    setup.Arguments = std::move(arguments);
    return setup;
}

// Writes all of `bytes`, never raising SIGPIPE; false when the far end has gone.
bool SendAll(int fd, const std::string& bytes) {
    // send may take only part of the bytes: if it takes 4 of 10, the next call starts at offset 4
    // with 6 left. An empty string sends nothing and counts as success.
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

Fd& Fd::operator=(Fd&& other) noexcept {
    Reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
}

void Fd::Reset() {
    if (fd_ >= 0) {
        close(fd_);
    }
    // -1 marks the Fd as empty, so a later Reset or the destructor cannot close a number that the
    // kernel has since given to another file.
    fd_ = -1;
}

Fd ListenOnLoopback(int backlog) {
    Fd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Port 0 leaves the choice to bind; PortOf reads the chosen number back.
    const sockaddr_in address = LoopbackAddress(0);
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Get(), backlog) != 0) {
        ADD_FAILURE() << "cannot listen on the loopback";
    }
    return listener;
}

int PortOf(const Fd& socket_fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socket_fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

int FreeLoopbackPort() {
    // The temporary listener closes as this returns, so nothing holds the port until the caller's
    // server binds it.
    return PortOf(ListenOnLoopback(1));
}

Fd ConnectToLoopback(int port) {
    Fd link(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = LoopbackAddress(port);
    if (connect(link.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // An empty Fd is how a failed connect is told; Serve tests for it before it keeps a
        // client.
        link.Reset();
    }
    return link;
}

PeerThread::PeerThread(std::function<void(int stop_fd)> serve) {
    std::array<int, 2> stop{};
    EXPECT_EQ(pipe2(stop.data(), O_CLOEXEC), 0);
    stop_read_ = Fd(stop[0]);
    stop_write_ = Fd(stop[1]);
    // Started last, because the thread uses stop_read_ at once and both pipe ends must be in place
    // by then.
    thread_ = std::thread([this, serve = std::move(serve)] { serve(stop_read_.Get()); });
}

PeerThread::~PeerThread() {
    // One byte makes the read end readable, and it stays so until somebody reads it. The join
    // lasts until serve returns, so serve has to watch stop_fd wherever it may wait long. The pipe
    // ends close only after the join.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(stop_write_.Get(), &byte, 1);
    thread_.join();
}

Rigctld::Rigctld(int port, std::string host)
    : port_(port),
      host_(std::move(host)),
      program_(
          Setup({"rigctld", "-m", "1", "-P", "RIG", "-T", host_, "-t", std::to_string(port)})) {
    // It takes connections a little before it answers on them.
    EXPECT_TRUE(WaitUntil([&] {
        // Each try is a whole rigctl run that asks for push-to-talk; only a plain 0 with nothing
        // on standard error ends the wait.
        const ProgramRun run = RunProgram(Rigctl({"t"}));
        return run.Output == "0\n" && run.Errors.empty();
    })) << "rigctld did not answer on port "
        << port_ << ": " << program_.OutputSoFar();
}

void Rigctld::Stop() {
    // A stopped process keeps its sockets open, so its clients see a link that stays up but falls
    // silent, not one that closes.
    kill(program_.Process(), SIGSTOP);
}

void Rigctld::Continue() {
    kill(program_.Process(), SIGCONT);
}

void Rigctld::Command(const std::vector<std::string>& command) const {
    const ProgramRun run = RunProgram(Rigctl(command));
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "") << command.front();
}

ProgramSetup Rigctld::Rigctl(const std::vector<std::string>& command) const {
    const std::string address = (host_.find(':') == std::string::npos ? host_ : "[" + host_ + "]") +
                                ":" + std::to_string(port_);
    std::vector<std::string> arguments{"rigctl", "-m", "2", "-r", address};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return Setup(arguments);
}

// One client and its own link to the real rigctld.
struct RigctldLookalike::Client {
    Fd Link;
    Fd Real;
    std::string Pending;  // the start of a command line not yet ended
    bool Scripting = false;
};

RigctldLookalike::RigctldLookalike(int real_port)
    : real_port_(real_port),
      listener_(ListenOnLoopback(8)),
      peer_([this](int stop_fd) { Serve(stop_fd); }) {}

void RigctldLookalike::Answer(char command, std::string reply) {
    const std::lock_guard lock(mutex_);
    script_[command] = std::move(reply);
}

std::optional<std::string> RigctldLookalike::Scripted(char command) {
    const std::lock_guard lock(mutex_);
    const auto found = script_.find(command);
    if (found == script_.end()) {
        return std::nullopt;
    }
    // A copy made under the lock, so the reply can be sent without holding it while Answer
    // replaces the entry.
    return found->second;
}

void RigctldLookalike::Serve(int stop_fd) {
    std::list<Client> clients;
    for (;;) {
        // Rebuilt each round: slots 0 and 1 are the stop pipe and the listener, then client n,
        // counted from 0 in list order, has its link at 2 + 2n and its real server at 3 + 2n.
        std::vector<pollfd> watched{{stop_fd, POLLIN, 0}, {listener_.Get(), POLLIN, 0}};
        for (const Client& client : clients) {
            watched.push_back({client.Link.Get(), POLLIN, 0});
            watched.push_back({client.Real.Get(), POLLIN, 0});
        }
        poll(watched.data(), watched.size(), -1);
        if (watched[0].revents != 0) {
            return;
        }
        if (watched[1].revents != 0) {
            Client client{Fd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC)),
                          ConnectToLoopback(real_port_),
                          {},
                          false};
            // Without a real server behind it the client is not kept, and its link closes at the
            // end of this block.
            if (client.Real.Get() >= 0) {
                clients.push_back(std::move(client));
            }
        }
        std::size_t index = 2;
        for (auto client = clients.begin(); client != clients.end(); index += 2) {
            bool open = true;
            // A client accepted in this round has no slots yet, and the bounds check passes over
            // it: with one older client there are 4 slots and the newcomer's index is 4. The index
            // moves on by 2 even when a client is erased, since the slots still follow the list as
            // it was before poll.
            if (index + 1 < watched.size() && watched[index + 1].revents != 0) {
                std::array<char, 4096> bytes{};
                const ssize_t count = read(client->Real.Get(), bytes.data(), bytes.size());
                open = count > 0 &&
                       SendAll(client->Link.Get(),
                               std::string(bytes.data(), static_cast<std::size_t>(count)));
            }
            if (open && index < watched.size() && watched[index].revents != 0) {
                std::array<char, 4096> bytes{};
                const ssize_t count = read(client->Link.Get(), bytes.data(), bytes.size());
                if (count <= 0) {
                    open = false;
                } else {
                    client->Pending.append(bytes.data(), static_cast<std::size_t>(count));
                    FromClient(*client);
                }
            }
            client = open ? std::next(client) : clients.erase(client);
        }
    }
}

// Each whole command line: answered from the script, or passed on.
void RigctldLookalike::FromClient(Client& client) {
    // A read may end inside a line or bring several: "f\nm" handles f and leaves m in Pending for
    // the next read.
    for (std::size_t end = client.Pending.find('\n'); end != std::string::npos;
         end = client.Pending.find('\n')) {
        const std::string line = client.Pending.substr(0, end + 1);
        client.Pending.erase(0, end + 1);
        const char command = line.front();
        // Set before the script is looked up, so the first 't' can already get a scripted reply;
        // it is not cleared again for this client.
        client.Scripting = client.Scripting || command == 't';
        const std::optional<std::string> reply =
            client.Scripting ? Scripted(command) : std::nullopt;
        if (reply) {
            SendAll(client.Link.Get(), *reply);
        } else {
            SendAll(client.Real.Get(), line);
        }
    }
}

}  // namespace test_support
