// The date and time entry rules and the exact bytes of the clock commands.
#include <gtest/gtest.h>

#include "FakeReceiver.h"
#include "ScriptedPrompter.h"

#include "clock/ClockFields.h"
#include "clock/ClockReadBack.h"
#include "clock/ClockTexts.h"
#include "clock/DeviceClock.h"
#include "clock/TimeText.h"

using namespace rivo::clock;

// dayRed judges the day against whatever the month and year fields hold. With the month empty, 31
// passes and 32 does not. With February but no year, 29 passes and 30 does not. A two-digit year
// "24" counts as a leap year like 2024. A month of 00 or 13 makes day 31 red. An empty day is
// never red.
TEST(ClockFields, DayColourFollowsMonthAndYear) {
    struct Case {
        const char *day, *month, *year;
        bool red;
    };
    const Case cases[] = {
        {"29", "02", "2024", false}, {"29", "02", "2023", true},  {"29", "02", "", false},
        {"30", "02", "", true},      {"28", "02", "2023", false}, {"31", "04", "2026", true},
        {"30", "04", "2026", false}, {"31", "05", "2026", false}, {"31", "", "", false},
        {"32", "", "", true},        {"31", "12", "2026", false}, {"31", "00", "2026", true},
        {"31", "13", "2026", true},  {"", "02", "2023", false},   {"29", "02", "24", false},
        {"29", "02", "2100", false},  // the field rule only knows "divisible by 4"
    };
    for (const Case& c : cases) EXPECT_EQ(dayRed(c.day, c.month, c.year), c.red) << c.day << "." << c.month << "." << c.year;
}

TEST(ClockFields, MonthYearAndTimeColours) {
    EXPECT_FALSE(monthRed(""));
    EXPECT_FALSE(monthRed("00"));
    EXPECT_FALSE(monthRed("12"));
    EXPECT_TRUE(monthRed("13"));
    struct Y {
        const char* text;
        std::optional<bool> red;
    };
    // yearRed returns nullopt for an empty field, so "nothing typed yet" stays apart from "valid".
    // Two-digit years 11 to 99 and four-digit years 2011 to 9999 pass. "0", "10", any three-digit
    // year, 2010 and any text with a non-digit are red.
    const Y years[] = {{"", std::nullopt}, {"10", true},    {"0", true},     {"11", false},   {"24", false},
                       {"99", false},      {"100", true},   {"150", true},   {"2010", true},  {"2011", false},
                       {"2024", false},    {"9999", false}, {"20ab", true}, {"2o26", true}};
    for (const Y& y : years) EXPECT_EQ(yearRed(y.text), y.red) << y.text;
    // Hours run 0 to 23 and minutes 0 to 59, and an empty field is not red. monthRed above
    // likewise lets "00" through and only marks 13.
    EXPECT_FALSE(hourRed("23"));
    EXPECT_TRUE(hourRed("24"));
    EXPECT_FALSE(hourRed(""));
    EXPECT_FALSE(minuteRed("59"));
    EXPECT_TRUE(minuteRed("60"));
    // Pasted text that is no number can never pass as a valid value.
    EXPECT_TRUE(hourRed("1x"));
    EXPECT_TRUE(dayRed("a", "", ""));
}

// The calls read as key, width, current length, selected count. A digit is taken while the field
// is shorter than its width, or when it is full with a selection to replace. Backspace is always
// taken, and a letter never is.
TEST(ClockFields, KeysFocusAndCompletion) {
    // width, length, selected, key -> accepted
    EXPECT_TRUE(acceptFieldKey('5', 2, 1, 0));
    EXPECT_FALSE(acceptFieldKey('5', 2, 2, 0));
    EXPECT_TRUE(acceptFieldKey('5', 2, 2, 1));
    EXPECT_TRUE(acceptFieldKey(kBackspace, 2, 2, 0));
    EXPECT_FALSE(acceptFieldKey('a', 2, 0, 0));
    EXPECT_TRUE(acceptFieldKey('2', 4, 3, 0));
    EXPECT_FALSE(acceptFieldKey('2', 4, 4, 0));
    // A full field moves focus on when nothing or one character is selected, but not when two are
    // selected. A field still short of its width never moves on.
    EXPECT_TRUE(advanceAfterKey(2, 2, 0));
    EXPECT_TRUE(advanceAfterKey(2, 2, 1));
    EXPECT_FALSE(advanceAfterKey(2, 2, 2));
    EXPECT_FALSE(advanceAfterKey(2, 1, 0));
    EXPECT_FALSE(advanceAfterKey(4, 3, 0));
    EXPECT_TRUE(advanceAfterKey(4, 4, 0));
    // completeTwoDigits pads one digit with a zero. completeYear puts 20 before one or two digits
    // ("5" becomes "2005") and leaves three digits as typed. Empty text stays empty in both.
    EXPECT_EQ(completeTwoDigits("7"), "07");
    EXPECT_EQ(completeTwoDigits("17"), "17");
    EXPECT_EQ(completeTwoDigits(""), "");
    EXPECT_EQ(completeYear("24"), "2024");
    EXPECT_EQ(completeYear("5"), "2005");
    EXPECT_EQ(completeYear("150"), "150");
    EXPECT_EQ(completeYear(""), "");
}

