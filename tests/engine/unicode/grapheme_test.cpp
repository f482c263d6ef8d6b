// Grapheme clusters: every line of Unicode's GraphemeBreakTest.txt and every
// code point's class against the data (skipped when Debian's unicode-data
// is not installed), what readers take for one character, hostile UTF-8,
// and the committed table against the data it comes from.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "committed_table.h"
#include "grapheme.h"
#include "walk.h"

namespace {

namespace fs = std::filesystem;
using sprite_font_detail::ForEachGrapheme;
using sprite_font_detail::GraphemeBreaker;
using sprite_font_detail::GraphemeClass;
using sprite_font_detail::GraphemeClassOf;
using sprite_font_detail::NextGraphemeBoundary;

std::string Utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
        } else if (cp < 0x10000) {
            out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            out += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                    static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        }
    }
    return out;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    char buffer[4];
    for (const char b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(b));
        out += buffer;
    }
    return out;
}

// The ends of the clusters of text, from a copy exactly its size (so that a
// sanitizer build sees any read past it), checked for what must hold
// whatever the text: ForEachGrapheme and NextGraphemeBoundary agree, ends
// rise to the length, every cluster begins on a character of the layout's
// walk, and the clusters are what the breaker makes of the walk's
// characters (an ill-formed sequence as U+FFFD).
std::vector<std::size_t> ClusterEnds(std::string_view text) {
    const std::size_t n = text.size();
    const std::unique_ptr<char[]> copy(new char[n == 0 ? 1 : n]);
    std::copy(text.begin(), text.end(), copy.get());
    std::vector<std::size_t> ends;
    std::size_t expectedBegin = 0;
    ForEachGrapheme(copy.get(), n, [&](std::size_t begin, std::size_t end) {
        EXPECT_EQ(begin, expectedBegin);
        EXPECT_GT(end, begin);
        EXPECT_LE(end, n);
        EXPECT_EQ(NextGraphemeBoundary(copy.get(), n, begin), end) << "at " << begin;
        ends.push_back(end);
        expectedBegin = end;
    });
    EXPECT_EQ(expectedBegin, n) << "the clusters stop short of the end";

    std::vector<std::size_t> walked;
    const auto* p = reinterpret_cast<const unsigned char*>(copy.get());
    const auto* const end = p + n;
    GraphemeBreaker breaker;
    for (const auto* at = p; at != end;) {
        const sprite_font_detail::Decoded d =
            *at < 0x80 ? sprite_font_detail::Decoded{*at, 1} : sprite_font_detail::DecodeUtf8(at, end);
        if (breaker.Next(d.c == sprite_font_detail::kMalformed ? U'\uFFFD' : d.c) && at != p)
            walked.push_back(static_cast<std::size_t>(at - p));
        at += d.bytes;
    }
    if (n != 0) walked.push_back(n);
    EXPECT_EQ(ends, walked) << "the UTF-8 walk and the breaker over the layout's characters differ: " << Hex(text);
    return ends;
}

// Each line: "÷" or "×" before every code point and after the last, code
// points in hexadecimal between. The breaker runs on the code points; the
// UTF-8 walks on their encoding (where it has one: no surrogates).
TEST(GraphemeTest, EveryLineOfGraphemeBreakTest) {
    const fs::path path = fs::path(UNICODE_DATA_DIR) / "auxiliary" / "GraphemeBreakTest.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << path << " is absent (Debian: unicode-data)";
    std::string line;
    int number = 0, run = 0, failed = 0, utf8Run = 0, utf8Failed = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::u32string text;
        std::vector<bool> boundaryBefore;  // and after the last
        bool surrogate = false;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (w == "÷" || w == "×") {
                boundaryBefore.push_back(w == "÷");
            } else {
                const auto cp = static_cast<char32_t>(std::stoul(w, nullptr, 16));
                surrogate = surrogate || (cp >= 0xD800 && cp <= 0xDFFF);
                text += cp;
            }
        }
        ASSERT_EQ(boundaryBefore.size(), text.size() + 1) << "line " << number << " unreadable: " << line;
        ASSERT_TRUE(boundaryBefore.front() && boundaryBefore.back()) << "line " << number;
        ++run;
        GraphemeBreaker breaker;
        bool same = true;
        for (std::size_t i = 0; i < text.size(); ++i) same = breaker.Next(text[i]) == (i > 0 && boundaryBefore[i]) && same;
        if (!same && ++failed <= 20) ADD_FAILURE() << "line " << number << ": " << line;
        if (surrogate) continue;
        ++utf8Run;
        std::vector<std::size_t> expected;
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes += Utf8(text.substr(i, 1)).size();
            if (boundaryBefore[i + 1]) expected.push_back(bytes);
        }
        if (ClusterEnds(Utf8(text)) != expected && ++utf8Failed <= 20)
            ADD_FAILURE() << "line " << number << " as UTF-8: " << line;
    }
    EXPECT_EQ(run, 602) << "Unicode 15.0's file holds 602 cases";
    EXPECT_EQ(failed, 0) << failed << " of " << run << " cases differ";
    EXPECT_EQ(utf8Failed, 0) << utf8Failed << " of " << utf8Run << " cases differ as UTF-8";
    std::printf("GraphemeBreakTest.txt: %d of %d cases pass (%d of %d as UTF-8)\n", run - failed, run,
                utf8Run - utf8Failed, utf8Run);
}

