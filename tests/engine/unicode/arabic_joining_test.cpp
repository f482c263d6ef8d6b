// Arabic joining by presentation forms: real words against forms worked out
// by hand from ArabicShaping.txt and UnicodeData.txt, fonts that lack
// forms, the clusters caret positions rely on, bad input, and the committed
// table against the data it comes from.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "committed_table.h"
#include "arabic_joining.h"

namespace {

namespace fs = std::filesystem;
using sprite_font_detail::ArabicGlyph;
using sprite_font_detail::GlyphQuery;
using sprite_font_detail::JoiningForm;
using sprite_font_detail::JoiningType;
using sprite_font_detail::JoiningTypeOf;

// A font that draws every code point but the listed ones.
struct Font {
    std::set<char32_t> missing;
    static bool Has(const void* context, char32_t cp) noexcept {
        return static_cast<const Font*>(context)->missing.count(cp) == 0;
    }
    GlyphQuery Query() const { return {&Font::Has, this}; }
};

std::vector<ArabicGlyph> Join(const std::u32string& text, const Font& font, const std::uint32_t* sources = nullptr) {
    std::vector<ArabicGlyph> out(text.size() + 1, ArabicGlyph{0xEEEE, 0xEEEE, 0xEE});
    const std::size_t n =
        sprite_font_detail::JoinArabic(text.data(), sources, text.size(), font.Query(), out.data(), text.size());
    EXPECT_LE(n, text.size());
    EXPECT_EQ(out[text.size()].cp, 0xEEEEu) << "wrote past the capacity";
    out.resize(n);
    return out;
}

std::vector<char32_t> CodePoints(const std::vector<ArabicGlyph>& glyphs) {
    std::vector<char32_t> cps;
    for (const ArabicGlyph& g : glyphs) cps.push_back(g.cp);
    return cps;
}

std::string Show(const std::vector<char32_t>& cps) {
    std::string s;
    char buffer[16];
    for (const char32_t cp : cps) {
        std::snprintf(buffer, sizeof buffer, " %04X", static_cast<unsigned>(cp));
        s += buffer;
    }
    return s;
}

struct WordCase {
    const char* what;
    std::u32string text;
    std::vector<char32_t> shown;
};

// Beh FE8F-FE92, alef FE8D-FE8E, lam FEDD-FEE0, ain FEC9-FECC, meem
// FEE1-FEE4, reh FEAD-FEAE, hah FEA1-FEA4, yeh FEF1-FEF4, teh FE95-FE98,
// dal FEA9-FEAA (isolated, final, initial, medial); hamza FE80; lam-alef
// FEFB/FEFC, with hamza above FEF7/FEF8, madda FEF5/FEF6, hamza below
// FEF9/FEFA (isolated, final).
TEST(ArabicJoiningTest, Words) {
    const WordCase cases[] = {
        {"marhaban: reh and alef join only before them", U"مرحبا", {0xFEE3, 0xFEAE, 0xFEA3, 0xFE92, 0xFE8E}},
        {"bil-alam: lam before ain is no ligature", U"بالعالم",
         {0xFE91, 0xFE8E, 0xFEDF, 0xFECC, 0xFE8E, 0xFEDF, 0xFEE2}},
        {"la", U"لا", {0xFEFB}},
        {"la with hamza above", U"لأ", {0xFEF7}},
        {"la with madda and hamza below", U"لآ لإ", {0xFEF5, U' ', 0xFEF9}},
        {"the final ligature after a joining letter", U"بلا", {0xFE91, 0xFEFC}},
        {"harakat between letters do not break joins", U"بَيْت", {0xFE91, 0x064E, 0xFEF4, 0x0652, 0xFE96}},
        {"a fatha between lam and alef rides on the ligature", U"لَا", {0xFEFB, 0x064E}},
        {"ZWJ after a letter joins it", U"ب\u200D", {0xFE91, 0x200D}},
        {"ZWJ before a letter joins it", U"\u200Dب", {0x200D, 0xFE90}},
        {"ZWNJ breaks a join", U"ب\u200Cب", {0xFE8F, 0x200C, 0xFE8F}},
        {"ZWJ does not make lam and alef a ligature", U"ل\u200Dا", {0xFEDF, 0x200D, 0xFE8E}},
        {"tatweel joins both sides", U"بـب", {0xFE91, 0x0640, 0xFE90}},
        {"a right-joining letter ends the join", U"بدب", {0xFE91, 0xFEAA, 0xFE8F}},
        {"a non-joining letter in the middle", U"بءب", {0xFE8F, 0xFE80, 0xFE8F}},
        {"a Latin letter and a space do not join", U"بaب ب", {0xFE8F, U'a', 0xFE8F, U' ', 0xFE8F}},
        {"alef maksura's initial form is in FBE8", U"ىب", {0xFBE8, 0xFE90}},
        {"letters without presentation forms stay as they are", U"ܐܒ", {0x0710, 0x0712}},
    };
    const Font full;
    for (const WordCase& c : cases) {
        const std::vector<char32_t> shown = CodePoints(Join(c.text, full));
        EXPECT_EQ(shown, c.shown) << c.what << ":" << Show(shown) << " expected" << Show(c.shown);
    }
}

// A font that lacks a form: the letter cannot join on that side, and its
// neighbours do not reach for the join.
TEST(ArabicJoiningTest, WhatTheFontLacks) {
    const WordCase cases[] = {
        {"no presentation forms at all: every letter as given", U"مرحبا", {0x0645, 0x0631, 0x062D, 0x0628, 0x0627}},
        {"beh without its initial form joins nothing after it", U"بم", {0xFE8F, 0xFEE1}},
        {"beh without its medial form joins only the letter before it", U"مبم", {0xFEE3, 0xFE90, 0xFEE1}},
        {"beh without its final form joins only the letter after it", U"مبم", {0xFEE1, 0xFE91, 0xFEE2}},
        {"beh without its isolated form: the nominal character", U"ب", {0x0628}},
        {"no lam-alef ligature: lam and alef join", U"لا", {0xFEDF, 0xFE8E}},
        {"only the final ligature, and nothing before the lam", U"لا بلا", {0xFEDF, 0xFE8E, U' ', 0xFE91, 0xFEFC}},
    };
    std::vector<Font> fonts(std::size(cases));
    for (char32_t cp = 0xFB50; cp <= 0xFEFF; ++cp) fonts[0].missing.insert(cp);
    fonts[1].missing = {0xFE91};
    fonts[2].missing = {0xFE92};
    fonts[3].missing = {0xFE90};
    fonts[4].missing = {0xFE8F};
    fonts[5].missing = {0xFEFB, 0xFEFC};
    fonts[6].missing = {0xFEFB};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::vector<char32_t> shown = CodePoints(Join(cases[k].text, fonts[k]));
        EXPECT_EQ(shown, cases[k].shown) << cases[k].what << ":" << Show(shown) << " expected" << Show(cases[k].shown);
    }
}

