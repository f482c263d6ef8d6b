// The caches' table of hashes: hashes that share their home slots (and
// runs that wrap past the table's end) stay findable as others are erased
// and the table grows.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "hash_slots.h"

namespace {

using sprite_font_detail::HashSlots;

TEST(HashSlots, CollidingHashesStayFindableThroughErasesAndGrowth) {
    // Low bits alike (one home slot), near the table's end (runs wrap), and spread.
    const auto hashOf = [](std::uint64_t i) -> std::uint64_t {
        switch (i % 3) {
            case 0: return (i << 32) | 5;
            case 1: return (i << 32) | 62;
            default: return i * 0x9E3779B97F4A7C15ull;
        }
    };
    HashSlots<int> table;
    std::vector<int> values(300);
    std::vector<bool> in(values.size(), false);
    for (int round = 0; round < 3; ++round) {
        for (std::uint64_t i = 0; i < values.size(); ++i) {
            if (in[i]) continue;
            ASSERT_TRUE(table.Insert(hashOf(i), &values[i]));
            in[i] = true;
        }
        // Every second, then every third of what is left, goes.
        for (std::uint64_t i = static_cast<std::uint64_t>(round); i < values.size(); i += 2 + round) {
            if (!in[i]) continue;
            table.Erase(hashOf(i));
            in[i] = false;
        }
        std::size_t count = 0;
        for (std::uint64_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(table.Find(hashOf(i)), in[i] ? &values[i] : nullptr) << "round " << round << ", " << i;
            count += in[i];
        }
        EXPECT_EQ(table.Count(), count);
    }
    table.Erase(12345);  // absent: nothing happens
    table.Clear();
    EXPECT_EQ(table.Find(hashOf(1)), nullptr);
    EXPECT_EQ(table.Count(), 0u);
}

}  // namespace
