// The check every Unicode property's test makes of its committed table
// (engine/unicode/*_table.inc): the generator's library makes it again from
// Unicode's data (Debian: unicode-data; skipped without it), the text must
// be the committed file's, and the engine's lookup must give every code
// point the value the generator put in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "properties.h"
#include "ucd.h"

namespace unicode_test {

// lookup(cp, k): the engine's value of cp in the property's k-th table.
template <typename Lookup>
void ExpectCommittedTable(const std::string& property, Lookup&& lookup) {
    namespace fs = std::filesystem;
    const unicode_tables::Property* p = nullptr;
    for (const auto& candidate : unicode_tables::kProperties)
        if (property == candidate.name) p = &candidate;
    ASSERT_NE(p, nullptr) << property;
    if (!fs::exists(fs::path(UNICODE_DATA_DIR) / "UnicodeData.txt"))
        GTEST_SKIP() << UNICODE_DATA_DIR << " holds no Unicode data (Debian: unicode-data)";
    unicode_tables::Table made;
    std::string error;
    ASSERT_TRUE(p->generate(UNICODE_DATA_DIR, made, error)) << error;
    std::ifstream in(fs::path(UNICODE_TABLE_DIR) / p->file, std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(committed.empty());
    EXPECT_TRUE(made.text == committed) << "engine/unicode/" << p->file
                                        << " is stale: build regenerate-unicode-tables";
    ASSERT_FALSE(made.values.empty());
    for (std::size_t k = 0; k < made.values.size(); ++k) {
        int wrong = 0;
        for (char32_t cp = 0; cp < unicode_tables::kCodePoints; ++cp)
            if (static_cast<unsigned>(lookup(cp, k)) != made.values[k][cp] && ++wrong <= 10)
                ADD_FAILURE() << p->file << " table " << k << ": U+" << std::hex << static_cast<std::uint32_t>(cp)
                              << " is " << static_cast<unsigned>(lookup(cp, k)) << ", not "
                              << static_cast<unsigned>(made.values[k][cp]);
        EXPECT_EQ(wrong, 0) << p->file << " table " << k;
    }
}

}  // namespace unicode_test
