// The receiver's daylight-saving rule against this computer's time zone, and
// the wake-up plan built on it: a table over TZ zones and fixed instants
// (never today's date), the European changes of 2027 on either side.
#include <gtest/gtest.h>

#include <string>

#include "ScopedTimeZone.h"
#include "clock/DaylightSaving.h"
#include "clock/TimeText.h"
#include "clock/WakeupPreparation.h"

using namespace rivo;
using namespace rivo::clock;
using rivo::test::ScopedTimeZone;

namespace {

std::int64_t utc(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi;
    return static_cast<std::int64_t>(::timegm(&t));
}

std::string shown(const std::tm& t) {
    char s[32];
    std::snprintf(s, sizeof s, "%.4d-%.2d-%.2d %.2d:%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    return s;
}

std::string localText(std::int64_t at) {
    std::time_t t = static_cast<std::time_t>(at);
    std::tm tm{};
    localtime_r(&t, &tm);
    return shown(tm);
}

}  // namespace

TEST(DaylightSaving, EuropeanChangesOfSeveralYears) {
    // Last Sundays of March and October, 01:00 UTC; 2029's October ends on a Wednesday.
    EXPECT_EQ(europeanChange(2027, 3), utc(2027, 3, 28, 1, 0));
    EXPECT_EQ(europeanChange(2027, 10), utc(2027, 10, 31, 1, 0));
    EXPECT_EQ(europeanChange(2026, 3), utc(2026, 3, 29, 1, 0));
    EXPECT_EQ(europeanChange(2029, 10), utc(2029, 10, 28, 1, 0));
    // A month whose last day is a Sunday: that very day.
    EXPECT_EQ(europeanChange(2030, 3), utc(2030, 3, 31, 1, 0));
    EXPECT_FALSE(europeanSummerTime(utc(2027, 3, 28, 0, 59)));
    EXPECT_TRUE(europeanSummerTime(utc(2027, 3, 28, 1, 0)));
    EXPECT_TRUE(europeanSummerTime(utc(2027, 10, 31, 0, 59)));
    EXPECT_FALSE(europeanSummerTime(utc(2027, 10, 31, 1, 0)));
}

// The rule for a receiver set at `now` to wake at `wake`, and what it will
// show at the wake-up: local time as of that moment where the zone follows
// the European rule, the offset of `now` everywhere else.
TEST(DaylightSaving, RuleAndWakeupTimeByZoneAndInstant) {
    struct Case {
        const char* zone;
        std::int64_t now, wake;
        bool automatic;
        long offset;
        const char* shownAtWake;
    };
    const std::int64_t springBefore = utc(2027, 3, 28, 0, 30), springAfter = utc(2027, 3, 28, 1, 30);
    const std::int64_t autumnBefore = utc(2027, 10, 31, 0, 30), autumnAfter = utc(2027, 10, 31, 1, 30);
    const Case cases[] = {
        // Berlin: 01:30 CET, 03:30 CEST, 02:30 CEST, 02:30 CET.
        {"Europe/Berlin", springBefore, springBefore + 3600, true, 3600, "2027-03-28 03:30"},
        {"Europe/Berlin", springBefore, springAfter, true, 3600, "2027-03-28 03:30"},
        {"Europe/Berlin", springAfter, springAfter + 3600, true, 3600, "2027-03-28 04:30"},
        {"Europe/Berlin", autumnBefore, autumnBefore + 600, true, 3600, "2027-10-31 02:40"},
        {"Europe/Berlin", autumnBefore, autumnAfter, true, 3600, "2027-10-31 02:30"},
        {"Europe/Berlin", autumnAfter, autumnAfter + 3600, true, 3600, "2027-10-31 03:30"},
        // Across a whole summer, set in winter.
        {"Europe/Berlin", utc(2027, 1, 10, 12, 0), utc(2027, 7, 1, 10, 0), true, 3600, "2027-07-01 12:00"},
        // London changes at the same instants, an hour west.
        {"Europe/London", springBefore, springAfter, true, 0, "2027-03-28 02:30"},
        // No summer time at all: the offset as it is, all year.
        {"Asia/Tokyo", springBefore, utc(2027, 7, 1, 10, 0), false, 9 * 3600, "2027-07-01 19:00"},
        {"UTC", autumnBefore, autumnAfter, false, 0, "2027-10-31 01:30"},
        // New York changes on other Sundays: the switch stays off and the
        // receiver keeps the offset it was set to (EST in January, EDT in
        // July), so a wake-up after New York's own change is in that offset.
        {"America/New_York", utc(2027, 1, 10, 12, 0), utc(2027, 3, 20, 12, 0), false, -5 * 3600, "2027-03-20 07:00"},
        {"America/New_York", utc(2027, 7, 1, 12, 0), utc(2027, 7, 2, 12, 0), false, -4 * 3600, "2027-07-02 08:00"},
        // The southern hemisphere: summer in January.
        {"Australia/Sydney", utc(2027, 1, 10, 0, 0), utc(2027, 1, 11, 0, 0), false, 11 * 3600, "2027-01-11 11:00"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.zone);
        auto rule = deviceTimeRule(c.now, c.wake);
        SCOPED_TRACE(std::string(c.zone) + " now " + localText(c.now));
        EXPECT_EQ(rule.automaticChange, c.automatic);
        EXPECT_EQ(rule.offset, c.offset);
        EXPECT_EQ(shown(deviceCalendar(rule, c.wake)), c.shownAtWake);
        // Set now, the receiver shows this computer's local time now.
        EXPECT_EQ(shown(deviceCalendar(rule, c.now)), localText(c.now));
        // Where the switch is on, it shows local time at the wake-up too.
        if (c.automatic) EXPECT_EQ(shown(deviceCalendar(rule, c.wake)), localText(c.wake));
    }
}

TEST(DaylightSaving, ZoneFollowsOnlyWithTheSameDatesAndHour) {
    struct Case {
        const char* zone;
        bool follows;
    };
    const Case cases[] = {
        {"Europe/Berlin", true},  {"Europe/London", true},  {"Europe/Helsinki", true},
        {"Europe/Moscow", false}, {"America/New_York", false}, {"Asia/Tokyo", false},
        {"UTC", false},           {"Australia/Sydney", false},
        // The European rule written out (02:00 and 03:00 local are 01:00 UTC),
        // and the same Sundays an hour early.
        {"CET-1CEST,M3.5.0,M10.5.0/3", true},
        {"CET-1CEST,M3.5.0/1,M10.5.0/2", false},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.zone);
        EXPECT_EQ(zoneFollowsEuropeanRule(utc(2027, 1, 1, 0, 0), utc(2028, 6, 1, 0, 0)), c.follows) << c.zone;
    }
}

