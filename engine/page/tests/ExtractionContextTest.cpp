/*
 * Checks the state an extraction context starts with and what happens to the objects it holds. The
 * first test reads the members straight after construction; the second fills two lists, takes the
 * page out and then lets the context go out of scope.
 */
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCPath.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ExtractionContextTest, StartValues)
{
    ExtractionContext context(0x4001, "res", 50000);
    EXPECT_EQ(context.options, 0x4001);
    EXPECT_EQ(context.imageLimit, 50000);
    EXPECT_EQ(context.result, 0);
    EXPECT_EQ(context.status, 0);
    for (int counter : {context.fontCounter, context.phraseCounter, context.pathCounter, context.imageCounter,
                        context.objectCounter, context.letterCounter})
        EXPECT_EQ(counter, 1);
    EXPECT_EQ(context.spaceKeyCount, 0);
    EXPECT_EQ(context.grid, nullptr);
    EXPECT_EQ(context.rotationMatrix, nullptr);
    EXPECT_EQ(context.appearanceMatrix, nullptr);
    EXPECT_TRUE(context.clipRegion.IsEmpty());
    EXPECT_FALSE(context.singleGlyphType3Guard);
    EXPECT_NE(context.Page(), nullptr);
    EXPECT_EQ(context.cmapCache.GetFolder(), "res");
    EXPECT_TRUE(context.rasteriserFolder.empty());
}

TEST(ExtractionContextTest, OwnsWhatItHoldsAndHandsThePageOver)
{
    // Declared outside the inner block so that the page outlives the context. If the context still
    // deleted the page after ReleasePage, this pointer would delete it a second time.
    std::unique_ptr<CEDOCPage> page;
    {
        ExtractionContext context(0, "", 0);
        context.regions.AddTail(new CDocRegion(CEDOCPath(), 0xFFFFFF));
        context.objectStack.AddTail(new CDocRegion(CEDOCPath(), 0xFFFFFF));
        context.objectStack.AddTail(new CDocRegion(CEDOCPath(), 0xFFFFFF));
        page.reset(context.ReleasePage());
        EXPECT_EQ(context.Page(), nullptr);
    }
    EXPECT_NE(page, nullptr);
}

} // namespace
