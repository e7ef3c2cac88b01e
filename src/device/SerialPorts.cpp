/*
 * Decides which device nodes may be opened as serial ports, and lists the USB serial ports to try.
 * checkSerialDevice filters by stat: only character devices pass, consoles are refused,
 * pseudo-terminal slaves pass, and the rest are judged by their sysfs subsystem. systemSerialPorts
 * collects the ttyACM and ttyUSB names, sorts them naturally and uses their /dev/serial/by-id link
 * where one exists. deviceIdentity gives a key for spotting two paths to one device.
 */
#include "device/SerialPorts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace rivo::device {
namespace fs = std::filesystem;

namespace {

// Pseudo-terminal slaves (/dev/pts/N) have no sysfs entry.
bool isPtySlaveMajor(unsigned maj) { return maj >= 136 && maj <= 143; }

// Virtual consoles (tty0..tty63) and /dev/tty, /dev/console, /dev/ptmx are
// terminals but never a device on a serial line.
bool isConsole(unsigned maj, unsigned min) { return (maj == 4 && min < 64) || maj == 5; }

// "tty", "mem", "misc", ... or empty when sysfs does not know the device.
std::string sysfsSubsystem(unsigned maj, unsigned min) {
    std::error_code ec;
    // For major 4 and minor 64 the link read is /sys/dev/char/4:64/subsystem, and its last path
    // part is the name. Any error gives an empty name, which then counts as not serial.
    fs::path link = fs::path("/sys/dev/char") / (std::to_string(maj) + ":" + std::to_string(min)) / "subsystem";
    auto target = fs::read_symlink(link, ec);
    if (ec) return {};
    return target.filename().string();
}

bool sysfsPresent() {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable /sys give false instead of throwing.
    return fs::is_directory("/sys/dev/char", ec);
}

// "ttyACM10" sorts after "ttyACM9".
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs compare as numbers: a shorter run is smaller, and runs of equal length
        // compare as text. For "ttyACM9" against "ttyACM10", the run "9" has length 1 and "10" has
        // length 2, so ttyACM9 sorts first.
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            auto na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // Once one string runs out, the one with fewer characters left sorts first. Equal remainders
    // give false, as a strict ordering for std::sort requires.
    return a.size() - i < b.size() - j;
}

}  // namespace

OpenError checkSerialDevice(const std::string& path) {
    struct stat st {};
    // A stat failing with EACCES, such as an unsearchable directory on the path, becomes
    // PermissionDenied. Every other errno is reported as NotFound.
    if (::stat(path.c_str(), &st) != 0) return errno == EACCES ? OpenError::PermissionDenied : OpenError::NotFound;
    if (!S_ISCHR(st.st_mode)) return OpenError::NotASerialPort;
    unsigned maj = major(st.st_rdev), min = minor(st.st_rdev);
    if (isConsole(maj, min)) return OpenError::NotASerialPort;
    if (isPtySlaveMajor(maj)) return OpenError::None;
    // Without sysfs the open itself checks that it is a terminal.
    if (!sysfsPresent()) return OpenError::None;
    // Only the sysfs subsystem "tty" passes. An empty name, meaning sysfs does not know the
    // device, is refused.
    return sysfsSubsystem(maj, min) == "tty" ? OpenError::None : OpenError::NotASerialPort;
}

std::string deviceIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // stat follows symbolic links, so a by-id link and its kernel node give the same "c" key.
    // Other files are keyed by filesystem and inode.
    if (S_ISCHR(st.st_mode)) return "c" + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    return "f" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::vector<PortCandidate> systemSerialPorts(const std::string& devDir) {
    std::error_code ec;
    std::vector<std::string> kernelNames;
    // An unreadable devDir leaves the loop empty rather than throwing.
    for (const auto& entry : fs::directory_iterator(devDir, ec)) {
        auto name = entry.path().filename().string();
        if (name.starts_with("ttyACM") || name.starts_with("ttyUSB")) kernelNames.push_back(name);
    }
    std::sort(kernelNames.begin(), kernelNames.end(), naturalLess);

    // Stable names: by-id link -> kernel name it points to.
    std::map<std::string, std::string> byId;
    // A missing by-id directory just leaves the map empty. canonical resolves each link to its
    // kernel node, and links that fail to resolve are skipped. When several links point to one
    // node, emplace keeps the first one seen.
    for (const auto& entry : fs::directory_iterator(fs::path(devDir) / "serial" / "by-id", ec)) {
        std::error_code ec2;
        auto target = fs::canonical(entry.path(), ec2);
        if (!ec2) byId.emplace(target.filename().string(), entry.path().string());
    }

    std::vector<PortCandidate> out;
    for (const auto& name : kernelNames) {
        auto kernelPath = (fs::path(devDir) / name).string();
        std::string kind = name.starts_with("ttyACM") ? "USB-Modem (CDC-ACM)" : "USB-Seriell-Adapter";
        // With a by-id link, the link becomes the path and the kernel path moves into the
        // description. Without one, the kernel path is the path.
        if (auto it = byId.find(name); it != byId.end())
            out.push_back({it->second, kind + ", " + kernelPath});
        else
            out.push_back({kernelPath, kind});
    }
    return out;
}

}  // namespace rivo::device
