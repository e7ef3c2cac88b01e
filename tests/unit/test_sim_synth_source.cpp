/*
 * Checks SynthKeyPressSource, which plays a key-press script for one protocol and address as
 * receiver captures, one per nextCapture call. Its captures match a FrameSynthesizer with the same
 * seed and jitter. After the script it goes on with new keys until pressesPlanned captures have
 * been given, then returns nothing. create refuses an unknown protocol or an empty script.
 */
#include <gtest/gtest.h>
#include <set>

#include "SynthKeyPressSource.h"

using namespace rivo::sim;

TEST(SynthKeyPressSource, GivesTheScriptedPressesAsTheReceiverMeasuresThem) {
    SynthSourceOptions o{"RC5", 5, {{2, false}, {2, true}}, 1, 77};
    auto source = SynthKeyPressSource::create(o);
    ASSERT_TRUE(source.has_value()) << source.error();

    auto presses = scriptKeyPresses("RC5", 5, o.script);
    // The options are protocol, address, script, jitter 1 and seed 77. A reference synthesizer
    // with that seed and jitter must reproduce each capture in order.
    FrameSynthesizer reference(77, {1});
    for (const auto& p : *presses) {
        auto got = source->nextCapture();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, reference.capture(p)->ticks) << "command " << p.command << " toggle " << p.toggle;
    }
    EXPECT_EQ(source->pressesMade(), 4u);
}

TEST(SynthKeyPressSource, AfterTheScriptNewKeysForAWhileThenNothing) {
    auto source = SynthKeyPressSource::create({"NEC", 4, {{1, false}}});
    ASSERT_TRUE(source.has_value());
    std::set<Capture> seen;
    int count = 0;
    while (auto c = source->nextCapture()) {
        seen.insert(*c);
        ++count;
        ASSERT_LT(count, 1000);
    }
    EXPECT_EQ(static_cast<std::size_t>(count), source->pressesPlanned());
    EXPECT_GT(count, 100);
    // The single scripted press and every later one give 201 distinct captures.
    EXPECT_EQ(seen.size(), 201u);  // NEC has 256 commands, so none repeats yet
    EXPECT_FALSE(source->nextCapture().has_value());
}

TEST(SynthKeyPressSource, NRC17SecondPacketCarriesTheKey) {
    auto source = SynthKeyPressSource::create({"NRC17", 0x31, {{3, false}}});
    ASSERT_TRUE(source.has_value());
    auto a = source->nextCapture(), b = source->nextCapture();
    EXPECT_EQ(a, b);  // the start message
    // After setSecondPacket(true), a capture shows the key-bearing packet instead of the start
    // message.
    source->setSecondPacket(true);
    auto c = source->nextCapture();
    EXPECT_NE(c, a);
}

TEST(SynthKeyPressSource, RefusesUnknownProtocolAndEmptyScript) {
    EXPECT_FALSE(SynthKeyPressSource::create({"Morse", 1}).has_value());
    SynthSourceOptions empty{"NEC", 1};
    empty.script.clear();
    EXPECT_FALSE(SynthKeyPressSource::create(empty).has_value());
}