TEST(GraphemeTest, Classes) {
    using C = GraphemeClass;
    const struct {
        char32_t cp;
        GraphemeClass c;
    } cases[] = {
        {U'a', C::Other},
        {U'\r', C::CR},
        {U'\n', C::LF},
        {U'\0', C::Control},
        {U'\u00AD', C::Control},  // soft hyphen
        {U'\u00A9', C::ExtendedPictographic},
        {U'\u0301', C::Extend},
        {U'\u200D', C::ZWJ},
        {U'\U0001F1E6', C::RegionalIndicator},
        {U'\u0600', C::Prepend},
        {U'\u0903', C::SpacingMark},
        {U'\u0915', C::ConjunctConsonant},
        {U'\u0D3A', C::ConjunctConsonant},
        {U'\u0A15', C::Other},  // Gurmukhi's virama links nothing
        {U'\u1100', C::L},
        {U'\u1161', C::V},
        {U'\u11A8', C::T},
        {U'\uABFF', C::Other},  // just before the syllables
        {U'\uAC00', C::LV},
        {U'\uAC01', C::LVT},
        {U'\uAC1B', C::LVT},
        {U'\uAC1C', C::LV},
        {U'\uD7A3', C::LVT},
        {U'\uD7A4', C::Other},
        {U'\U0001F3FB', C::Extend},  // skin tone modifier
        {U'\U0001F600', C::ExtendedPictographic},
        {U'\U0001FFFD', C::ExtendedPictographic},  // unassigned, kept for future emoji
        {U'\U000E0020', C::Extend},                // tag
        {U'\uFFFD', C::Other},
        {U'\U0010FFFF', C::Other},
        {static_cast<char32_t>(0xD800), C::Other},  // a surrogate: the data lists none
        {static_cast<char32_t>(0x110000), C::Other},
        {static_cast<char32_t>(0xFFFFFFFF), C::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(GraphemeClassOf(c.cp), c.c) << std::hex << static_cast<std::uint32_t>(c.cp);

    std::vector<std::uint8_t> classes;
    std::string error;
    if (!unicode_tables::ReadGraphemeClasses(UNICODE_DATA_DIR, classes, error))
        GTEST_SKIP() << error << " (Debian: unicode-data)";
    int wrong = 0;
    // The table too where Latin does not need it.
    for (char32_t cp = 0; cp < 0x110000; ++cp)
        if ((GraphemeClassOf(cp) != static_cast<GraphemeClass>(classes[cp]) ||
             sprite_font_detail::TableGraphemeClass(cp) != static_cast<GraphemeClass>(classes[cp])) &&
            ++wrong <= 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp) << " is "
                          << sprite_font_detail::kGraphemeClassNames[classes[cp]];
    EXPECT_EQ(wrong, 0);
}

std::vector<std::string> Clusters(const std::string& text) {
    std::vector<std::string> out;
    std::size_t begin = 0;
    for (const std::size_t end : ClusterEnds(text)) out.push_back(text.substr(begin, end - begin)), begin = end;
    return out;
}

TEST(GraphemeTest, WhatReadersTakeForOneCharacter) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        V clusters;
        const char* why;
    } cases[] = {
        {"e\u0301t\u00E9", {"e\u0301", "t", "\u00E9"}, "an accent stays with its letter, spelt apart or not"},
        {"a\r\n\n\rb", {"a", "\r\n", "\n", "\r", "b"}, "CR LF is one; LF CR is two"},
        {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {"\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA"},
         "regional indicators pair into flags"},
        {"\U0001F469\u200D\U0001F469\u200D\U0001F467!", {"\U0001F469\u200D\U0001F469\u200D\U0001F467", "!"},
         "an emoji family is one"},
        {"\U0001F44D\U0001F3FD\U0001F44D", {"\U0001F44D\U0001F3FD", "\U0001F44D"}, "a skin tone stays with its emoji"},
        {"a\u200D\U0001F600", {"a\u200D", "\U0001F600"}, "a joiner after a letter joins no emoji to it"},
        {"\u1100\u1161\u11A8\uAC00\u11A8", {"\u1100\u1161\u11A8", "\uAC00\u11A8"}, "Hangul syllables, spelt in jamo or not"},
        // Indic conjuncts (GB9c): a virama of Devanagari, Bengali, Gujarati, Oriya,
        // Telugu or Malayalam joins the consonants around it, marks and ZWJ between.
        {"\u0928\u092E\u0938\u094D\u0924\u0947", {"\u0928", "\u092E", "\u0938\u094D\u0924\u0947"},
         "Devanagari: a virama joins the consonants around it"},
        {"\u0915\u094D\u0937\u094D\u0930a", {"\u0915\u094D\u0937\u094D\u0930", "a"}, "three consonants, two viramas"},
        {"\u0915\u093C\u094D\u200D\u0937", {"\u0915\u093C\u094D\u200D\u0937"}, "a nukta and ZWJ between"},
        {"\u0995\u09CD\u09B7 \u0D15\u0D4D\u0D15", {"\u0995\u09CD\u09B7", " ", "\u0D15\u0D4D\u0D15"},
         "Bengali and Malayalam alike"},
        {"\u0915\u094D\u0905", {"\u0915\u094D", "\u0905"}, "a vowel letter after a virama stands apart"},
        {"\u0915\u094D\u0915\u094D", {"\u0915\u094D\u0915\u094D"}, "a final virama stays on"},
        {"\u0915\u093F\u0915", {"\u0915\u093F", "\u0915"}, "a vowel sign links nothing"},
        {"\u0A38\u0A4D\u0A24 \u0B95\u0BCD\u0BB7", {"\u0A38\u0A4D", "\u0A24", " ", "\u0B95\u0BCD", "\u0BB7"},
         "Gurmukhi and Tamil viramas link nothing"},
        {"\u0600\u0661\u0662", {"\u0600\u0661", "\u0662"}, "an Arabic number sign goes before the digit after it"},
        {"\u0915\u093F", {"\u0915\u093F"}, "a spacing vowel sign stays with its consonant"},
    };
    for (const auto& c : cases) EXPECT_EQ(Clusters(c.text), c.clusters) << c.why;
}