TEST(ClockFields, CorrectionEntry) {
    // A sign is taken only at position 0, a digit anywhere, and a letter never.
    EXPECT_TRUE(acceptCorrectionKey('-', 0));
    EXPECT_FALSE(acceptCorrectionKey('-', 1));
    EXPECT_TRUE(acceptCorrectionKey('+', 0));
    EXPECT_TRUE(acceptCorrectionKey('7', 3));
    EXPECT_FALSE(acceptCorrectionKey('x', 0));
    // After a key is released, a second sign is dropped and the first one kept: "+-12" becomes
    // "+12".
    EXPECT_EQ(correctionAfterKeyUp("--12"), "-12");
    EXPECT_EQ(correctionAfterKeyUp("+-12"), "+12");
    EXPECT_EQ(correctionAfterKeyUp("-12"), "-12");
    EXPECT_EQ(parseCorrection("-12"), -12);
    EXPECT_EQ(parseCorrection("+7"), 7);
    EXPECT_EQ(parseCorrection("2147483647"), 2147483647);
    EXPECT_EQ(parseCorrection("-2147483648"), INT32_MIN);
    // parseCorrection covers exactly the int32 range. It refuses a lone sign, 2147483648, a sign
    // inside the number, a leading space and hex notation.
    for (const char* bad : {"", "-", "+", "2147483648", "1-2", " 5", "0x10"}) EXPECT_FALSE(parseCorrection(bad)) << bad;
    // stepCorrection adds the step to the parsed value ("-1" plus 1 gives "0"). An empty field
    // stays empty, and at INT32_MAX the value stays put instead of wrapping.
    EXPECT_EQ(stepCorrection("-1", 1), "0");
    EXPECT_EQ(stepCorrection("5", -1), "4");
    EXPECT_EQ(stepCorrection("", 1), "");
    EXPECT_EQ(stepCorrection("2147483647", 1), "2147483647");
}

namespace {
// The arguments go in as day, month, year, hour, minute, second, all as text, so short entries
// like "5" or "26" can be built.
DateTimeEntry entry(const char* d, const char* m, const char* y, const char* h, const char* mi, const char* s) {
    return DateTimeEntry{d, m, y, h, mi, s};
}
}  // namespace

TEST(ClockFields, SetButtonChecks) {
    struct Case {
        DateTimeEntry e;
        bool withSeconds;
        const char* message;  // nullptr = may be sent
    };
    // checkEntry returns nullopt when the entry may be sent, otherwise the message. A one-digit
    // day or a two-digit year is reported as incomplete, not invalid. A one-digit second is an
    // incomplete time, while hour 24 or second 60 is an invalid time. Year 2010 is refused here as
    // well.
    const Case cases[] = {
        {entry("05", "03", "2026", "07", "08", "09"), true, nullptr},
        {entry("5", "03", "2026", "07", "08", "09"), true, texts::kIncompleteDate},
        {entry("05", "03", "26", "07", "08", "09"), true, texts::kIncompleteDate},
        {entry("29", "02", "2023", "07", "08", "09"), true, texts::kInvalidDate},
        {entry("29", "02", "2024", "07", "08", "09"), true, nullptr},
        // The day is judged with the month beside it, whatever its field showed.
        {entry("31", "04", "2026", "07", "08", "09"), true, texts::kInvalidDate},
        {entry("31", "04", "2026", "18", "30", ""), false, texts::kInvalidDate},
        {entry("05", "13", "2026", "07", "08", "09"), true, texts::kInvalidDate},
        {entry("05", "03", "2010", "07", "08", "09"), true, texts::kInvalidDate},
        // A year pasted with letters is no year, for the clock and the wake-up.
        {entry("05", "03", "20ab", "07", "08", "09"), true, texts::kInvalidDate},
        {entry("24", "12", "20ab", "18", "30", ""), false, texts::kInvalidDate},
        {entry("05", "03", "2026", "07", "08", "9"), true, texts::kIncompleteTime},
        {entry("05", "03", "2026", "24", "08", "09"), true, texts::kInvalidTime},
        {entry("05", "03", "2026", "07", "08", "60"), true, texts::kInvalidTime},
        // The wake-up entry has no seconds.
        {entry("24", "12", "2026", "18", "30", ""), false, nullptr},
        {entry("24", "12", "2026", "18", "60", ""), false, texts::kInvalidTime},
    };
    for (const Case& c : cases) {
        auto got = checkEntry(c.e, c.withSeconds);
        if (c.message) {
            ASSERT_TRUE(got) << c.message;
            EXPECT_EQ(*got, c.message);
        } else {
            // The streamed *got is only evaluated when the expectation fails, that is, when got
            // holds a message, so it never dereferences an empty optional.
            EXPECT_FALSE(got) << *got;
        }
    }
}

