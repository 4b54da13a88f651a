// The function factory and the header every function shares: which objects become which
// function, the messages of malformed ones, the eight-input/eight-output bounds, and Identity.
#include "engine/page/tests/FunctionTestDoc.h"

#include "engine/page/function/IdentityFunction.h"

namespace {

using namespace function_test;

// Eight pairs are the most a Domain or Range may hold; appending one more pair makes the smallest
// array that is refused.
const std::string kEightPairs = "0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1";

TEST(Function, MalformedObjectsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* name;
        std::string body;
        std::string message;
    };
    // /Identity is accepted as a name, as a later test shows, while another name is reported as a
    // missing type. The type must be an integer, so 2.0 fails although its value is whole. The
    // cases with bad arrays carry an otherwise usable type 2 header, which leaves the array as the
    // cause.
    const Case cases[] = {
        {"integer", "5", "Expected function dictionary or stream"},
        {"string", "(abc)", "Expected function dictionary or stream"},
        {"other name", "/Linear", "Function type is missing or wrong type"},
        {"no type", "<< /Domain [0 1] >>", "Function type is missing or wrong type"},
        {"real type", "<< /FunctionType 2.0 /Domain [0 1] /N 1 >>", "Function type is missing or wrong type"},
        {"type 1", "<< /FunctionType 1 /Domain [0 1] >>", "Unimplemented function type: 1"},
        {"type 7", "<< /FunctionType 7 /Domain [0 1] >>", "Unimplemented function type: 7"},
        {"no domain", "<< /FunctionType 2 /N 1 >>", "Function is missing domain"},
        {"domain not array", "<< /FunctionType 2 /Domain 1 /N 1 >>", "Function is missing domain"},
        {"nine inputs", "<< /FunctionType 2 /Domain [" + kEightPairs + " 0 1] /N 1 >>",
         "Functions with more than 8 inputs are unsupported"},
        {"domain name", "<< /FunctionType 2 /Domain [0 /One] /N 1 >>", "Illegal value in function domain array"},
        {"nine outputs", "<< /FunctionType 2 /Domain [0 1] /Range [" + kEightPairs + " 0 1] /N 1 >>",
         "Functions with more than 8 outputs are unsupported"},
        {"range string", "<< /FunctionType 2 /Domain [0 1] /Range [0 (1)] /N 1 >>",
         "Illegal value in function range array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildError(DictDoc(c.body)), "Invalid Function: " + c.message);
    }
}

TEST(Function, InvalidFunctionIsAnOrelException)
{
    // The handler names the base class, so this also checks that code knowing only OrelException
    // receives the full message.
    try {
        DictDoc("<< /FunctionType 9 /Domain [0 1] >>").Create(10);
        // Reached if Create returns normally; without it the test would pass when nothing is
        // thrown.
        FAIL() << "no exception";
    } catch (const OrelException& e) {
        EXPECT_STREQ(e.What(), "Invalid Function: Unimplemented function type: 9");
        EXPECT_NE(dynamic_cast<const Function::Exception*>(&e), nullptr);
    }
}

TEST(Function, HeaderTakesEightInputsAndOutputs)
{
    // An odd element at the end is not a pair and is ignored.
    FunctionDoc doc(Document().Stream(10, "/FunctionType 4 /Domain [" + kEightPairs + " 5] /Range [" +
                                              kEightPairs + "]",
                                      "{ }"));
    // Domain has 17 elements, which make eight pairs and a leftover 5, so the count stays at the
    // limit instead of exceeding it.
    std::unique_ptr<Function> function = doc.Create(10);
    ASSERT_TRUE(function);
    EXPECT_EQ(function->InputCount(), 8);
    EXPECT_EQ(function->OutputCount(), 8);
    EXPECT_TRUE(function->HasRange());
    // An empty program leaves its inputs on the stack, and they become the outputs in the same
    // order. The last one, 1.5, comes out as 1, the upper end of its Range pair.
    EXPECT_EQ(Evaluate(*function, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 1.5}, 8),
              (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 1}));
}

TEST(Function, ReferencedEntriesAreFollowed)
{
    // References stand in three places: for a whole array, for an element inside an array and for
    // a number.
    FunctionDoc doc(Document()
                        .Object(10, "<< /FunctionType 2 /Domain 11 0 R /C1 [12 0 R] /N 13 0 R >>")
                        .Object(11, "[0 1]")
                        .Object(12, "4")
                        .Object(13, "2"));
    std::unique_ptr<Function> function = doc.Create(10);
    ASSERT_TRUE(function);
    // C0 is absent and defaults to 0, so the result is 0 + 0.5^2 * (4 - 0) = 1. An exponent or C1
    // that was not resolved would change it.
    EXPECT_DOUBLE_EQ(Evaluate(*function, {0.5}, 1)[0], 1.0);
}

TEST(Function, IdentityCopiesEightValues)
{
    std::unique_ptr<Function> function = DictDoc("/Identity").Create(10);
    ASSERT_TRUE(function);
    EXPECT_NE(dynamic_cast<IdentityFunction*>(function.get()), nullptr);
    EXPECT_EQ(function->InputCount(), 8);
    EXPECT_EQ(function->OutputCount(), 8);
    // Having no Range means that nothing is clipped, so -1 and 7 must come back as they went in.
    EXPECT_FALSE(function->HasRange());
    const std::vector<double> in = {-1, 0.5, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(Evaluate(*function, in, 8), in);

    std::unique_ptr<Function> copy(function->Clone());
    // The copy has to work after the original is gone, as callers own the two separately.
    function.reset();
    EXPECT_EQ(Evaluate(*copy, in, 8), in);
}

} // namespace