// Texts that try to make the walks run long, run past the end or lose step
// with the layout's characters. ClusterEnds checks every result is sane;
// here, how many clusters each holds.
TEST(GraphemeTest, HostileText) {
    using namespace std::string_literals;
    auto times = [](std::string_view piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    const std::string ri = "\U0001F1E6", smile = "\U0001F600", zwj = "\u200D", mark = "\u0301";
    const struct {
        std::string text;
        std::size_t clusters;
        const char* what;
    } cases[] = {
        {"a" + times(mark, 10000), 1, "ten thousand combining marks on one base"},
        {times(mark, 10000), 1, "ten thousand combining marks on no base"},
        {times(zwj, 10000), 1, "a storm of joiners"},
        {smile + times(zwj, 10000) + smile, 2, "joiners that join no emoji"},
        {times(smile + zwj, 5000) + smile, 1, "five thousand emoji joined"},
        {smile + zwj + zwj + smile, 2, "two joiners break an emoji sequence"},
        {ri, 1, "a lone regional indicator"},
        {times(ri, 3), 2, "three regional indicators: a flag and one alone"},
        {times(ri, 10001), 5001, "ten thousand and one regional indicators"},
        {ri + "a" + ri + mark + ri, 4, "regional indicators kept apart"},
        {"a\0\u0301b\0"s, 5, "0 bytes are controls: a mark after one stands alone"},
        {"\xFF\xFE\x80\x80", 4, "bytes that begin nothing, each a character"},
        {"\xC0\x80\xC1\xBF", 4, "two-byte overlong forms: their leads begin nothing"},
        {"\xE0\x80\x80\xF0\x80\x80\x80", 2, "three- and four-byte overlong forms, each one character"},
        {"\xED\xA0\x80\xED\xBF\xBF", 2, "encoded surrogates"},
        {"\xF4\x90\x80\x80\xF5\x80", 3, "past U+10FFFF"},
        {"\xFF\xCC\x81\xCC\x81", 1, "marks on an ill-formed sequence stay with its replacement character"},
        {"\xE2\x82" "a\xF0\x9F\x98", 3, "sequences cut short, by a letter and by the end"},
        {"\r", 1, "a text that is one CR"},
        {"a\xCC", 2, "the first byte of a mark, at the end"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClusterEnds(c.text).size(), c.clusters) << c.what << ": " << Hex(c.text.substr(0, 24));

    // A text cut at every byte, inside every sequence it holds.
    const std::string mixed = "e\u0301\r\n" + times(ri, 3) + "\U0001F469\u200D\U0001F469\u200D\U0001F467\U0001F3FD" +
                              "\u1100\u1161\u11A8\u0600x\xE2\x82\xFF\u0915\u093F";
    for (std::size_t n = 0; n <= mixed.size(); ++n) ClusterEnds(std::string_view(mixed).substr(0, n));

    // Offsets and texts the walks should refuse sanely.
    const char text[] = "ab\u0301";
    EXPECT_EQ(NextGraphemeBoundary(text, 4, 1), 4u);
    EXPECT_EQ(NextGraphemeBoundary(text, 4, 4), 4u);
    EXPECT_EQ(NextGraphemeBoundary(text, 4, 99), 4u);
    EXPECT_EQ(NextGraphemeBoundary(text, 0, 0), 0u);
    EXPECT_EQ(NextGraphemeBoundary(text, 3, 2), 3u) << "inside the mark: its lead alone";
    EXPECT_EQ(NextGraphemeBoundary(text, 4, 3), 4u) << "inside the mark: its last byte alone";
    EXPECT_EQ(NextGraphemeBoundary(nullptr, 5, 0), 5u);
    int visits = 0;
    EXPECT_TRUE(ForEachGrapheme(nullptr, 5, [&](std::size_t, std::size_t) { ++visits; }));
    EXPECT_FALSE(ForEachGrapheme(text, 4, [&](std::size_t, std::size_t) { return ++visits < 1; }));
    EXPECT_EQ(visits, 1) << "a visitor returning false ends the walk";

    GraphemeBreaker breaker;
    breaker.Next(U'\u0600');
    EXPECT_FALSE(breaker.NextClass(static_cast<GraphemeClass>(200))) << "a class past the last joins as Other";
    EXPECT_TRUE(breaker.NextClass(static_cast<GraphemeClass>(16))) << "and is Other after";
}

// Random texts from the pieces the rules care about and bytes that are not
// UTF-8: ClusterEnds holds the walks to the breaker over the layout's
// characters.
TEST(GraphemeTest, RandomTexts) {
    const char* const pieces[] = {
        "a", " ", "\r", "\n", "\t", "\u00E9", "\u0301", "\u200D", "\U0001F1E6", "\U0001F1FF", "\U0001F600",
        "\U0001F3FB", "\u0600", "\u0903", "\u1100", "\u1161", "\u11A8", "\uAC00", "\uAC01", "\u00A9", "\u00AD",
        "\xFF", "\x80", "\xE2\x82", "\xF0\x9F", "\xED\xA0\x80", "\xC0\xAF", "\uFFFD", "\U000E0020", "\u0915",
    };
    std::mt19937 random(2024);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 24);
        for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
        ClusterEnds(text);
        // From any byte, even inside a sequence: a cluster that ends inside the text.
        const std::size_t at = random() % (text.size() + 1);
        const std::size_t end = NextGraphemeBoundary(text.data(), text.size(), at);
        EXPECT_TRUE(at == text.size() ? end == at : end > at && end <= text.size()) << "from " << at;
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "round " << round << ": " << Hex(text);
            break;
        }
    }
}

TEST(GraphemeTest, CommittedTableIsWhatTheDataGives) {
    unicode_test::ExpectCommittedTable("grapheme", [](char32_t cp, std::size_t) {
        return static_cast<unsigned>(sprite_font_detail::TableGraphemeClass(cp));
    });
}

}  // namespace
