// The random source draws what GCC's standard library drew for the same seed (records and seeded runs made
// before must replay), and the same under any library. Every expected value below was made once with
// std::mt19937_64, std::uniform_int_distribution, std::uniform_real_distribution and operator<< of GCC 12's
// library; this test uses none of them, so it holds the other libraries to the same numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/random.h"

namespace {

using engine::Random;

/// FNV-1a, to compare a whole state text with a short literal.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603u;
    // Reading the characters as unsigned makes a byte of 0x80 or more mix in as 128 to 255; a
    // signed char would be sign-extended over the upper bits of the hash.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211u;
    }
    return h;
}

// Takes the source by reference, so the caller's own source moves on by n words; two sources
// compared through this must have started at the same place.
std::vector<uint64_t> bitsOf(Random& r, int n) {
    std::vector<uint64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.bits());
    return out;
}

// Expected values agree with scaling one word onto the span. For seed 0x5eed the first word,
// 16228966549159756932, is about 0.88 of 2^64, so the range 1 to 7 gives 1 + floor(0.88 * 6) = 6,
// the first value listed.
TEST(Random, IntegerRangesDrawTheKnownSequences) {
    struct Case {
        uint64_t seed;
        int lo, hiExclusive;
        std::vector<int> first;
    };
    // In the last case the span is 2147483647 - (-2147483648) = 4294967295, which does not fit an
    // int, so a draw that subtracted its limits as ints would overflow there.
    const std::vector<Case> cases = {
        {7u, 0, 2, {1, 1, 0, 1, 0, 0, 1, 1}},
        {7u, 0, 6, {4, 5, 0, 5, 0, 0, 4, 5}},
        {0x5eedu, 1, 7, {6, 2, 2, 4, 4, 5, 3, 4}},
        {0u, 0, 3, {0, 2, 0, 1, 1, 0, 1, 1}},
        {42u, 0, 1000000, {755155, 639031, 752145, 136272, 903268, 94068, 574570, 372887}},
        {2026u, 0, 1 << 30, {340908879, 702610767, 520331900, 815182734, 274458808, 742868579, 312263208, 993044950}},
        {123456789u, -50, 50, {-16, -24, -37, -48, 36, -15, -43, -18}},
        {99u, -7, -3, {-6, -4, -5, -7, -5, -6, -4, -6}},
        // Every int but the largest: the widest span the int draw has.
        {1u, INT32_MIN, INT32_MAX,
         {-1572487841, -1561619888, -209530393, -2057185275, -640387726, 1766769361, -125618635, -1827830535}},
    };
    for (const auto& c : cases) {
        // A new source for each case, since the listed values are the first ones after seeding.
        Random r(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.first.size(); ++i) got.push_back(r.range(c.lo, c.hiExclusive));
        EXPECT_EQ(got, c.first) << "seed " << c.seed << ", [" << c.lo << ", " << c.hiExclusive << ")";
    }
}

// below(bound) gives 0 to bound - 1, so a bound of 1 can give nothing but 0. The bounds here run
// up to UINT64_MAX, where scaling a word needs more than 64 bits in between.
TEST(Random, BoundedDrawsUpToTheWholeWordDrawTheKnownSequences) {
    struct Case {
        uint64_t seed, bound;
        std::vector<uint64_t> first;
    };
    const std::vector<Case> cases = {
        {7u, 1u, {0u, 0u, 0u, 0u, 0u, 0u}},
        {7u, 5u, {3u, 4u, 0u, 4u, 0u, 0u}},
        {31337u, 1000003u, {161351u, 511216u, 390613u, 10934u, 965700u, 134874u}},
        {8u, uint64_t(1) << 40, {532318864339u, 1008918856632u, 948129982685u, 945626196173u, 221554336294u, 704384654460u}},
        // Just over 2^63: nearly half the words are redrawn.
        {5u, (uint64_t(1) << 63) + 1,
         {6207928014278414171u, 6234374017931022449u, 888602065381261928u, 1197429996459860065u,
          7323125010100696860u, 2579698731705756894u}},
        {6u, UINT64_MAX,
         {14315882575126838719u, 10331981455065595754u, 14809531781736056690u, 14890282015006665333u,
          6409718480720517073u, 5063037658077946385u}},
    };
    for (const auto& c : cases) {
        Random r(c.seed);
        // Gathers the whole sequence before comparing: one extra or missing redraw shifts the
        // values after it, and the failure then prints both lists.
        std::vector<uint64_t> got;
        for (size_t i = 0; i < c.first.size(); ++i) got.push_back(r.below(c.bound));
        EXPECT_EQ(got, c.first) << "seed " << c.seed << ", below " << c.bound;
    }
}

