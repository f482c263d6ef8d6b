// The batch's runs over textures a backend keeps as layers of one: quads of
// another layer (same filter and field state) join the run (no new draw
// call), anything else that differs begins one, and an empty room leaves no
// command behind. On a backend that samples several textures a call, plain
// quads of other textures join too while the call has units for them.
#include "quad_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gpu_texture.h"

namespace {

class Texture final : public GpuTexture {
public:
    explicit Texture(const void* group = nullptr, std::int32_t layer = 0) : GpuTexture(8, 8) {
        JoinGroup(group, layer);
    }
};

TEST(QuadBatchGroups, LayersOfOneGroupJoinOnlyRunsOfTheSameFilterAndField) {
    const int group = 0, other = 0;
    Texture page0(&group, 0), page1(&group, 1), page2(&group, 2), foreign(&other, 0), alone;
    FieldState field;
    field.kind = 1;
    field.range = 4.0f;
    FieldState outlined = field;
    outlined.effects.outlineWidth = 1.0f;
    struct Step {
        GpuTexture* texture;
        bool linear;
        const FieldState* field;
        bool newRun;  // a draw call begins
        bool added;   // a command begins
        bool joined;  // the last command draws in the run before it
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"pages of one font",
         {{&page0, false, nullptr, true, true, false},
          {&page1, false, nullptr, false, true, true},
          {&page0, false, nullptr, false, true, true},
          {&page0, false, nullptr, false, false, true},
          {&page2, false, nullptr, false, true, true}}},
        {"another filter", {{&page0, false, nullptr, true, true, false}, {&page1, true, nullptr, true, true, false}}},
        {"fields of one state join, of another not",
         {{&page0, true, &field, true, true, false},
          {&page1, true, &field, false, true, true},
          {&page2, true, &outlined, true, true, false},
          {&page0, true, nullptr, true, true, false}}},
        {"another group or none",
         {{&page0, false, nullptr, true, true, false},
          {&foreign, false, nullptr, true, true, false},
          {&alone, false, nullptr, true, true, false},
          {&page1, false, nullptr, true, true, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuadBatch batch;
        std::size_t commands = 0;
        for (const Step& step : c.steps) {
            bool newRun = false;
            ASSERT_NE(batch.Add(step.texture, step.linear, &newRun, step.field), nullptr);
            EXPECT_EQ(newRun, step.newRun);
            commands += step.added;
            ASSERT_EQ(batch.Commands().size(), commands);
            EXPECT_EQ(batch.Commands().back().joined, step.joined);
            EXPECT_EQ(batch.Commands().back().texture, step.texture);
        }
    }
}

TEST(QuadBatchGroups, AnEmptyRoomOnAnotherLayerLeavesNoCommand) {
    const int group = 0;
    Texture page0(&group, 0), page1(&group, 1);
    FieldState field;
    field.kind = 2;
    field.range = 6.0f;
    QuadBatch batch;
    std::size_t got = 0;
    ASSERT_NE(batch.Reserve(&page0, false, &field, 4, &got), nullptr);
    EXPECT_TRUE(batch.Commit(2));
    ASSERT_NE(batch.Reserve(&page1, false, &field, 4, &got), nullptr);
    EXPECT_FALSE(batch.Commit(0));
    ASSERT_EQ(batch.Commands().size(), 1u);
    // The run stays open: the next room on the other layer joins it.
    ASSERT_NE(batch.Reserve(&page1, false, &field, 4, &got), nullptr);
    EXPECT_FALSE(batch.Commit(3));
    ASSERT_EQ(batch.Commands().size(), 2u);
    EXPECT_TRUE(batch.Commands()[1].joined);
    EXPECT_EQ(batch.Commands()[1].first, 2u);
    EXPECT_EQ(batch.Commands()[1].count, 3u);
    EXPECT_EQ(batch.Quads(), 5u);
    // Both draw with the run's field state, which the withdrawn room left alone.
    EXPECT_EQ(batch.Commands()[1].field, batch.Commands()[0].field);
    EXPECT_TRUE(batch.Field(batch.Commands()[1]) == field);
}

TEST(QuadBatchCalls, PlainTexturesJoinWhileTheCallHasUnits) {
    const int group = 0, other = 0;
    Texture a, b, c, d, page0(&group, 0), page1(&group, 1), foreign(&other, 0);
    FieldState field;
    field.kind = 1;
    field.range = 4.0f;
    struct Step {
        GpuTexture* texture;
        bool linear;
        const FieldState* field;
        bool newRun;
        std::uint8_t unit;  // of the last command
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"three units, then a new call",
         {{&a, false, nullptr, true, 0},
          {&b, false, nullptr, false, 1},
          {&a, false, nullptr, false, 0},
          {&c, false, nullptr, false, 2},
          {&d, false, nullptr, true, 0},
          {&c, false, nullptr, false, 1}}},
        {"one group's layers beside them",
         {{&a, false, nullptr, true, 0},
          {&page1, false, nullptr, false, kGroupUnit},
          {&b, false, nullptr, false, 1},
          {&page0, false, nullptr, false, kGroupUnit},
          {&foreign, false, nullptr, true, kGroupUnit},
          {&a, false, nullptr, false, 0}}},
        {"another filter", {{&a, false, nullptr, true, 0}, {&b, true, nullptr, true, 0}}},
        {"fields keep to their texture's layers",
         {{&a, true, &field, true, 0},
          {&b, true, &field, true, 0},
          {&page0, true, &field, true, kGroupUnit},
          {&page1, true, &field, false, kGroupUnit},
          {&a, true, nullptr, true, 0}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QuadBatch batch;
        batch.JoinTextures(3);
        for (const Step& step : test.steps) {
            bool newRun = false;
            ASSERT_NE(batch.Add(step.texture, step.linear, &newRun, step.field), nullptr);
            EXPECT_EQ(newRun, step.newRun);
            EXPECT_EQ(batch.Commands().back().joined, !step.newRun);
            EXPECT_EQ(batch.Commands().back().unit, step.unit);
        }
    }
}

// A room that began a call and was given back empty leaves the call before
// open with the units it had: a texture already there keeps its unit.
TEST(QuadBatchCalls, AWithdrawnRoomLeavesTheCallsUnits) {
    Texture a, b, x;
    QuadBatch batch;
    batch.JoinTextures(8);
    std::size_t got = 0;
    ASSERT_NE(batch.Reserve(&a, false, nullptr, 4, &got), nullptr);
    EXPECT_TRUE(batch.Commit(1));
    ASSERT_NE(batch.Reserve(&b, false, nullptr, 4, &got), nullptr);
    EXPECT_FALSE(batch.Commit(1));
    ASSERT_NE(batch.Reserve(&x, true, nullptr, 4, &got), nullptr);
    EXPECT_FALSE(batch.Commit(0));
    ASSERT_NE(batch.Reserve(&a, false, nullptr, 4, &got), nullptr);
    EXPECT_FALSE(batch.Commit(1));
    ASSERT_EQ(batch.Commands().size(), 3u);
    EXPECT_EQ(batch.Commands()[1].unit, 1u);
    EXPECT_TRUE(batch.Commands()[2].joined);
    EXPECT_EQ(batch.Commands()[2].unit, 0u);
}

}  // namespace
