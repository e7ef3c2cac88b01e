#pragma once
// Starts the stand-in receiver as a child process in a private temporary
// folder and ends it again; tests talk to it over its link and control socket.
#include <string>
#include <vector>

namespace rivo::test {

// How every test's stand-in runs unless the test says otherwise: at 9600 baud,
// with a processing time of 1 ms plus up to 10 ms before each reply, so that
// replies land at every phase of the program's 10 ms read calls. A test adds
// "--seed N" for other delays, or "--full-speed" (with a comment saying why)
// to switch all of it off.
extern const std::vector<std::string> kLineSpeedArgs;

class SimProcess {
public:
    // Extra command-line arguments go after --link/--state/--control and the
    // line-speed defaults, so they override them.
    explicit SimProcess(std::vector<std::string> extraArgs = {}, bool keepState = false);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& link() const { return link_; }
    const std::string& stateFile() const { return state_; }
    const std::string& controlSocket() const { return control_; }
    const std::string& dir() const { return dir_; }
    bool running() const { return pid_ > 0; }

    // Sends one control line and returns the reply line (without newline);
    // empty when the stand-in did not answer.
    std::string control(const std::string& line) const;

    // Ends the stand-in with SIGTERM and waits for it; returns its exit status.
    int stop();
    // Starts it again with the same folder, state file and arguments.
    void restart();

private:
    void start();
    std::vector<std::string> args_;
    std::string dir_, link_, state_, control_;
    int pid_ = -1;
};

// Starts a program whose first output line announces that it is ready;
// returns its process id and that line (without newline).
int spawnUntilReady(const std::vector<std::string>& argv, std::string& readyLine);
// Ends a child with SIGTERM (SIGKILL after 5 s) and reaps it; pid becomes -1.
int endChild(int& pid);

// A fresh temporary folder, removed with its content on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace rivo::test
