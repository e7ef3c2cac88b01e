/*
 * Tests for reading and writing profile files. A file is a 29-byte header text, then CR LF, then a
 * 16-byte name field, then a protocol body that starts at byte 47. profileFileBytes builds these
 * bytes and saveProfileFile writes them to disk. parseProfile reads bytes into a copy of a current
 * TProtocol, and loadProfileFile reads a path and then parses it. The firmware number picks the
 * form: 32 gives the v1.0 header with Pause at body byte 34, and 33 gives the v2.1 header with
 * RepeatDelay and RepeatInterval at bytes 34 and 35. Fields a file does not carry keep the values
 * of the protocol passed in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimProcess.h"
#include "remote/ProfileFile.h"
#include "remote/ProtocolBlock.h"
#include "util/AtomicFile.h"

using namespace rivo::remote;
using rivo::analysis::TProtocol;
using rivo::test::TempDir;

namespace {

// Pause 30, RepeatDelay 50 and RepeatInterval 12 differ from each other and from the markers
// below, so a test can tell which of them a file carried.
TProtocol sampleProtocol() {
    TProtocol p;
    p.Modulation = 1;
    p.Bits = 32;
    p.Header = {212, 106};
    p.Coding = 4;
    p.Separator = 0;
    p.ToggleBit = 0;
    p.CodeCount = 2;
    p.EPS = 3;
    p.Zero = {13, 13};
    p.One = {13, 40};
    p.Mask = {0, 0, 0xFF, 0xFF, 0, 0};
    p.System = {0x04, 0xFB, 0, 0, 0, 0};
    p.NRC17 = 0;
    p.Mode = 0;
    p.Pause = 30;
    p.RepeatDelay = 50;
    p.RepeatInterval = 12;
    return p;
}

// What loading must not change: the fields no file carries.
TProtocol currentWithMarkers() {
    // Code and Template have no place in any file body. Pause 99, RepeatDelay 77 and
    // RepeatInterval 66 differ from the sample values and from the load defaults 36, 48 and 24, so
    // a field a load left alone can be recognised.
    TProtocol c;
    c.Code = {1, 2, 3, 4, 5, 6};
    c.Template = 1;
    c.Pause = 99;
    c.RepeatDelay = 77;
    c.RepeatInterval = 66;
    return c;
}

// Builds a file by hand: header, CR LF, a name that must already be 16 bytes, then the body. The
// body lands at byte 47 only when the header is 29 bytes long.
std::string fileWithBody(const char* header, const std::string& name16, const std::string& body) {
    return std::string(header) + "\r\n" + name16 + body;
}

// Pads with zero bytes or cuts to the fixed 16-byte name field, so a longer name loses its tail.
std::string name16(const std::string& name) {
    std::string n = name;
    n.resize(16, '\0');
    return n;
}

std::string readFile(const std::string& path) { return *rivo::util::readWholeFile(path); }

void expectBlockFieldsEqual(const TProtocol& got, const TProtocol& want) {
    // Bytes 0..33 and the system code are the same in every form.
    auto a = encodeProtocolBlock(got, 32), b = encodeProtocolBlock(want, 32);
    // Both sides are encoded for firmware 32. Bytes 34 and 35 are left out because they hold
    // different fields per firmware, and the callers check those fields one by one.
    for (int i = 0; i < 34; ++i) EXPECT_EQ(a[i], b[i]) << "block byte " << i;
    EXPECT_EQ(got.System, want.System);
}

}  // namespace

TEST(ReadStringFromFile, StopsBeforeControlBytesAndAtTheMaximum) {
    std::istringstream in(std::string("AB\x1F" "C\x1E" "D", 6));
    EXPECT_EQ(ReadStringFromFile(in, 32), "AB\x1F" "C");  // 31 is text, 30 is not
    EXPECT_EQ(in.peek(), 0x1E);                            // left unread
    // The maximum counts bytes read. Four here leave EFGHIJ for the next call, and a read at the
    // end of the stream gives an empty string.
    std::istringstream full("ABCDEFGHIJ");
    EXPECT_EQ(ReadStringFromFile(full, 4), "ABCD");
    EXPECT_EQ(ReadStringFromFile(full, 100), "EFGHIJ");
    EXPECT_EQ(ReadStringFromFile(full, 100), "");
}

TEST(ProfileFileSave, LayoutPerFirmware) {
    TProtocol p = sampleProtocol();
    // Offsets: 31 header bytes (29 plus CR LF), then 16 name bytes from 31, so body byte n sits at
    // 47 + n. Firmware 32 stores Pause at body byte 34 and a zero at 35.
    auto v10 = profileFileBytes("Wohnzimmer", p, 32);
    ASSERT_EQ(v10.size(), kProfileFileSize);
    EXPECT_EQ(v10.substr(0, 31), std::string(kProfileHeaderV10) + "\r\n");
    EXPECT_EQ(v10.substr(31, 16), name16("Wohnzimmer"));
    EXPECT_EQ(static_cast<std::uint8_t>(v10[47 + 34]), 30);  // Pause
    EXPECT_EQ(static_cast<std::uint8_t>(v10[47 + 35]), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(v10[47 + 0]), 4);  // Coding first

    // Firmware 33 uses the other header and puts RepeatDelay and RepeatInterval where Pause and
    // the zero were; the file size does not change.
    auto v21 = profileFileBytes("Wohnzimmer", p, 33);
    ASSERT_EQ(v21.size(), kProfileFileSize);
    EXPECT_EQ(v21.substr(0, 31), std::string(kProfileHeaderV21) + "\r\n");
    EXPECT_EQ(static_cast<std::uint8_t>(v21[47 + 34]), 50);  // RepeatDelay
    EXPECT_EQ(static_cast<std::uint8_t>(v21[47 + 35]), 12);  // RepeatInterval
}

TEST(ProfileFileSave, NameIsPaddedOrCut) {
    TProtocol p;
    auto shortName = profileFileBytes("Tisch", p, 33);
    EXPECT_EQ(shortName.substr(31, 16), std::string("Tisch") + std::string(11, '\0'));
    auto longName = profileFileBytes("ABCDEFGHIJKLMNOPQRST", p, 33);
    EXPECT_EQ(longName.substr(31, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(longName.size(), kProfileFileSize);
    // The ü arrives as two UTF-8 bytes but is stored as the single byte 0xFC. Five characters
    // therefore take five bytes, and the sixth byte is padding zero.
    EXPECT_EQ(profileFileBytes("Küche", p, 33).substr(31, 6), std::string("K\xFC" "che\0", 6));
}

TEST(ProfileFileRoundTrip, SameFirmwareGivesBackEveryField) {
    TempDir dir;
    for (std::uint8_t fw : {32, 33}) {
        std::string path = dir.file("fw" + std::to_string(fw) + ".rcc");
        TProtocol p = sampleProtocol();
        // The name comes back in UTF-8 even though the file holds it as single bytes.
        ASSERT_EQ(saveProfileFile(path, "Küche TV", p, fw), std::nullopt);
        auto loaded = loadProfileFile(path, currentWithMarkers(), fw);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(loaded.name, "Küche TV");
        expectBlockFieldsEqual(loaded.protocol, p);
        EXPECT_EQ(loaded.protocol.Code, currentWithMarkers().Code);
        EXPECT_EQ(loaded.protocol.Template, 1);
        // Only the timing fields of the file's own form change; the others keep the marker values
        // of currentWithMarkers.
        if (fw == 32) {
            EXPECT_EQ(loaded.protocol.Pause, 30);
            EXPECT_EQ(loaded.protocol.RepeatDelay, 77);  // not in a v1.0 file
            EXPECT_EQ(loaded.protocol.RepeatInterval, 66);
        } else {
            EXPECT_EQ(loaded.protocol.RepeatDelay, 50);
            EXPECT_EQ(loaded.protocol.RepeatInterval, 12);
            EXPECT_EQ(loaded.protocol.Pause, 99);  // not in a v2.1 file
        }
    }
}

// The body is the 34 common bytes, 0 to 2 extra bytes and the 6-byte system code, so it is 40 to
// 42 bytes long. At 42 bytes the header and the firmware decide together. When both match, the two
// bytes load into that form's fields. A v2.1 file on firmware 32 only gets the default pause 36. A
// v1.0 file on firmware 33 gets RepeatDelay 48 and RepeatInterval 24 and keeps Pause.
TEST(ProfileFileLoad, BodyLengthsAndHeaderVersions) {
    auto block = encodeProtocolBlock(sampleProtocol(), 32);
    std::string common(block.begin(), block.begin() + 34);
    // Built from a C string literal, which stops at the first zero and keeps only two bytes;
    // resize puts back the four trailing zeros.
    std::string system = "\x04\xFB\0\0\0\0";
    system.resize(6, '\0');
    struct Case {
        const char* header;
        std::string extra;  // bytes between the common part and the system code
        std::uint8_t fw;
        std::uint8_t pause, delay, interval;
    } cases[] = {
        // 40-byte body: default pause, repeat fields untouched
        {kProfileHeaderV10, "", 32, 36, 77, 66},
        {kProfileHeaderV21, "", 33, 36, 77, 66},
        // 41-byte body: the one byte is the pause
        {kProfileHeaderV10, "\x15", 32, 0x15, 77, 66},
        {kProfileHeaderV21, "\x15", 33, 0x15, 77, 66},
        // 42-byte body, by firmware and header
        {kProfileHeaderV10, "\x15\x16", 32, 0x15, 77, 66},
        {kProfileHeaderV21, "\x15\x16", 32, 36, 77, 66},
        {kProfileHeaderV10, "\x15\x16", 33, 99, 48, 24},
        {kProfileHeaderV21, "\x15\x16", 33, 99, 0x15, 0x16},
        {kProfileHeaderV21, "\x15\x16", 34, 99, 0x15, 0x16},
        {kProfileHeaderV10, "\x15\x16", 16, 0x15, 77, 66},
    };
    for (const auto& c : cases) {
        std::string bytes = fileWithBody(c.header, name16("Alt"), common + c.extra + system);
        auto loaded = parseProfile(bytes, currentWithMarkers(), c.fw);
        std::string what = std::string(c.header) + " body " + std::to_string(40 + c.extra.size()) + " fw " +
                           std::to_string(c.fw);
        ASSERT_TRUE(loaded.ok) << what;
        EXPECT_EQ(loaded.name, "Alt") << what;
        expectBlockFieldsEqual(loaded.protocol, sampleProtocol());
        EXPECT_EQ(loaded.protocol.Pause, c.pause) << what;
        EXPECT_EQ(loaded.protocol.RepeatDelay, c.delay) << what;
        EXPECT_EQ(loaded.protocol.RepeatInterval, c.interval) << what;
    }
}

// Every case must fail with the same kProfileLoadError text. good is an 89-byte file: 31 header
// bytes, 16 name bytes and a 42-byte body. good.substr(29) is everything after the header text, CR
// LF included, so the header cases replace only the text.
TEST(ProfileFileLoad, ForeignAndBrokenFilesChangeNothing) {
    std::string good = profileFileBytes("Wohnzimmer", sampleProtocol(), 33);
    std::string header = std::string(kProfileHeaderV21);
    struct Case {
        std::string what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text file", "Hallo Welt, das ist kein Profil.\n"},
        {"blank before CR LF", std::string(kProfileHeaderV10) + " " + good.substr(29)},
        {"lower-case header", "[brovi RC Config-File | v2.1]" + good.substr(29)},
        {"other version", "[BROVI RC Config-File | v2.0]" + good.substr(29)},
        {"header only", header + "\r\n"},
        {"truncated in the name", good.substr(0, 40)},
        {"truncated in the body", good.substr(0, 60)},
        {"39-byte body", good.substr(0, 47 + 39)},
        {"43-byte body", good + "X"},
        {"backup-sized", good + std::string(209, 'x')},
    };
    // The size cases are 86 and 90 bytes, one byte off the allowed body lengths. The backup-sized
    // case is 298 bytes and is rejected even though it starts with a complete file.
    for (const auto& c : cases) {
        auto loaded = parseProfile(c.bytes, currentWithMarkers(), 33);
        EXPECT_FALSE(loaded.ok) << c.what;
        EXPECT_EQ(loaded.error, kProfileLoadError) << c.what;
    }
}

TEST(ProfileFileLoad, NameEndsAtAControlByteButTheBodyStaysInPlace) {
    std::string name = std::string("TV\x0A") + "xyz";
    std::string bytes = profileFileBytes("", sampleProtocol(), 33);
    bytes.replace(31, name.size(), name);
    // The line feed ends the name and drops xyz. The body is still read from byte 47, because the
    // name field is 16 bytes whatever its text holds.
    auto loaded = parseProfile(bytes, TProtocol{}, 33);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.name, "TV");
    expectBlockFieldsEqual(loaded.protocol, sampleProtocol());
}

TEST(ProfileFileLoad, MissingFileIsReportedNotCrashed) {
    TempDir dir;
    // A path that does not exist gives an error text about opening; a directory path fails too.
    auto loaded = loadProfileFile(dir.file("gibt-es-nicht.rcc"), TProtocol{}, 33);
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("konnte nicht geöffnet werden"), std::string::npos);
    auto folder = loadProfileFile(dir.path(), TProtocol{}, 33);
    EXPECT_FALSE(folder.ok);
}

TEST(ProfileFileSave, OverwritesALongerFileCompletely) {
    TempDir dir;
    std::string path = dir.file("alt.rcc");
    // The old 500-byte file is longer than the 89-byte profile. The result must match byte for
    // byte, so none of the old tail may remain.
    std::ofstream(path) << std::string(500, 'x');
    ASSERT_EQ(saveProfileFile(path, "Neu", sampleProtocol(), 33), std::nullopt);
    EXPECT_EQ(readFile(path), profileFileBytes("Neu", sampleProtocol(), 33));
}

TEST(ProfileFileSave, AFailedSaveLeavesNoTraceAndKeepsTheTarget) {
    TempDir dir;
    // A folder where the file should go: the rename fails after the data was written.
    std::filesystem::create_directory(dir.file("profil.rcc"));
    std::ofstream(dir.file("profil.rcc/inhalt")) << "bleibt";
    auto error = saveProfileFile(dir.file("profil.rcc"), "Neu", sampleProtocol(), 33);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("konnte nicht gespeichert werden"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("profil.rcc/inhalt")), "bleibt");
    int entries = 0;
    // Counts the entries in the temp folder. Anything besides the target directory is a file the
    // save created and did not remove.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) ++entries, (void)e;
    EXPECT_EQ(entries, 1) << "temporary file left behind";

    // A folder that does not exist.
    EXPECT_TRUE(saveProfileFile(dir.file("fehlt/profil.rcc"), "Neu", sampleProtocol(), 33).has_value());
}

TEST(ProfileFileSave, KeepsThePermissionsOfTheReplacedFile) {
    TempDir dir;
    std::string path = dir.file("p.rcc");
    std::ofstream(path) << "alt";
    // Owner read/write and group read are set on the old file. The file written in its place must
    // carry exactly these bits and no others.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_EQ(saveProfileFile(path, "Neu", sampleProtocol(), 32), std::nullopt);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}