TEST(Random, WholeWordsAreTheTwistersOutput) {
    // The first word for 0x5eed is also the next word expected of that fresh seed in the state
    // layout test, so the two tables have to change together.
    Random a(0x5eed), b(0);
    EXPECT_EQ(bitsOf(a, 4),
              (std::vector<uint64_t>{16228966549159756932u, 5963069153190929591u, 4206282427155462416u,
                                     9907972129505188379u}));
    EXPECT_EQ(bitsOf(b, 4),
              (std::vector<uint64_t>{2947667278772165694u, 18301848765998365067u, 729919693006235833u,
                                     11021831128136023278u}));
}

TEST(Random, EmptyRangesGiveTheirLowEndAndDrawNothing) {
    // The second source has the same seed and is left alone, to show where the first one should
    // still be.
    Random r(3), fresh(3);
    EXPECT_EQ(r.range(5, 5), 5);
    // A range whose end lies below its start counts as empty too, and gives its low end rather
    // than an error.
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.below(0), 0u);
    // Had one of the three empty draws used up a word, r would give its second word here while
    // fresh gives its first.
    EXPECT_EQ(r.bits(), fresh.bits());
}

// The floats are written in hexadecimal so they are exact. The first, 0x1.c271bep-1, is about
// 0.8798, which is the first word of seed 0x5eed divided by 2^64.
TEST(Random, RealsDrawTheKnownSequences) {
    struct Case {
        uint64_t seed;
        std::vector<float> first;
    };
    const std::vector<Case> cases = {
        {0x5eedu, {0x1.c271bep-1f, 0x1.4b045p-2f, 0x1.d2fdbcp-3f, 0x1.13006p-1f, 0x1.01ec6p-1f, 0x1.823654p-1f}},
        {3u, {0x1.1e1694p-1f, 0x1.90ec96p-3f, 0x1.2e341ap-1f, 0x1.62ae88p-2f, 0x1.1e9d88p-1f, 0x1.71f956p-2f}},
        {77u, {0x1.e2c1c2p-3f, 0x1.f9797cp-2f, 0x1.8d3074p-3f, 0x1.fdbf2ap-1f, 0x1.31019cp-1f, 0x1.fd3146p-2f}},
    };
    for (const auto& c : cases) {
        Random r(c.seed);
        std::vector<float> got;
        for (size_t i = 0; i < c.first.size(); ++i) got.push_back(r.value());
        // Exact equality is meant: a replay needs the same bits, so a result that is merely close
        // counts as a failure.
        EXPECT_EQ(got, c.first) << "seed " << c.seed;
    }
    Random r(0x5eed);
    // The float overload stretches one value() over the range: 2 + 2 * 0.8798 is about 3.7596.
    // Float arguments select it; two ints would draw an integer.
    EXPECT_EQ(r.range(2.0f, 4.0f), 2.0f + 2.0f * 0x1.c271bep-1f);
}

// A state made by hand so that the next four words are 0, 1, the first word that rounds to 2^64 as a float,
// and the largest word: the real draw's ends, then the refill that follows.
std::string edgeState() {
    // The text holds 312 words and then the position of the next one to give: 308 filler words,
    // four chosen ones, and position 308, which points at the first chosen one.
    std::string text;
    for (uint64_t i = 0; i < 308; ++i) text += std::to_string(i * 1000003u) + " ";
    // These are words as the twister stores them, before its output step mixes their bits. That is
    // why the last one is 263883065185796437 here although the draw gives UINT64_MAX.
    return text + "0 18014553128435969 17009614303892451306 263883065185796437 308";
}

