// The calculator's token chain: depths, parent links and block tokens.
#include "htmlengine/reader/graphics/CalcTokenList.h"
#include "htmlengine/reader/graphics/PdfFunction.h"

#include <gtest/gtest.h>

using namespace glean;

// Closing braces leave no token of their own, so the nine words of this code give seven rows. A
// block token has the depth of the code around it, and its contents sit one level deeper with that
// block as their parent.
TEST(CalcTokenList, DepthsParentsAndBlocks)
{
    CReaderLimits limits;
    CPostScriptFunction function(limits);
    function.code = "{ 2 mul { 1 add } if }";
    ASSERT_TRUE(function.Tokenize());
    struct Expected {
        const char* text;
        int depth;
        const char* parent; // text of the parent, "" for none
    };
    const Expected expected[] = {
        {"{", 0, ""}, {"2", 1, "{"}, {"mul", 1, "{"}, {"{", 1, "{"}, {"1", 2, "{"}, {"add", 2, "{"}, {"if", 1, "{"},
    };
    const CalcToken* t = function.tokens.first;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, e.text);
        EXPECT_EQ(t->depth, e.depth);
        EXPECT_EQ(t->parent ? t->parent->text : std::string(), e.parent);
        t = t->next;
    }
    // The chain has to end where the table does; extra tokens would pass the loop unnoticed.
    EXPECT_EQ(t, nullptr);
    // Each block token leads to its first inner token.
    EXPECT_EQ(function.tokens.first->block->text, "2");
    // Three steps from the outer brace pass "2" and "mul" and stop at the inner brace.
    EXPECT_EQ(function.tokens.first->next->next->next->block->text, "1");
}

TEST(CalcTokenList, EmptyListAndEmptyText)
{
    CalcTokenList list;
    std::string text;
    int32_t type = 0, depth = 0;
    EXPECT_FALSE(list.Next(text, &type, &depth));

    list.Append(4, "", 0, 0);
    list.Append(2, "12", 2, 1);
    list.Rewind();
    // A token with empty text still returns true, so the end of the list is told by the return
    // value, not by the text.
    ASSERT_TRUE(list.Next(text, &type, &depth));
    EXPECT_EQ(text, "");
    EXPECT_EQ(list.first->length, 0);
    ASSERT_TRUE(list.Next(text, &type, &depth));
    EXPECT_EQ(text, "12");
    EXPECT_EQ(type, 2);
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(list.Next(text, &type, &depth));
}

TEST(CalcTokenList, EmptyBlocksStayApart)
{
    CReaderLimits limits;
    CPostScriptFunction function(limits);
    function.code = "{ {} { } ifelse }";
    ASSERT_TRUE(function.Tokenize());
    int blocks = 0;
    for (const CalcToken* t = function.tokens.first; t; t = t->next)
        if (t->type == kCalcBlock && t->depth == 1) {
            // The depth test leaves out the enclosing brace, which is at depth 0. A block with
            // nothing inside keeps a null block pointer.
            ++blocks;
            EXPECT_EQ(t->block, nullptr);
        }
    EXPECT_EQ(blocks, 2);
}
