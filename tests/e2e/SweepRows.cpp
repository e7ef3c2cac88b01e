// The sweep's rows: every command of rivomatic-cli that talks to the
// receiver, each starting from one well-filled device (a profile, an action
// table, a clock three days off, a wake-up time, other settings), so that
// whatever a faulted run garbles or loses shows in the whole state.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>

#include "CliRunner.h"
#include "ExchangeFixtures.h"
#include "HexImages.h"
#include "SweepDevice.h"
#include "SweepRow.h"
#include "TeachE2E.h"
#include "actions/ActionDocument.h"
#include "actions/ActionTable.h"
#include "device/WriteCheck.h"
#include "lirc/LircDocument.h"
#include "lirc/LircFile.h"
#include "maintenance/ConfigImage.h"
#include "maintenance/FirmwareTexts.h"
#include "maintenance/OtherSettings.h"
#include "remote/ProfileFile.h"
#include "remote/ProfileStorage.h"
#include "util/AtomicFile.h"

namespace rivo::test::sweep {
namespace {

// A press whose lengths a fault cut off is said to be lost and the next one
// is armed; the run it is judged against was fed the press as it came
// (none), which says nothing of it.
std::string withoutLostCaptures(const std::string& out, const RunTimes&, const Json&) {
    static const std::regex lost(R"(  Unvollständiges Signal verworfen \(\d+ von \d+ Längen empfangen\)\. .*\n)");
    return std::regex_replace(out, lost, "");
}

// Files the stand-in replays from; made once per test program.
struct ReplayFiles {
    TempDir dir;
    std::string captures = dir.file("captures.txt");
    std::string codes = dir.file("codes.txt");
    ReplayFiles() {
        std::string c;
        addScript(c, "NEC", 0x04, "30d");
        util::writeFileAtomically(captures, c);
        util::writeFileAtomically(codes, "0A1B2C3D4E5F\n0A1B2C3D4E60\n0A1B2C3D4E5F\n0A1B2C3D4E60\n");
    }
};
const ReplayFiles& replay() {
    static const ReplayFiles files;
    return files;
}

std::string lircFile() {
    static const std::string text = [] {
        TempDir dir;
        lirc::LircDocument doc;
        doc.LircEntries = {{"KEY_POWER", "", {lirc::StringToT6ByteArray("112233445566")}, {}}, {"KEY_OK", "", {}, {}}};
        doc.LinuxLineEnds = true;
        lirc::saveFileTo(doc, dir.file("lircd.conf"), {});
        return *util::readWholeFile(dir.file("lircd.conf"));
    }();
    return text;
}

const Memory& firmwareImage() {
    static const Memory m = imageFor(33, 17);
    return m;
}

std::string oldProfileFile() { return remote::profileFileBytes("Alt", necLikeProtocol(40), kSweepFirmware); }

// The server holds one profile to download ("Küche", with another zero
// space than the device's), put there by an upload from a stand-in of its own.
void seedOneProfile(const MakerServerProcess& server);

// The clock `info` shows once the connection went through.
const std::string kClockShown = R"(Uhrzeit: +\d)";

std::vector<std::string> argsOf(std::vector<std::string> a) { return a; }

}  // namespace

const std::vector<std::string>& commandsWithoutDevice() {
    static const std::vector<std::string> list = {
        "ports",     "analyze",  "update-check", "exchange search", "lirc new",
        "lirc show", "lirc keys", "accuracy",    "firmware changelog",
    };
    return list;
}

const std::vector<SweepRow>& sweepRows() {
    using Dir = const std::string&;
    static const std::vector<SweepRow> rows = {
        // ---- reading only ----
        // `info` shows the fields it read also when the connection fails;
        // only a connection that went through shows the device's clock.
        {.name = "Info", .command = "info", .prepare = with({}), .args = [](Dir) { return argsOf({"info"}); },
         .successTexts = {kClockShown}, .everyStep = true},
        // A Basic device: a hardware version lost on the way is no reason
        // to write one.
        {.name = "InfoBasic", .command = "info", .simArgs = {"--hardware", "16", "--edition", "0"},
         .prepare = with({}), .args = [](Dir) { return argsOf({"info"}); }, .successTexts = {kClockShown},
         .everyStep = true},
        {.name = "InfoBlankLooking", .command = "info", .prepare = with(blankLookingBlock0),
         .args = [](Dir) { return argsOf({"info"}); }, .successTexts = {kClockShown}, .cleanExit = kNotInitialised},
        {.name = "Status", .command = "status", .prepare = with({}), .args = [](Dir) { return argsOf({"status"}); },
         .successTexts = {"Uhrzeit:"}},
        // A blank memory: a command that reads leaves it blank, whatever
        // the line does to the check.
        {.name = "StatusBlank", .command = "status", .prepare = with(blankMemory),
         .args = [](Dir) { return argsOf({"status"}); }, .successTexts = {"Uhrzeit:"}, .cleanExit = kNotInitialised,
         .everyStep = true},
        // Initialised on purpose: the fresh configuration is a write like
        // any other.
        {.name = "StatusInit", .command = "status", .writesDevice = true, .prepare = with(blankMemory),
         .args = [](Dir) { return argsOf({"--init", "status"}); }, .successTexts = {"Uhrzeit:"}},
        {.name = "StatusBlankLooking", .command = "status", .prepare = with(blankLookingBlock0),
         .args = [](Dir) { return argsOf({"status"}); }, .successTexts = {"Uhrzeit:"}, .cleanExit = kNotInitialised},
        {.name = "ProfileShow", .command = "profile show", .prepare = with({}),
         .args = [](Dir) { return argsOf({"profile", "show"}); }, .successTexts = {"Felder:"}},
        {.name = "ProfileShowBlankLooking", .command = "profile show", .prepare = with(blankLookingBlock0),
         .args = [](Dir) { return argsOf({"profile", "show"}); }, .successTexts = {"Felder:"},
         .cleanExit = kNotInitialised},
        {.name = "ProfileSave", .command = "profile save", .prepare = with({}), .files = {{"p.rcc", oldProfileFile()}},
         .args = [](Dir d) { return argsOf({"profile", "save", d + "/p.rcc"}); }, .successTexts = {"gespeichert in"}},
        {.name = "Toggle", .command = "toggle", .prepare = with({}),
         .args = [](Dir) { return argsOf({"toggle", "04FB08F70000", "04FB08F70000"}); }},
        {.name = "Keycode", .command = "keycode", .simArgs = {"--codes", replay().codes}, .prepare = with({}),
         .args = [](Dir) { return argsOf({"keycode", "--timeout", "5"}); }, .successTexts = {"0A1B2C3D4E5F"}},
        {.name = "ProblemKey", .command = "problem-key", .simArgs = {"--captures", replay().captures},
         .prepare = with({}), .args = [](Dir) { return argsOf({"problem-key", "--presses", "3", "--timeout", "5"}); }},
        {.name = "PowerList", .command = "power list", .prepare = with({}),
         .args = [](Dir) { return argsOf({"power", "list"}); }, .successTexts = {"Speicher:"}},
        {.name = "PowerListBlankLooking", .command = "power list", .prepare = with(blankLookingBlock0),
         .args = [](Dir) { return argsOf({"power", "list"}); }, .successTexts = {"Speicher:"},
         .cleanExit = kNotInitialised},
        {.name = "ActionsShow", .command = "actions show", .prepare = with({}),
         .args = [](Dir) { return argsOf({"actions", "show"}); }, .successTexts = {"Speicher:"}},
        {.name = "ActionsSave", .command = "actions save", .prepare = with({}), .files = {{"t.json", "{\"old\": 1}\n"}},
         .args = [](Dir d) { return argsOf({"actions", "save", d + "/t.json"}); }, .successTexts = {"gespeichert in"}},
        {.name = "ClockShow", .command = "clock show", .prepare = with({}),
         .args = [](Dir) { return argsOf({"clock", "show"}); }, .successTexts = {"Sommerzeit-Umstellung:"}},
        {.name = "ClockShowBlankLooking", .command = "clock show", .prepare = with(blankLookingBlock0),
         .args = [](Dir) { return argsOf({"clock", "show"}); }, .successTexts = {"Sommerzeit-Umstellung:"},
         .cleanExit = kNotInitialised},
        {.name = "WakeupShow", .command = "wakeup show", .prepare = with({}),
         .args = [](Dir) { return argsOf({"wakeup", "show"}); }, .successTexts = {"Wakeup-Timer:"}},
        {.name = "SettingsShow", .command = "settings show", .prepare = with({}),
         .args = [](Dir) { return argsOf({"settings", "show"}); }, .successTexts = {"LED blinkt"}},
        {.name = "Backup", .command = "backup", .prepare = with({}),
         .files = {{"c.cfg", maintenance::configFileBytes(kSweepFirmware, distinctImage(3))}},
         .args = [](Dir d) { return argsOf({"backup", d + "/c.cfg"}); }},
        {.name = "LircWrite", .command = "lirc write", .prepare = with({}), .files = {{"lircd.conf", lircFile()}},
         .args = [](Dir d) { return argsOf({"lirc", "write", d + "/lircd.conf"}); }},
        {.name = "ExchangeUpload", .command = "exchange upload", .prepare = with({}),
         .args = [](Dir) { return argsOf({"exchange", "upload", "--description", "Flur Fernbedienung"}); },
         .server = true},
        {.name = "FirmwareList", .command = "firmware list", .simArgs = {"--firmware", "32"}, .prepare = with({}),
         .args = [](Dir) { return argsOf({"firmware", "list"}); }, .server = true,
         .successTexts = {"aktuell installierte Firmware-Version"}},

        // ---- writing ----
        {.name = "ProfileLoad", .command = "profile load", .writesDevice = true, .prepare = with({}),
         .files = {{"p.rcc", remote::profileFileBytes("Küche", fileProtocol(), kSweepFirmware)}},
         .args = [](Dir d) { return argsOf({"profile", "load", d + "/p.rcc"}); }, .successTexts = {"Felder:"}},
        {.name = "ProfileRename", .command = "profile rename", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"profile", "rename", "Wohnzimmer"}); }, .successTexts = {"Name: "}},
        {.name = "Repeat", .command = "repeat", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"repeat", "--delay", "480", "--interval", "100"}); },
         .successTexts = {"Wartezeit bis zur ersten Wiederholung"}},
        {.name = "Teach", .command = "teach", .writesDevice = true, .simArgs = {"--captures", replay().captures},
         .prepare = with({}), .files = {{"alt.rcc", oldProfileFile()}},
         .args = [](Dir d) { return argsOf({"teach", "--name", "Gelernt", "--timeout", "5", "--backup", d + "/alt.rcc"}); },
         .successTexts = {"Gespeichert im Gerät"}, .answers = {"1"}, .normaliseOutput = withoutLostCaptures},
        {.name = "PowerAdd", .command = "power add", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"power", "add", "A1B2C3", "--on", "--led-on", "green"}); },
         .successTexts = {"Speicher:"}},
        // A command that writes asks before it initialises a blank memory;
        // --yes is no answer to that, a typed one is.
        {.name = "PowerAddBlank", .command = "power add", .prepare = with(blankMemory),
         .args = [](Dir) { return argsOf({"power", "add", "A1B2C3", "--on", "--led-on", "green"}); },
         .successTexts = {"Speicher:"}, .cleanExit = kNotInitialised, .answers = {"1"}},
        {.name = "PowerRemove", .command = "power remove", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"power", "remove", "1"}); }, .successTexts = {"Speicher:"}},
        {.name = "ActionsLoad", .command = "actions load", .writesDevice = true, .prepare = with({}),
         .files = {{"t.json", actions::actionDocumentText(fileActionTable())}},
         .args = [](Dir d) { return argsOf({"actions", "load", d + "/t.json"}); }, .successTexts = {"übertragen"}},
        {.name = "ClockSetNow", .command = "clock set", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"clock", "set", "--now"}); }, .successTexts = {"erfolgreich eingestellt"}},
        {.name = "ClockSetTimeCorrection", .command = "clock set", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"clock", "set", "2031-02-03 04:05:06", "--correction", "-120", "--dst", "off"}); },
         .successTexts = {"erfolgreich eingestellt"}},
        {.name = "WakeupSet", .command = "wakeup set", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"wakeup", "set", "2032-05-06 07:08"}); },
         .successTexts = {"erfolgreich programmiert"}},
        {.name = "WakeupSetEpoch", .command = "wakeup set", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"wakeup", "set", "--epoch", "1967000000"}); },
         .successTexts = {"erfolgreich programmiert"}},
        // The clock three days off: set, then the wake-up programmed.
        {.name = "WakeupPrepare", .command = "wakeup prepare", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"wakeup", "prepare", "2032-05-06 07:08"}); },
         .successTexts = {"; Sommerzeit-Umstellung:"}},
        {.name = "WakeupOff", .command = "wakeup off", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"wakeup", "off"}); }, .successTexts = {"deaktiviert!"}},
        {.name = "SettingsSet", .command = "settings set", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"settings", "set", "--power-restore", "off", "--flash", "red"}); },
         .successTexts = {"LED blinkt"}},
        {.name = "Restore", .command = "restore", .writesDevice = true, .prepare = with({}),
         .files = {{"c.cfg", maintenance::configFileBytes(kSweepFirmware, distinctImage(5))}},
         .args = [](Dir d) { return argsOf({"restore", d + "/c.cfg"}); }, .successTexts = {"erfolgreich"},
         .answers = {"j"}},
        {.name = "Reset", .command = "reset", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"reset"}); }, .successTexts = {"zurückgesetzt"}, .answers = {"j"}},
        {.name = "ExchangeDownload", .command = "exchange download", .writesDevice = true, .prepare = with({}),
         .args = [](Dir) { return argsOf({"exchange", "download", "1"}); }, .server = true,
         .seedServer = seedOneProfile, .successTexts = {"Felder:"}},
        // Each key is pressed once the program listens for it, as a user
        // does after each step shown: the learning path is the real one.
        {.name = "LircLearn", .command = "lirc learn",
         .simControls = {"press 0A1B2C3D4E5F", "press 0A1B2C3D4E60", "press 0A1B2C3D4E5F", "press 0A1B2C3D4E60"},
         .prepare = with({}),
         .files = {{"lircd.conf", lircFile()}},
         .args = [](Dir d) { return argsOf({"lirc", "learn", d + "/lircd.conf", "--key", "KEY_OK", "--timeout", "5"}); },
         .successTexts = {"100%"}},
        {.name = "FirmwareInstall",
         .command = "firmware install",
         .writesDevice = true,
         .simArgs = {"--firmware", "32"},
         .prepare = with({}),
         .files = {{"fw.hex", hexImage(firmwareImage())}},
         .args = [](Dir d) { return argsOf({"firmware", "install", "--file", d + "/fw.hex", "--version", "2.1"}); },
         .successTexts = {"ist installiert"},
         // The update's own messages: it must be run again, or the new
         // firmware runs with a configuration not adapted to it.
         .partialTexts = {"Der Update-Vorgang muss wiederholt werden", "konnte nicht neu gestartet werden",
                          maintenance::texts::kNotAdapted},
         // The connection's second look at block 0, entering update mode
         // and the probe there, the first and the last erase, the first
         // write, the configuration write on the way out, the restart, the
         // versions read after it and block 1's repeat times carried over
         // (first read, read-back).
         .namedSteps = {{"EB", 2}, {"VB", 1}, {"EF", 1}, {"0xFE", 2}, {"0x03", 1}, {"0x03", 480}, {"0x02", 1},
                        {"0x05", 1}, {"0xFF", 1}, {"VV", 3}, {"EB", 5}, {"EB", 7}},
         // The file names no hardware version: the program asks.
         .answers = {"1"}},
    };
    return rows;
}

namespace {

void seedOneProfile(const MakerServerProcess& server) {
    SimProcess sim({"--full-speed"});  // a setup step, not under test
    TempDir dir;
    ScopedSettings settings({sim.link()});
    std::ofstream(settings.folder() + "/Brovi/Rivomatic_USB.ini", std::ios::app) << "Server=" << server.url() << "\n";
    util::writeFileAtomically(dir.file("k.rcc"), remote::profileFileBytes("Küche", fileProtocol(), kSweepFirmware));
    runCli({"--port", sim.link(), "profile", "load", dir.file("k.rcc")});
    runCli({"--port", sim.link(), "exchange", "upload", "--description", "Küchen-Fernbedienung"});
}

}  // namespace
}  // namespace rivo::test::sweep
