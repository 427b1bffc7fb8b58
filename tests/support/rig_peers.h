#pragma once

// The far side of a rig link, played by a test: file descriptors that close themselves, loopback
// listeners, a thread that serves until its owner ends, a real rigctld serving Hamlib's dummy rig,
// and a rigctld look-alike in front of one that answers what a test scripts.

#include <netinet/in.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"

namespace test_support {

// An open file descriptor, closed with its owner.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return fd_; }
    void Reset();

  private:
    int fd_;
};

// 127.0.0.1:port.
sockaddr_in LoopbackAddress(int port);
// A TCP listener on 127.0.0.1 on a port the kernel picks, so copies of a suite running at once
// never meet.
Fd ListenOnLoopback(int backlog);
int PortOf(const Fd& socket_fd);
// A loopback port nobody listens on now, for a server to take.
int FreeLoopbackPort();
// A TCP link to 127.0.0.1:port; an invalid Fd when none is made.
Fd ConnectToLoopback(int port);

// A thread of the test's own that plays the far side: `serve` runs until the file it is given
// becomes readable, which the owner's end makes it.
class PeerThread {
  public:
    explicit PeerThread(std::function<void(int stop_fd)> serve);
    ~PeerThread();
    PeerThread(const PeerThread&) = delete;
    PeerThread& operator=(const PeerThread&) = delete;

  private:
    Fd stop_read_;
    Fd stop_write_;
    std::thread thread_;
};

// Hamlib's dummy rig served by a real rigctld on the loopback, whose push-to-talk rigctl sets
// (-P RIG: without it the dummy has no push-to-talk to set or read).
class Rigctld {
  public:
    // Hamlib's dummy rig starts on 145 MHz FM.
    static constexpr long long kStartFrequencyHz = 145'000'000;

    explicit Rigctld(int port, std::string host = "127.0.0.1");

    int Port() const { return port_; }
    void Stop();
    void Continue();
    // Runs one rigctl command against it, as another program on the station would.
    void Command(const std::vector<std::string>& command) const;

  private:
    ProgramSetup Rigctl(const std::vector<std::string>& command) const;

    int port_;
    std::string host_;
    StartedProgram program_;
};

// A rigctld of the test's own in front of a real one: the opening questions of a client, and
// everything else the script leaves alone, go on to the real rigctld and its answers come back
// unchanged; once the client first asks for push-to-talk, each command letter the script names
// ('t' push-to-talk, 'f' frequency, 'm' mode) is answered with the script's lines instead.
class RigctldLookalike {
  public:
    explicit RigctldLookalike(int real_port);

    int Port() const { return PortOf(listener_); }
    // From now on `command` is answered with `reply` (its lines with their line ends).
    void Answer(char command, std::string reply);

  private:
    struct Client;
    void Serve(int stop_fd);
    void FromClient(Client& client);
    std::optional<std::string> Scripted(char command);

    int real_port_;
    Fd listener_;
    std::mutex mutex_;
    std::map<char, std::string> script_;
    PeerThread peer_;  // last, so it starts once the rest is there
};

}  // namespace test_support
