// End to end over real files: every function object of the corpus (an indirect object or a
// direct dictionary inside one that has a FunctionType) is built without an exception and
// evaluates at the ends and middle of its domain. Files that are absent make the tests skip.
#include "engine/page/function/Function.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {



struct Walk {
    int number;
    std::vector<CosObjRef>* found;
    int depth;
};

void Visit(CosObjRef object, Walk walk);

bool VisitChild(CosObjRef first, CosObjRef second, void* user1, void*)
{
    const Walk& walk = *static_cast<const Walk*>(user1);
    // A dictionary's callback gets the key and the value; an array's gets the element.
    CosObjRef child = CosGetType(second) != kCosTypeNone ? second : first;
    // Referenced objects are visited on their own.
    if (CosGetObjNum(child) == walk.number)
        Visit(child, {walk.number, walk.found, walk.depth + 1});
    return true;
}

void Visit(CosObjRef object, Walk walk)
{
    if (walk.depth > 32)
        return;
    int type = CosGetType(object);
    CosObjRef dict = object;
    if (type == kCosTypeStream)
        CosStreamGetDict(dict, object);
    else if (type != kCosTypeDict && type != kCosTypeArray)
        return;
    if (type != kCosTypeArray && CosDictHasKey(dict, "FunctionType"))
        walk.found->push_back(object);
    CosEnumerate(type == kCosTypeArray ? object : dict, &VisitChild, &walk, nullptr);
}

class FunctionCorpus : public testing::TestWithParam<std::string> {};

TEST_P(FunctionCorpus, EveryFunctionBuildsAndEvaluates)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus";
    std::u16string path = platform::Utf8ToUtf16(GetParam());
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), "\0");
    CosDoc& reader = *doc.Context()->doc;

    std::vector<CosObjRef> functions;
    for (int number = 1; number < reader.GetTableSize(); ++number) {
        try {
            CosObjRef object(new CosObjectContainer(reader.GetObject(number).release(), doc));
            Visit(object, {number, &functions, 0});
        } catch (const CosException&) {
            // Free and unreadable objects are the reader's business.
        }
    }
    for (const CosObjRef& object : functions) {
        SCOPED_TRACE("object " + std::to_string(CosGetObjNum(object)));
        try {
            std::unique_ptr<Function> function(CreateFunction(object));
            ASSERT_TRUE(function);
            for (double at : {0.0, 0.5, 1.0}) {
                double in[function_limits::kMaxArity], out[function_limits::kMaxArity];
                for (int i = 0; i < function_limits::kMaxArity; ++i)
                    in[i] = function->DomainMin(i) + at * (function->DomainMax(i) - function->DomainMin(i));
                function->Transform(in, out);
            }
        } catch (const OrelException& e) {
            ADD_FAILURE() << e.What();
        }
    }
    RecordProperty("functions", static_cast<int>(functions.size()));
}

INSTANTIATE_TEST_SUITE_P(Files, FunctionCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