// Each glyph keeps the offset of the code point it starts at; the alef of
// a ligature and the marks inside it fall in the lam's cluster.
TEST(ArabicJoiningTest, Clusters) {
    const Font full;
    // "بلَا ب" as UTF-8: two bytes per Arabic code point.
    const std::u32string text = U"بلَا ب";
    const std::uint32_t bytes[] = {0, 2, 4, 6, 8, 9};
    const std::vector<ArabicGlyph> glyphs = Join(text, full, bytes);
    ASSERT_EQ(glyphs.size(), 5u);
    const std::uint32_t clusters[] = {0, 2, 2, 8, 9};
    const std::uint8_t components[] = {1, 2, 1, 1, 1};
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        EXPECT_EQ(glyphs[k].source, clusters[k]) << "glyph " << k;
        EXPECT_EQ(glyphs[k].components, components[k]) << "glyph " << k;
    }
    EXPECT_EQ(glyphs[1].cp, 0xFEFCu);
    // Without sources, the indices.
    const std::vector<ArabicGlyph> indexed = Join(text, full);
    ASSERT_EQ(indexed.size(), 5u);
    EXPECT_EQ(indexed[2].source, 1u);
    EXPECT_EQ(indexed[3].source, 4u);

    // Too little room: what fits, in order.
    ArabicGlyph two[3] = {};
    two[2].cp = 0xEEEE;
    EXPECT_EQ(sprite_font_detail::JoinArabic(text.data(), nullptr, text.size(), full.Query(), two, 2), 2u);
    EXPECT_EQ(two[1].cp, 0xFEFCu);
    EXPECT_EQ(two[2].cp, 0xEEEEu);
}

// Random words over random fonts: every glyph is the character as given or
// a form the font has, and two neighbours agree about the join between them
// (a letter never reaches for a neighbour that does not reach back).
TEST(ArabicJoiningTest, NeighboursAgree) {
    const std::u32string alphabet = U"بالدءمىيَ\u200D\u200C ـأ";
    std::vector<char32_t> forms;
    for (const char32_t cp : alphabet)
        for (int f = 0; f < sprite_font_detail::kJoiningFormCount; ++f)
            if (const char32_t form = sprite_font_detail::PresentationFormOf(cp, static_cast<JoiningForm>(f)))
                forms.push_back(form);
    forms.insert(forms.end(), {0xFEFB, 0xFEFC, 0xFEF7, 0xFEF8});
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        Font font;
        for (const char32_t form : forms)
            if (random() % 4 == 0) font.missing.insert(form);
        std::u32string text(random() % 12, 0);
        for (char32_t& cp : text) cp = alphabet[random() % alphabet.size()];
        const std::vector<ArabicGlyph> glyphs = Join(text, font);
        // Each glyph's join before and after it; C shows no form, so it
        // takes whatever its neighbours do.
        struct Sides {
            bool before, after, either;
        };
        std::vector<Sides> sides;
        std::uint32_t last = 0;
        for (const ArabicGlyph& g : glyphs) {
            ASSERT_LT(g.source, text.size());
            EXPECT_GE(g.source, last) << "clusters go back";
            last = g.source;
            const char32_t given = text[g.source];
            const JoiningType type = JoiningTypeOf(given);
            if (g.cp != given) {
                EXPECT_EQ(font.missing.count(g.cp), 0u) << "a form the font lacks";
            }
            if (type == JoiningType::T) continue;
            if (g.components == 2) {
                EXPECT_EQ(given, 0x0644u);
                sides.push_back({g.cp == 0xFEFC || g.cp == 0xFEF8, false, false});
                continue;
            }
            Sides s{false, false, type == JoiningType::C};
            for (int f = 0; f < sprite_font_detail::kJoiningFormCount; ++f) {
                const auto form = static_cast<JoiningForm>(f);
                if (g.cp != sprite_font_detail::PresentationFormOf(given, form)) continue;
                s.before = form == JoiningForm::Final || form == JoiningForm::Medial;
                s.after = form == JoiningForm::Initial || form == JoiningForm::Medial;
            }
            sides.push_back(s);
        }
        for (std::size_t k = 1; k < sides.size(); ++k) {
            if (sides[k - 1].either || sides[k].either) continue;
            EXPECT_EQ(sides[k - 1].after, sides[k].before)
                << "between glyphs " << k - 1 << " and " << k << " of" << Show(std::vector<char32_t>(text.begin(), text.end()))
                << " shown as" << Show(CodePoints(glyphs));
        }
        if (HasFailure()) break;
    }
}