TEST(Random, RealDrawsStayBelowOneAtTheTopWords) {
    // Two sources in the same state, one read as words and one as reals, so the two lists below
    // match up entry by entry.
    Random words, reals;
    ASSERT_TRUE(words.setState(edgeState()));
    ASSERT_TRUE(reals.setState(edgeState()));
    // Four chosen words and three from after the refill. The third is 2^64 - 2^39, halfway between
    // the float 2^64 - 2^40 and 2^64; the tie rounds up, so plain division would give exactly 1.
    EXPECT_EQ(bitsOf(words, 7),
              (std::vector<uint64_t>{0u, 1u, 18446743523953737728u, UINT64_MAX, 17457402439989772525u,
                                     4509290879037682643u, 4933076605171384635u}));
    std::vector<float> got;
    for (int i = 0; i < 7; ++i) got.push_back(reals.value());
    // Word 1 gives 2^-64, so small values are not flattened to 0. The two top words both give
    // 0x1.fffffep-1, the largest float below 1, which keeps the result inside the half-open range.
    EXPECT_EQ(got, (std::vector<float>{0.0f, 0x1p-64f, 0x1.fffffep-1f, 0x1.fffffep-1f, 0x1.e48a4ep-1f,
                                       0x1.f4a1c2p-3f, 0x1.11d73cp-2f}));
}

TEST(Random, StateTextIsTheLayoutRecordsHave) {
    struct Case {
        uint64_t seed;
        int drawn;
        size_t length;
        uint64_t hash;
        std::string prefix, suffix;
        uint64_t next;
    };
    // A fresh text starts with the seed itself (0x5eed is 24301) and ends in 312, meaning that the
    // block is spent and a refill is due. After 1000 draws the position is 64, because 1000 = 3 *
    // 312 + 64.
    const std::vector<Case> cases = {
        {0x5eedu, 0, 6360, 12095844005399380987u, "24301 15818805793745617578 13442060224921833143 ",
         " 10715098481993070625 312", 16228966549159756932u},
        {0x5eedu, 1000, 6383, 7569219383176169095u, "", " 3526938249588127767 64", 5028127180650046358u},
        {12345u, 0, 6362, 12405712967073147291u, "12345 578673459679314182 9383619854758504464 ",
         " 3075535766128736074 312", 6597103971274460346u},
        {12345u, 1000, 6349, 9914028113291511294u, "", " 1406495505811355096 64", 12681664747934061456u},
    };
    for (const auto& c : cases) {
        Random r(c.seed);
        for (int i = 0; i < c.drawn; ++i) r.bits();
        const std::string text = r.state();
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " after " + std::to_string(c.drawn));
        EXPECT_EQ(text.size(), c.length);
        // Length and hash pin down the whole text of over 6000 characters; the prefix and suffix
        // checks help to see which end has changed.
        EXPECT_EQ(fnv1a(text), c.hash);
        EXPECT_EQ(text.substr(0, c.prefix.size()), c.prefix);
        // Stops the test here if the text is too short, because the subtraction in the next check
        // would wrap around.
        ASSERT_GE(text.size(), c.suffix.size());
        EXPECT_EQ(text.substr(text.size() - c.suffix.size()), c.suffix);
        // Drawn after state() was called, so this also shows that writing the text does not move
        // the source.
        EXPECT_EQ(r.bits(), c.next);
    }
}

TEST(Random, StateTextRoundTripsAtAnyPosition) {
    // Fresh (a refill pending), mid-way, and on the last word before a refill.
    for (int drawn : {0, 1, 155, 311, 312, 1000}) {
        Random r(20261231);
        for (int i = 0; i < drawn; ++i) r.bits();
        // Seeded differently on purpose: the copy can match r only if setState() replaced
        // everything.
        Random copy(1);
        ASSERT_TRUE(copy.setState(r.state())) << drawn;
        EXPECT_EQ(copy.state(), r.state()) << drawn;
        // 400 words are more than a block of 312, so at least one refill is crossed and words not
        // yet given count as well.
        EXPECT_EQ(bitsOf(copy, 400), bitsOf(r, 400)) << drawn;
    }
}

TEST(Random, ACompactStateDrawsOnAsTheWholeOneAndIsShort) {
    // A saved game keeps it at every save; on the edges of a block of 312 words too.
    for (int drawn : {0, 1, 311, 312, 313, 624, 5000}) {
        Random r(20261231);
        for (int i = 0; i < drawn; ++i) r.bits();
        const std::string compact = r.compactState();
        // A whole state takes over 6000 characters, so this bound fails if compactState() falls
        // back to it.
        EXPECT_LT(compact.size(), 64u) << drawn;
        Random copy(1);
        ASSERT_TRUE(copy.setState(compact)) << drawn;
        EXPECT_TRUE(Random::sameDraws(compact, r.state())) << drawn;
        // A source set from a compact text can write that same text again, so saving and loading
        // repeatedly does not make it grow.
        EXPECT_EQ(copy.compactState(), compact) << drawn;
        // 700 draws cross at least two refills from any starting position.
        EXPECT_EQ(bitsOf(copy, 700), bitsOf(r, 700)) << drawn;
    }
    // Set from a whole state, the source no longer knows its seed: it keeps the whole state.
    Random r(3);
    r.bits();
    Random whole;
    ASSERT_TRUE(whole.setState(r.state()));
    EXPECT_EQ(whole.compactState(), r.state());
}