// The wake-up plan: the lead, the minute, the past, and the receiver's local
// time on either side of the spring change in Berlin.
TEST(WakeupPlan, LeadMinuteAndRefusals) {
    ScopedTimeZone tz("Europe/Berlin");
    const std::int64_t now = utc(2027, 3, 28, 0, 30) + 20;  // 01:30:20 CET
    struct Case {
        std::int64_t start;
        int lead;
        const char* wakeAt;  // nullptr: refused with `problem`
        PlanProblem problem;
    };
    const Case cases[] = {
        // 04:00 CEST, five minutes early, on the summer side of the change.
        {utc(2027, 3, 28, 2, 0), 5, "2027-03-28 03:55", {}},
        // Lead across the change: 03:02 CEST less ten minutes is 01:52 CET.
        {utc(2027, 3, 28, 1, 2), 10, "2027-03-28 01:52", {}},
        // Seconds are dropped, never rounded up.
        {utc(2027, 3, 28, 2, 0) + 59, 0, "2027-03-28 04:00", {}},
        {now - 1, 5, nullptr, PlanProblem::InPast},
        {now, 0, nullptr, PlanProblem::InPast},
        // Four minutes ahead with a five-minute lead, and a wake-up in the
        // minute that is running now.
        {now + 4 * 60, 5, nullptr, PlanProblem::WithinLead},
        {now + 30, 0, nullptr, PlanProblem::WithinLead},
        // The next minute is the earliest.
        {now + 40, 0, "2027-03-28 01:31", {}},
        {utc(2100, 1, 1, 12, 0), 5, nullptr, PlanProblem::YearOutOfRange},
    };
    for (const Case& c : cases) {
        auto plan = planWakeup(c.start, c.lead, now);
        SCOPED_TRACE(localText(c.start) + " lead " + std::to_string(c.lead));
        if (!c.wakeAt) {
            ASSERT_TRUE(std::holds_alternative<PlanProblem>(plan));
            EXPECT_EQ(std::get<PlanProblem>(plan), c.problem);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<WakeupPlan>(plan));
        const auto& p = std::get<WakeupPlan>(plan);
        EXPECT_TRUE(p.rule.automaticChange);
        EXPECT_EQ(p.entry.year + "-" + p.entry.month + "-" + p.entry.day + " " + p.entry.hour + ":" + p.entry.minute,
                  c.wakeAt);
    }
}

TEST(TimeText, RecorderTimeFormats) {
    struct Case {
        const char* text;
        const char* format;
        const char* parsed;  // "YYYY-MM-DD hh:mm", nullptr: refused
    };
    const Case cases[] = {
        {"18:30 2026-12-24", "hh:mm yyyy-MM-dd", "2026-12-24 18:30"},
        {"2026-12-24T18:30:00", "yyyy-MM-ddThh:mm:ss", "2026-12-24 18:30"},
        {"24.12.26 8:05", "dd.MM.yy H:mm", "2026-12-24 08:05"},
        {"3/4/2027 18:30", "d/M/yyyy HH:mm", "2027-04-03 18:30"},
        {"Start 2026-12-24 um 18:30", "'Start' yyyy-MM-dd 'um' hh:mm", "2026-12-24 18:30"},
        // Text that does not fit the format, or fits only in part.
        {"18:30 2026-12-24", "yyyy-MM-dd hh:mm", nullptr},
        {"18:30 2026-12-24 x", "hh:mm yyyy-MM-dd", nullptr},
        {"18:3 2026-12-24", "hh:mm yyyy-MM-dd", nullptr},
        // Formats this reader does not take: names, AM/PM, no minute.
        {"Thu 18:30 2026-12-24", "ddd hh:mm yyyy-MM-dd", nullptr},
        {"18:30:00.000 2026-12-24", "hh:mm:ss.zzz yyyy-MM-dd", nullptr},
        {"06:30 PM 2026-12-24", "hh:mm AP yyyy-MM-dd", nullptr},
        {"18 2026-12-24", "hh yyyy-MM-dd", nullptr},
    };
    for (const Case& c : cases) {
        auto e = parseWithFormat(c.text, c.format);
        if (!c.parsed) {
            EXPECT_FALSE(e) << c.text << " / " << c.format;
            continue;
        }
        ASSERT_TRUE(e) << c.text << " / " << c.format;
        EXPECT_EQ(e->year + "-" + e->month + "-" + e->day + " " + e->hour + ":" + e->minute, c.parsed) << c.format;
    }
}