TEST(ArabicJoiningTest, JoiningTypes) {
    struct Case {
        char32_t cp;
        JoiningType type;
    };
    const Case cases[] = {
        {0x0627, JoiningType::R}, {0x0628, JoiningType::D}, {0x0621, JoiningType::U},
        {0x0640, JoiningType::C}, {0x200D, JoiningType::C}, {0x200C, JoiningType::U},
        {0x064E, JoiningType::T}, {0x0301, JoiningType::T},  // a mark ArabicShaping.txt does not list
        {0x200B, JoiningType::T}, {0x0041, JoiningType::U}, {0x0710, JoiningType::R},
        {0xA872, JoiningType::L}, {0x1E900, JoiningType::D}, {0xFE8F, JoiningType::U},
        {0x110000, JoiningType::U}, {0xFFFFFFFF, JoiningType::U},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoiningTypeOf(c.cp), c.type) << std::hex << static_cast<unsigned>(c.cp);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(ArabicJoiningTest, BadInputNeverBreaksIt) {
    const Font full;
    EXPECT_TRUE(Join(U"", full).empty());
    ArabicGlyph one[1];
    EXPECT_EQ(sprite_font_detail::JoinArabic(nullptr, nullptr, 5, full.Query(), one, 1), 0u);
    const char32_t beh = 0x0628;
    EXPECT_EQ(sprite_font_detail::JoinArabic(&beh, nullptr, 1, full.Query(), nullptr, 1), 0u);
    // No font query: nothing is drawn in a presentation form.
    EXPECT_EQ(sprite_font_detail::JoinArabic(&beh, nullptr, 1, GlyphQuery{}, one, 1), 1u);
    EXPECT_EQ(one[0].cp, beh);

    // Code points no font has: passed through, and they break joins.
    const std::u32string invalid = {0x0628, 0x110000, 0x0628, 0xFFFFFFFF, 0xD800, 0x0644};
    EXPECT_EQ(CodePoints(Join(invalid, full)),
              (std::vector<char32_t>{0xFE8F, 0x110000, 0xFE8F, 0xFFFFFFFF, 0xD800, 0xFEDD}));

    // Ten thousand marks: between two letters, between lam and alef, alone.
    const auto start = std::chrono::steady_clock::now();
    const std::u32string marks(10000, U'\u064E');
    const std::vector<ArabicGlyph> between = Join(U"ب" + marks + U"ب", full);
    ASSERT_EQ(between.size(), 10002u);
    EXPECT_EQ(between.front().cp, 0xFE91u);
    EXPECT_EQ(between.back().cp, 0xFE90u);
    EXPECT_EQ(between.back().source, 10001u);
    const std::vector<ArabicGlyph> ligature = Join(U"ل" + marks + U"ا", full);
    ASSERT_EQ(ligature.size(), 10001u);
    EXPECT_EQ(ligature.front().cp, 0xFEFBu);
    EXPECT_EQ(ligature.back().source, 0u);
    EXPECT_EQ(Join(marks, full).size(), 10000u);
    // Lams and alefs in every order, a long way.
    std::u32string mixed;
    for (int k = 0; k < 20000; ++k) mixed += k % 3 == 0 ? U"لل" : k % 3 == 1 ? U"َا" : U"\u200Dٍ";
    EXPECT_LE(Join(mixed, full).size(), mixed.size());
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST(ArabicJoiningTest, CommittedTableIsWhatTheDataGives) {
    unicode_test::ExpectCommittedTable("arabic", [](char32_t cp, std::size_t) {
        return sprite_font_detail::JoiningEntryOf(cp);
    });
}

}  // namespace
