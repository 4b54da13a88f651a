/*
 * Checks the node that holds parsed PDF values: its fresh state, deep copies, key lookup,
 * conversion to a number and the release of very long lists. Parse turns a text into a tree, and
 * the tests walk it through child for the first element and next for the following ones.
 */
#include "htmlengine/reader/objects/PdfLexer.h"
#include "htmlengine/reader/objects/PdfObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace glean;

namespace {

// The source and lexer end with this call while the node lives on, so the tree must not depend on
// them. The result of ParseObject is not checked; callers pass a text that holds an object.
std::unique_ptr<CPdfObject> Parse(const std::string& text)
{
    CMemoryByteSource source(text.data(), static_cast<int32_t>(text.size()));
    CPdfLexer lexer(&source);
    auto object = std::make_unique<CPdfObject>();
    lexer.ParseObject(object.get(), true, false);
    return object;
}

TEST(PdfObject, FreshNodeAndDeepCopy)
{
    CPdfObject fresh;
    EXPECT_EQ(fresh.objNum, -1);
    EXPECT_EQ(fresh.genNum, -1);
    EXPECT_EQ(fresh.type, kPdfNothing);
    EXPECT_EQ(fresh.length, -1);
    EXPECT_FALSE(fresh.next || fresh.child || fresh.entries);

    auto array = Parse("[1 (a\\000b) /N]");
    CPdfObject copy;
    // Copying the first element brings its siblings along, because next is followed by default;
    // passing false, as below, copies one node alone.
    copy.CopyFrom(array->child);
    ASSERT_TRUE(copy.next && copy.next->next);
    EXPECT_EQ(copy.text, "1");
    EXPECT_EQ(copy.next->length, 3); // the zero byte is kept and counted
    EXPECT_EQ(copy.next->text, std::string("a\0b", 3));
    EXPECT_EQ(copy.next->next->text, "N");

    CPdfObject alone;
    alone.CopyFrom(array->child, false);
    EXPECT_EQ(alone.next, nullptr);

    auto dict = Parse("<< /A 1 /B [2 3] /A 4 >>");
    CPdfObject dictCopy;
    dictCopy.CopyFrom(dict.get());
    EXPECT_EQ(DictLookup(&dictCopy, "A")->text, "1"); // the first of a repeated key
    EXPECT_EQ(DictLookup(&dictCopy, "B")->child->next->text, "3");
    EXPECT_EQ(DictLookup(&dictCopy, "a"), nullptr);
    CPdfObject* out = nullptr;
    EXPECT_FALSE(DictLookup(array.get(), &out, "A"));
    EXPECT_EQ(out, nullptr);
}

TEST(PdfObject, NumberValues)
{
    struct Case {
        const char* text;
        double value;
    };
    // Whole numbers wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1. Reading stops at a second
    // point, and text without digits is 0.
    for (const Case& c : {Case{"12", 12.0}, {"-.5", -0.5}, {"3.", 3.0}, {"+7", 7.0}, {"4294967297", 1.0},
                          {"-2147483648", -2147483648.0}, {"1.5.3", 1.5}, {"abc", 0.0}, {"", 0.0}}) {
        SCOPED_TRACE(c.text);
        CPdfObject node;
        node.SetText(c.text, std::strlen(c.text));
        EXPECT_DOUBLE_EQ(ObjectNumberValue(&node), c.value);
    }
}

TEST(PdfObject, LongListsAreFreedWithoutRecursion)
{
    auto head = std::make_unique<CPdfObject>();
    CPdfObject* tail = head.get();
    for (int i = 0; i < 200000; ++i) {
        // Each node owns the one after it, so releasing the head has to free all 200000. The copy
        // walks the same length and is freed at the end of the test.
        tail->next = new CPdfObject;
        tail = tail->next;
    }
    CPdfObject copy;
    copy.CopyFrom(head.get());
    head.reset(); // would overflow the stack if release recursed along next
    SUCCEED();
}

} // namespace