TEST(Random, SameDrawsComparesWhatComesNextNotTheText) {
    Random a(8);
    for (int i = 0; i < 312; ++i) a.bits();  // a spent block, refilled only at the next draw
    Random b(8);
    for (int i = 0; i < 311; ++i) b.bits();
    Random c(8);
    for (int i = 0; i < 313; ++i) c.bits();
    EXPECT_TRUE(Random::sameDraws(a.state(), a.compactState()));
    // a has given 312 words and b 311, so b still has the last word of the block to give and the
    // two differ in their next draw.
    EXPECT_FALSE(Random::sameDraws(a.state(), b.state()));
    EXPECT_FALSE(Random::sameDraws(a.compactState(), c.compactState()));
    EXPECT_FALSE(Random::sameDraws(a.state(), "not a state"));
    for (const char* bad : {"seed", "seed 1", "seed 1 drawn", "seed 1 drawn x", "seed -1 drawn 0", "seed 1 drawn 5 6",
                            "seed 1  drawn 5", "seed 1 drawn 99999999999999"}) {
        // Both start from seed 5, so equal words after the refusal show that a half-read text left
        // nothing behind.
        Random r(5), untouched(5);
        EXPECT_FALSE(r.setState(bad)) << bad;
        EXPECT_EQ(r.bits(), untouched.bits()) << bad;
    }
}

TEST(Random, StateTextMayHaveAnyBlanksAroundItsNumbers) {
    // The text of a fresh source begins with its seed, so the variant with a 0 in front starts
    // with 077. That must be read as decimal 77, not as octal 63.
    const std::string plain = Random(77).state();
    std::string spread;
    for (char c : plain) spread += c == ' ' ? std::string(" \t\n") : std::string(1, c);
    for (const std::string& text : {"  " + plain, plain + " \r\n", spread, "0" + plain}) {
        Random r;
        ASSERT_TRUE(r.setState(text));
        // Whatever blanks were read, the text written back is in the one plain layout.
        EXPECT_EQ(r.state(), plain);
    }
}

TEST(Random, MalformedStatesAreRefusedAndChangeNothing) {
    const std::string good = Random(9).state();
    const size_t lastSpace = good.rfind(' ');
    // Cut before the last blank, so the cases can add a position of their own.
    const std::string words = good.substr(0, lastSpace);  // 312 words, no position
    struct Case {
        const char* what;
        std::string text;
    };
    // Cases that swap the first number keep the rest of the good text, so the count still fits and
    // the swapped number is the sole fault. 18446744073709551616 is 2^64, one more than a word can
    // hold.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"blanks only", " \n "},
        {"three numbers", "1 2 3"},
        {"no position", words},
        {"a number too many", good + " 0"},
        {"position past the end", words + " 313"},
        {"word over 64 bits", "18446744073709551616 " + good.substr(good.find(' ') + 1)},
        {"negative word", "-1 " + good.substr(good.find(' ') + 1)},
        {"signed word", "+1 " + good.substr(good.find(' ') + 1)},
        {"hex word", "0x1 " + good.substr(good.find(' ') + 1)},
        {"letter in a word", "12a " + good.substr(good.find(' ') + 1)},
        {"text after", good + " x"},
        {"comma for a blank", words + ",312"},
    };
    for (const auto& c : cases) {
        Random r(5), untouched(5);
        // Moves both sources off their fresh state, so that a refusal which reseeded or rewound
        // the source would show.
        r.bits();
        untouched.bits();
        EXPECT_FALSE(r.setState(c.text)) << c.what;
        EXPECT_EQ(r.state(), untouched.state()) << c.what;
        EXPECT_EQ(r.bits(), untouched.bits()) << c.what;
    }
    // The good text itself reads, so the cases above fail for their own fault.
    EXPECT_TRUE(Random().setState(good));
    // 0 is the lowest position and is accepted, as 312 is in the good text; 313 above is the first
    // one past the end.
    EXPECT_TRUE(Random().setState(words + " 0"));
}

}  // namespace
