#pragma once
// The stand-in's end of the serial line: a pseudo-terminal pair whose slave
// is reachable under a fixed path (a symbolic link), as a USB serial port
// would be. The stand-in keeps a handle on the slave itself, so that the
// program closing the port is not a hang-up; closing the master is.
#include "Expected.h"
#include <memory>
#include <string>

namespace rivo::sim {

class PtyLink {
public:
    static Expected<std::unique_ptr<PtyLink>> open(const std::string& linkPath);
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    int masterFd() const { return master_; }
    // Readable when some program closed the slave; see onSlaveClosed().
    int watchFd() const { return watch_; }
    const std::string& slaveName() const { return slaveName_; }

    // A program that opened the port exclusively leaves the flag on the
    // terminal, and because the stand-in holds the slave open the flag would
    // outlive the program and lock it out of its own port on the next open.
    // Drain the close events and clear the flag.
    void onSlaveClosed();

private:
    PtyLink() = default;
    int master_ = -1;
    int slave_ = -1;
    int watch_ = -1;
    std::string slaveName_;
    std::string linkPath_;
};

}  // namespace rivo::sim
