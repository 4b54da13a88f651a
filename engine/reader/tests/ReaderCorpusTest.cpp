// End-to-end over real files: page counts agree with poppler's pdfinfo, every object reads and
// every stream whose filters we decode decodes. Files that are absent make the tests skip.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Collects what the command writes to standard output. A command that cannot be started gives an
// empty string, and the exit status is dropped, so callers judge by the text.
std::string Run(const std::string& command)
{
    std::string output;
    // The deleter closes the pipe on every return and is not called for a null pointer, so a
    // failed popen needs no special care.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, n);
    return output;
}

// Gives -1 when no page count is found. That includes a missing pdfinfo, since the shell's
// complaint goes to /dev/null and the output stays empty.
int PopplerPageCount(const std::string& path)
{
    std::string output = Run("pdfinfo '" + path + "' 2>/dev/null");
    // The newline ties the match to the start of a line, so a title containing "Pages:" is not
    // taken for the count. The first line has no newline before it and is tested separately.
    auto at = output.find("\nPages:");
    if (output.rfind("Pages:", 0) == 0)
        at = 0;
    else if (at == std::string::npos)
        return -1;
    else
        ++at;
    // Skips the six characters of "Pages:"; stoi passes over the blanks, so "Pages:   12" gives
    // 12.
    return std::stoi(output.substr(at + 6));
}

CosDocRef OpenCorpusFile(const std::string& path)
{
    std::u16string wide = platform::Utf8ToUtf16(path);
    CosDocRef doc;
    CosOpenDocument(doc, wide.c_str(), "\0");
    return doc;
}

// Filters whose decoders are built in; streams with others are left undecoded.
bool UsesOnlyKnownFilters(const CosStream& stream)
{
    CosObjOwner filter = stream.Dict().Get("Filter", true);
    // No filter means the data is stored as it is, so there is nothing to refuse.
    if (!filter)
        return true;
    // GetText may give null, which std::string cannot be built from. For a single name the text is
    // replaced by the name below.
    std::string text(filter->GetText() ? std::string(filter->GetText(), filter->GetLength()) : std::string());
    if (auto* name = CosAs<CosName>(filter))
        text = name->GetName();
    // JBIG2 images take the rasteriser's road.
    for (const char* unknown : {"JBIG2"})
        if (text.find(unknown) != std::string::npos)
            return false;
    return true;
}

// The parameter is a file path, and an empty one stands for having no corpus. Skipping in SetUp
// keeps the test body from running, so the tests need not check the path again.
class ReaderCorpus : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (GetParam().empty())
            GTEST_SKIP() << "no corpus folder";
    }
};

TEST_P(ReaderCorpus, PageCountMatchesPoppler)
{
    int expected = PopplerPageCount(GetParam());
    if (expected < 0)
        GTEST_SKIP() << "pdfinfo unavailable";
    EXPECT_EQ(CosDocGetPageCount(OpenCorpusFile(GetParam())), expected);
}

TEST_P(ReaderCorpus, EveryObjectReadsAndStreamsDecode)
{
    CosDocRef doc = OpenCorpusFile(GetParam());
    // The reader belongs to the open document, so doc has to stay in scope for the whole loop.
    CosDoc& reader = *doc.Context()->doc;
    int streams = 0;
    // Covers every number in the table, entry 0 included: reading must not throw even where no
    // object is stored.
    for (int i = 0; i < reader.GetTableSize(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        CosObjOwner object;
        // Asserts instead of expecting, because the lines below use the object.
        ASSERT_NO_THROW(object = reader.GetObject(i));
        auto* stream = CosAs<CosStream>(object);
        if (stream && UsesOnlyKnownFilters(*stream)) {
            EXPECT_NO_THROW(stream->Decode(true));
            ++streams;
        }
    }
    // With an empty table the loop would check nothing and still pass.
    EXPECT_GT(reader.GetTableSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

TEST(ReaderCorpusDamaged, BrokenXrefIsRefusedAtOnce)
{
    std::string path = testsupport::CorpusPdf("broken-xref.pdf");
    if (!fs::exists(path))
        GTEST_SKIP();
    // The exception has to come from opening itself, not from a later read of an object.
    EXPECT_THROW(OpenCorpusFile(path), CosDoc::InvalidPDFFile);
}

} // namespace