TEST(ClockCommands, ExactBytesPerFirmware) {
    DateTimeEntry clock = entry("05", "03", "2026", "07", "08", "09");
    DateTimeEntry wake = entry("24", "12", "2026", "18", "30", "");
    struct Case {
        std::string got, expected;
    };
    // Worked example: 05.03.2026 07:08:09 gives the digits "260305070809", and setClockCommand
    // appends "1" or "0" from its last argument. Firmware 16 sends the bare command letters, while
    // 17, 18 and 33 put "QJV" after them. The wake-up carries ten digits and no seconds, and
    // switching it off sends ten zeros. The correction is written as signed decimal, and daylight
    // saving as 1 or 0.
    const Case cases[] = {
        {setClockCommand(17, entryDigits(clock, true), true), "TSQJV2603050708091"},
        {setClockCommand(33, entryDigits(clock, true), false), "TSQJV2603050708090"},
        {setClockCommand(16, entryDigits(clock, true), true), "TS2603050708091"},
        {setWakeupCommand(17, entryDigits(wake, false)), "WSQJV2612241830"},
        {setWakeupCommand(16, entryDigits(wake, false)), "WS2612241830"},
        {wakeupOffCommand(16), "WS0000000000"},
        {wakeupOffCommand(17), "WSQJV0000000000"},
        {setCorrectionCommand(33, -12), "TCSQJV-12"},
        {setCorrectionCommand(16, 250), "TCS250"},
        {setDaylightSavingCommand(18, true), "TDSQJV1"},
        {setDaylightSavingCommand(16, false), "TDS0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(ClockCommands, LabelsAndWakeupFields) {
    // The bytes go in as year minus 2000, month, day, hour, minute, second. All 255 shows that the
    // bytes are printed as numbers, with 2000 added to the year, without any range check.
    ClockLabels l = clockLabels({26, 3, 5, 7, 8, 9});
    EXPECT_EQ(l.date, "05.03.2026");
    EXPECT_EQ(l.time, "07:08:09 Uhr");
    ClockLabels silent = clockLabels({255, 255, 255, 255, 255, 255});
    EXPECT_EQ(silent.date, "255.255.2255");
    // The wake-up bytes go in as year, month, day, hour, minute. Month 0 means off, and off leaves
    // the day and year fields empty.
    WakeupFields on = wakeupFields({26, 12, 24, 18, 30});
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.day + on.month + on.year + on.hour + on.minute, "241220261830");
    WakeupFields off = wakeupFields({26, 0, 24, 18, 30});
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(off.day + off.year, "");
}

// The read-back of a clock set just now: the seconds since sending count,
// across the end of a minute, a day or a year alike; a few seconds more
// or a garbled field do not.
TEST(ClockReadBack, ClockShowsTheEntryPlusTheTimeSince) {
    DateTimeEntry newYear{"31", "12", "2026", "23", "59", "58"};
    struct Case {
        ClockBytes read;
        long long elapsed;
        bool shows;
    } cases[] = {
        {{26, 12, 31, 23, 59, 58}, 0, true},
        {{27, 1, 1, 0, 0, 1}, 3, true},    // over the new year
        {{27, 1, 1, 0, 0, 1}, 0, true},    // three seconds is still the same setting
        {{27, 1, 1, 0, 0, 2}, 0, false},   // four is not
        {{26, 12, 31, 23, 59, 58}, 4, false},
        {{26, 11, 31, 23, 59, 58}, 0, false},  // a garbled month
        {{0x40, 12, 31, 23, 59, 58}, 0, false},  // a garbled year
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockShows(c.read, newYear, c.elapsed), c.shows)
            << int(c.read[0]) << "-" << int(c.read[1]) << "-" << int(c.read[2]) << " " << int(c.read[5]) << " after "
            << c.elapsed << " s";
}

TEST(ClockReadBack, WakeupShowsTheEntryOrOff) {
    DateTimeEntry e{"24", "12", "2026", "18", "30", ""};
    // With the wake-up on, every byte must match, down to the minute. With it off, only a month
    // byte of 0 counts.
    EXPECT_TRUE(wakeupShows({26, 12, 24, 18, 30}, true, e));
    EXPECT_FALSE(wakeupShows({26, 12, 24, 18, 31}, true, e));
    EXPECT_FALSE(wakeupShows({26, 0, 24, 18, 30}, true, e));
    // Off is month 0, whatever the other bytes hold.
    EXPECT_TRUE(wakeupShows({26, 0, 24, 18, 30}, false, e));
    EXPECT_FALSE(wakeupShows({26, 12, 24, 18, 30}, false, e));
}

TEST(ClockTimeText, ParsesOnlyTheExactShapes) {
    // Only "YYYY-MM-DD hh:mm" is accepted, plus ":ss" when seconds are asked for, and seconds must
    // be present exactly when asked. entryDigits drops the century.
    auto e = parseDateTime("2026-12-24 18:30", false);
    ASSERT_TRUE(e);
    EXPECT_EQ(entryDigits(*e, false), "2612241830");
    auto s = parseDateTime("2026-03-05 07:08:09", true);
    ASSERT_TRUE(s);
    EXPECT_EQ(entryDigits(*s, true), "260305070809");
    for (const char* bad : {"2026-12-24 18:30:00", "2026-12-24T18:30", "26-12-24 18:30", "2026-1-24 18:30",
                            "2026-12-24 18:3x", "", "2026-12-24  18:30"})
        EXPECT_FALSE(parseDateTime(bad, false)) << bad;
    EXPECT_FALSE(parseDateTime("2026-03-05 07:08", true));
    // Parsed entries go through the window's check.
    EXPECT_EQ(checkEntry(*parseDateTime("2023-02-29 10:00", false), false),
              std::optional<std::string>(texts::kInvalidDate));
}

// checkDeviceYear returns a problem outside 2011 to 2099.
TEST(ClockTimeText, DeviceYearsAndThePast) {
    EXPECT_FALSE(checkDeviceYear(*parseDateTime("2011-01-01 00:00", false)));
    EXPECT_FALSE(checkDeviceYear(*parseDateTime("2099-12-31 23:59", false)));
    EXPECT_TRUE(checkDeviceYear(*parseDateTime("2100-01-01 00:00", false)));
    EXPECT_TRUE(checkDeviceYear(*parseDateTime("2010-12-31 23:59", false)));
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 24;
    t.tm_hour = 18;
    t.tm_min = 30;
    t.tm_sec = 45;
    // tm_isdst -1 lets mktime decide for itself whether summer time applies at that local moment.
    t.tm_isdst = -1;
    std::time_t now = std::mktime(&t);
    // now is 18:30:45, so the running minute and later pass and 18:29 is past.
    // wakeupEntryFromEpoch below drops the 45 seconds to give 18:30, with an empty second field.
    EXPECT_FALSE(checkNotPast(*parseDateTime("2026-12-24 18:30", false), now));  // this very minute
    EXPECT_FALSE(checkNotPast(*parseDateTime("2026-12-24 18:31", false), now));
    EXPECT_TRUE(checkNotPast(*parseDateTime("2026-12-24 18:29", false), now));
    // The Unix time becomes local time, rounded down to the minute.
    DateTimeEntry w = wakeupEntryFromEpoch(static_cast<std::int64_t>(now));
    EXPECT_EQ(entryDigits(w, false), "2612241830");
    EXPECT_EQ(w.second, "");
}

TEST(ClockControlTwelveHours, BoundaryOfTheAutomaticCalibration) {
    rivo::test::FakeReceiver fake;
    rivo::test::CountingWaiter waiter;
    rivo::device::Device device{rivo::util::systemTimeOfDay(), waiter};
    rivo::test::ScriptedPrompter prompter;
    fake.start();
    // The device connects to the fake receiver through its path. If the connection fails, the
    // ASSERT ends the test before ClockControl is built on it.
    device.Bt_ConnectClick(fake.path(), prompter);
    ASSERT_TRUE(device.DeviceFound);
    ClockControl ctl(device);
    struct Case {
        std::uint32_t seconds;
        bool allowed;
    };
    // GetLastCorrection allows the automatic calibration from 43200 seconds (twelve hours) on:
    // 43199 and 0 are refused, while 43200 and 0xFFFFFFFF are allowed. SecondsSinceClockSet keeps
    // the value the fake reported.
    for (Case c : {Case{43199, false}, Case{43200, true}, Case{0, false}, Case{0xFFFFFFFF, true}}) {
        {
            // sinceSet is written while holding the guard from fake.lock(). The guard is released
            // at the closing brace, before the device is asked.
            auto g = fake.lock();
            fake.sinceSet = c.seconds;
        }
        EXPECT_EQ(ctl.GetLastCorrection(), c.allowed) << c.seconds;
        EXPECT_EQ(ctl.SecondsSinceClockSet, c.seconds);
    }
}
