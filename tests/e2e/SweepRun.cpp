#include "SweepRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

#include "ProfileStore.h"
#include "util/AtomicFile.h"

namespace rivo::test::sweep {
namespace {

namespace fs = std::filesystem;

// Returns null when there is no server, and the error text as a JSON string when the store cannot
// be opened, so that case still compares as a value.
Json serverProfiles(const MakerServerProcess* server) {
    if (!server) return nullptr;
    maker::ProfileStore store;
    std::string error;
    if (!store.open(server->dataFolder() + "/profiles.sqlite", error)) return Json(error);
    Json rows = Json::array();
    // Each entry of an empty-text search becomes one array row of five fields.
    for (const auto& p : store.search(""))
        rows.push_back({p.rcName, p.rcDevice, p.rcCode, p.name, p.protocol});
    return rows;
}

}  // namespace

RunRecord runRow(const SweepRow& row, const MakerServerProcess* server, const RunHow& how) {
    RunRecord r;
    TempDir dir;
    SimProcess sim(row.simArgs);
    prepareSimState(sim, row.prepare);
    ScopedSettings settings({sim.link()});
    if (server)
        std::ofstream(settings.folder() + "/Brovi/Rivomatic_USB.ini", std::ios::app) << "Server=" << server->url() << "\n";
    for (const auto& [name, content] : row.files)
        if (util::writeFileAtomically(dir.file(name), content)) throw std::runtime_error("cannot write " + name);
    // Each run gets its own temporary folders; replacing their paths with fixed placeholders lets
    // outputs and file sets from two runs be compared.
    RunNames names{{{dir.path(), "<run>"}, {sim.dir(), "<sim>"}, {settings.folder(), "<settings>"}}};
    if (server) names.replacements.push_back({server->url(), "<server>"});

    std::vector<std::string> argv{"--port", sim.link()};
    if (!how.answer) argv.push_back("--yes");
    for (auto& a : row.args(dir.path())) argv.push_back(a);

    // The before snapshots are taken after the row's files are written and before the fault is
    // armed, so they hold exactly the starting state.
    addFolder(r.filesBefore, "run", dir.path(), names);
    addFolder(r.filesBefore, "settings", settings.folder(), names);
    r.before = simWholeState(sim);
    r.serverBefore = serverProfiles(server);
    // History entries before this index belong to the setup; only those from the command on are
    // kept, and min guards a history that came back shorter.
    const std::size_t historyStart = simHistoryNames(sim).size();
    if (!how.fault.empty()) EXPECT_EQ(sim.control(how.fault), "ok") << how.fault;

    r.times.start = std::time(nullptr);
    if (how.answer) {
        argv.insert(argv.begin(), RIVO_CLI_PATH);
        r.cli = runAnswering(argv, row.answers, how.answerDelaySeconds, r.questions);
    } else {
        r.cli = runCli(argv);
    }
    r.times.end = std::time(nullptr);
    r.cli.out = names.apply(r.cli.out);
    r.cli.err = names.apply(r.cli.err);

    r.after = simWholeState(sim);
    // The whole state recorded above has no runtime part, so it is read separately here to see
    // whether the armed fault struck.
    Json state = Json::parse(sim.control("state"));
    r.runtime = state["runtime"];
    auto history = simHistoryNames(sim);
    r.history.assign(history.begin() + static_cast<std::ptrdiff_t>(std::min(historyStart, history.size())),
                     history.end());
    addFolder(r.filesAfter, "run", dir.path(), names);
    addFolder(r.filesAfter, "settings", settings.folder(), names);
    r.serverAfter = serverProfiles(server);
    return r;
}

CliResult runAnswering(const std::vector<std::string>& argv, const std::vector<std::string>& answers,
                       double delaySeconds, int& questions) {
    // A pseudo-terminal on standard input makes the program see a terminal and ask its questions.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
    const std::string slaveName = ::ptsname(master);
    int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) throw std::runtime_error("pty slave");
    // What is typed is not echoed back: nobody reads the master.
    termios t{};
    ::tcgetattr(slave, &t);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(slave, TCSANOW, &t);
    // Output and error output go through pipes so both can be read, and prompts detected on error
    // output, while the program runs.
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    // The child process gets the terminal as input and the pipes as output; argv[0] must be the
    // program's path for execv.
    if (pid == 0) {
        ::dup2(slave, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        std::vector<char*> c;
        for (const auto& a : argv) c.push_back(const_cast<char*>(a.c_str()));
        c.push_back(nullptr);
        ::execv(c[0], c.data());
        ::_exit(127);
    }
    ::close(slave);
    ::close(out[1]);
    ::close(err[1]);

    using Clock = std::chrono::steady_clock;
    CliResult r;
    questions = 0;
    std::size_t answered = 0;
    std::optional<Clock::time_point> answerAt;
    std::size_t promptEnd = 0;  // where the last question's prompt ended
    const auto giveUp = Clock::now() + std::chrono::seconds(180);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && Clock::now() < giveUp) {
        // Polls at most every second, or until a pending answer is due (never negative).
        int wait = 1000;
        if (answerAt)
            wait = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(*answerAt - Clock::now()).count()));
        int n = ::poll(fds, 2, wait);
        for (int i = 0; n > 0 && i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            // End of file or a read error closes that stream; the loop ends when both are closed.
            if (got <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
            }
        }
        // A question waits for its answer when its prompt ends what the
        // program has written so far.
        const bool waiting = r.err.size() >= 2 && r.err.compare(r.err.size() - 2, 2, "> ") == 0 &&
                             (r.err.size() == 2 || r.err[r.err.size() - 3] == '\n');
        // promptEnd keeps one prompt from being counted again on later loops: if the error output
        // still ends at, say, 50 bytes, no new question is seen.
        if (waiting && r.err.size() != promptEnd) {
            promptEnd = r.err.size();
            ++questions;
            answerAt = Clock::now() + std::chrono::milliseconds(static_cast<long long>(delaySeconds * 1000));
        }
        if (answerAt && Clock::now() >= *answerAt) {
            // Once the answers run out, an empty line is typed.
            std::string line = (answered < answers.size() ? answers[answered] : std::string()) + "\n";
            if (::write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                throw std::runtime_error("answer not typed");
            ++answered;
            answerAt.reset();
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    // Only a run that hit the 180-second limit still has an open stream and is killed.
    if (open > 0) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // A run ended by a signal reports -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace rivo::test::sweep
