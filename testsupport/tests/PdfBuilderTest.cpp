/*
 * Checks the bytes PdfBuilder produces, both directly and by running the qpdf command-line tool on
 * them. One table of undamaged documents feeds the offset test and the qpdf tests, so a new row is
 * covered by both. Damage is checked twice over: by the message qpdf gives for it, and by
 * comparing the bytes with an undamaged build. The tests that run qpdf skip themselves when it is
 * absent.
 */
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace testsupport {
namespace {

using Form = PdfBuilder::XrefForm;

// An exit code of -1 means that the command could not be started or did not exit normally. The
// output holds standard output and standard error together.
struct QpdfResult {
    int exitCode = -1;
    std::string output;
};

// Null when the build did not define TIDE_QPDF or nothing exists at that path. Callers must test
// for it before RunQpdf, which makes a std::string of the result.
const char* QpdfPath()
{
#ifdef TIDE_QPDF
    if (std::filesystem::exists(TIDE_QPDF))
        return TIDE_QPDF;
#endif
    return nullptr;
}

// Runs the outside checker on `bytes`; `args` go before the file name.
QpdfResult RunQpdf(const std::string& args, const std::string& bytes)
{
    // The process id keeps parallel test processes apart, the counter keeps the calls within one
    // process apart.
    static int counter = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("pdfbuilder-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".pdf");
    {
        // The inner block closes the file, so its bytes are flushed before qpdf opens it.
        std::ofstream file(path, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    QpdfResult result;
    const std::string command = std::string(QpdfPath()) + " " + args + " '" + path.string() + "' 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.output.append(buffer, got);
        // pclose gives a wait status, not the exit code, which has to be unpacked from it.
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove(path);
    return result;
}

// The tests rely on this numbering: objects 1 to 6 are taken, 4 is a content stream, 5 a page, and
// 7 is the first free number.
PdfBuilder TwoPages()
{
    PdfBuilder b;
    b.MinimalDocument({"0 0 m 100 100 l S", "BT ET"});
    return b;
}

// Object 4 changed and object 7 (an info dictionary) added in an update.
PdfBuilder& AddUpdate(PdfBuilder& b, Form form)
{
    // Update comes first, so that what follows belongs to the new section and object 4 may be
    // given again; within one section a repeated number throws.
    b.Update().Xref(form, true).Stream(4, "", "1 0 0 RG 0 0 m 50 50 l S").Object(7, "<< /Title (Updated) >>").Info(7);
    return b;
}

// Holds a function instead of a finished builder, so each test starts from a fresh one.
struct Variant {
    const char* name;
    std::function<PdfBuilder()> make;
};

// QpdfSeesTheUpdatedObjects finds some rows by name, so renaming one means changing that list too.
// Object numbers stay at 12 or below, the highest the offset test tries.
const Variant kGoodVariants[] = {
    {"classic", [] { return TwoPages(); }},
    {"classic 19-byte entries", [] { return TwoPages().TableEntryEnd("\n"); }},
    {"classic with trailer extras",
     [] {
         return TwoPages()
             .Object(7, "<< /Producer (test) >>")
             .Info(7)
             .Id("0123456789abcdef", "fedcba9876543210")
             .TrailerEntries("/Custom true")
             .Version("1.4");
     }},
    {"compressed contents", [] { return PdfBuilder().MinimalDocument({"BT ET", "0 0 m 9 9 l S"}, true); }},
    {"xref stream", [] { return TwoPages().Xref(Form::Stream); }},
    {"compressed xref stream", [] { return TwoPages().Xref(Form::Stream, true); }},
    {"object streams",
     [] { return TwoPages().Xref(Form::Stream, true).ObjectStream(10, {1, 2}).ObjectStream(11, {5, 3}, false); }},
    {"hybrid", [] { return TwoPages().Xref(Form::Hybrid).ObjectStream(10, {2, 3, 5}); }},
    {"hybrid without object streams", [] { return TwoPages().Xref(Form::Hybrid); }},
    {"update classic", [] {
         // AddUpdate takes a non-const reference, which a temporary cannot bind to, hence the
         // local; the return copies it.
         auto b = TwoPages();
         return AddUpdate(b, Form::Table);
     }},
    {"update stream over classic", [] {
         auto b = TwoPages();
         return AddUpdate(b, Form::Stream);
     }},
    {"two updates with object streams",
     [] {
         auto b = TwoPages().Xref(Form::Stream).ObjectStream(10, {1, 2});
         AddUpdate(b, Form::Stream).ObjectStream(11, {7});
         // The page tree now lists only page 5, but object 4 can still be read by its number, as
         // the test of updated objects does.
         b.Update().Object(2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>").ObjectStream(12, {2});
         return b;
     }},
    {"update hybrid", [] {
         auto b = TwoPages().Xref(Form::Hybrid).ObjectStream(10, {3});
         AddUpdate(b, Form::Hybrid).ObjectStream(11, {7});
         return b;
     }},
    {"prefix", [] { return TwoPages().Prefix(std::string("junk before the header\n\0\x01\x02\n", 27)); }},
    {"prefix with xref stream and update", [] {
         auto b = TwoPages().Prefix("JUNK JUNK\r\n").Xref(Form::Stream).ObjectStream(10, {1});
         return AddUpdate(b, Form::Stream);
     }},
};

std::string Tail(const std::string& bytes, std::size_t from)
{
    return bytes.substr(from, 24);
}

TEST(PdfBuilder, OffsetsPointAtWhatTheyName)
{
    for (const Variant& v : kGoodVariants) {
        SCOPED_TRACE(v.name);
        const PdfBuilder b = v.make();
        const std::string bytes = b.Build();
        // The builder's offsets count from the header, not from the start of the file, so with a
        // prefix of 11 bytes each must be raised by 11 to index `bytes`.
        const std::size_t header = bytes.find("%PDF-1.");
        ASSERT_NE(header, std::string::npos);
        int found = 0;
        for (int n = 1; n <= 12; ++n) {
            // ObjectOffset throws for numbers not in use and for objects packed in an object
            // stream; those are passed over.
            try {
                const std::size_t at = header + b.ObjectOffset(n);
                // The space is part of the comparison so that object 1 is not mistaken for object
                // 10.
                EXPECT_EQ(bytes.substr(at, std::to_string(n).size() + 1), std::to_string(n) + " ") << n;
                EXPECT_EQ(bytes.compare(bytes.find(' ', at + 1) + 1, 5, "0 obj"), 0) << Tail(bytes, at);
                ++found;
            } catch (const std::out_of_range&) {
            }
        }
        // Guards against the catch above swallowing every number and the loop checking nothing.
        EXPECT_GE(found, 2);
        for (int section = 0; section < b.SectionCount(); ++section) {
            const std::size_t at = header + b.XrefOffset(section);
            const bool table = bytes.compare(at, 5, "xref\n") == 0;
            // The type must come before the next endobj, or it belongs to a later object. A
            // missing type gives npos, the largest value, and so compares false.
            const bool stream = bytes.find("/Type /XRef", at) < bytes.find("endobj", at);
            EXPECT_TRUE(table || stream) << Tail(bytes, at);
        }
        // Each section may end with its own startxref, and a reader starts from the last. The 10
        // skips the keyword and its newline; stoull stops at the newline after the digits.
        const std::size_t last = bytes.rfind("startxref\n");
        EXPECT_EQ(std::stoull(bytes.substr(last + 10)), b.XrefOffset());
        EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
    }
}

TEST(PdfBuilder, QpdfAcceptsEveryGoodVariant)
{
    if (!QpdfPath())
        GTEST_SKIP() << "qpdf not installed";
    for (const Variant& v : kGoodVariants) {
        SCOPED_TRACE(v.name);
        const QpdfResult r = RunQpdf("--check", v.make().Build());
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // A file that qpdf only accepts with a complaint fails here as well.
        EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    }
}

// --check passes a file whose update is ignored; reading the changed objects proves the chain.
TEST(PdfBuilder, QpdfSeesTheUpdatedObjects)
{
    if (!QpdfPath())
        GTEST_SKIP() << "qpdf not installed";
    for (const char* name : {"update classic", "update stream over classic", "two updates with object streams",
                             "update hybrid", "prefix with xref stream and update"}) {
        SCOPED_TRACE(name);
        // The end check that follows must stay ahead of `v->make()`, since a misspelt name yields
        // the end iterator.
        const auto v = std::find_if(std::begin(kGoodVariants), std::end(kGoodVariants),
                                    [name](const Variant& x) { return std::string(x.name) == name; });
        ASSERT_NE(v, std::end(kGoodVariants));
        const std::string bytes = v->make().Build();
        const QpdfResult content = RunQpdf("--show-object=4 --filtered-stream-data", bytes);
        // Full equality also rules out warnings, as they would be part of the same output.
        EXPECT_EQ(content.output, "1 0 0 RG 0 0 m 50 50 l S");
        const QpdfResult info = RunQpdf("--show-object=7", bytes);
        EXPECT_NE(info.output.find("(Updated)"), std::string::npos) << info.output;
    }
}

TEST(PdfBuilder, QpdfReportsEveryDamage)
{
    if (!QpdfPath())
        GTEST_SKIP() << "qpdf not installed";
    auto updated = [] {
        auto b = TwoPages();
        return AddUpdate(b, Form::Table);
    };
    // A `prevTo` pair is a section and the section its /Prev names: {1, 1} points the update at
    // itself, while {0, 1} points the first section forward to the update, closing the circle 1,
    // 0, 1.
    const struct {
        const char* name;
        PdfBuilder builder;
        const char* report; // part of the checker's message naming the damage
    } cases[] = {
        {"xref offsets shifted", TwoPages().SetDamage({.xrefOffsetShift = 3}), "expected n n obj"},
        {"stream offsets shifted", TwoPages().Xref(Form::Stream).SetDamage({.xrefOffsetShift = -2}),
         "expected n n obj"},
        {"startxref wrong", TwoPages().SetDamage({.startxrefError = 7}), "xref not found"},
        {"prev to itself", updated().SetDamage({.prevTo = {{1, 1}}}), "loop detected"},
        {"prev to a later section", updated().SetDamage({.prevTo = {{0, 1}}}), "loop detected"},
        {"cut before the xref", TwoPages().SetDamage({.cutAt = TwoPages().XrefOffset()}), "can't find startxref"},
        {"last bytes dropped", TwoPages().SetDamage({.dropLast = 40}), "can't find startxref"},
        {"zeros after eof", TwoPages().SetDamage({.trailingZeros = 1100}), "can't find startxref"},
        {"wrong length", PdfBuilder().Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
                             .Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
                             .Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R >>")
                             .Stream(4, "", "0 0 m 9 9 l S", {.lengthError = -4}),
         "recovered stream length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QpdfResult r = RunQpdf("--check", c.builder.Build());
        EXPECT_NE(r.exitCode, 0) << r.output;
        // A non-zero exit could have another cause, even a failed launch; the message ties it to
        // the intended damage.
        EXPECT_NE(r.output.find(c.report), std::string::npos) << r.output;
    }
}

TEST(PdfBuilder, DamageShowsInTheBytes)
{
    // Stays undamaged throughout: each case below alters a copy, because the setters change the
    // builder they are called on.
    const PdfBuilder good = TwoPages();
    const std::string plain = good.Build();
    const std::size_t xref = good.XrefOffset();
    const std::size_t page = good.ObjectOffset(3);
    char entry[24];
    // Ten digits, five digits, the letter and a two-byte line end make a 20-byte entry. The search
    // starts at the table, where the shifted offset of object 3 must appear.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", page + 3);
    EXPECT_NE(PdfBuilder(good).SetDamage({.xrefOffsetShift = 3}).Build().find(entry, xref), std::string::npos);

    EXPECT_NE(PdfBuilder(good).SetDamage({.startxrefError = 5}).Build().find(
                  "startxref\n" + std::to_string(xref + 5) + "\n%%EOF"),
              std::string::npos);

    // The zeros follow a complete file, so everything before them must equal the plain build.
    const std::string zeros = PdfBuilder(good).SetDamage({.trailingZeros = 1024}).Build();
    EXPECT_EQ(zeros.substr(0, plain.size()), plain);
    EXPECT_EQ(zeros.substr(plain.size()), std::string(1024, '\0'));

    const PdfBuilder prefixed = PdfBuilder(good).Prefix("XYZ");
    EXPECT_EQ(prefixed.Build(), "XYZ" + plain);
    EXPECT_EQ(prefixed.XrefOffset(), xref);
    // The cut is counted from the header: 100 bytes plus the 3 of the prefix leave 103.
    EXPECT_EQ(PdfBuilder(prefixed).SetDamage({.cutAt = 100}).Build(), ("XYZ" + plain).substr(0, 103));
    // The prefixed file is 3 bytes longer than the plain one, so dropping 7 leaves the plain size
    // less 4.
    EXPECT_EQ(PdfBuilder(prefixed).SetDamage({.dropLast = 7}).Build(), ("XYZ" + plain).substr(0, plain.size() - 4));

    // 19-byte entries: the whole table shrinks by one byte per entry (6 objects and entry 0).
    const PdfBuilder shortEntries = PdfBuilder(good).TableEntryEnd("\n");
    EXPECT_EQ(plain.size() - shortEntries.Build().size(), 7u);
    EXPECT_NE(shortEntries.Build().find("0000000000 65535 f\n0000000015 00000 n\n"), std::string::npos);

    auto b = TwoPages();
    // Both sections are made to name section 1, so the same /Prev text occurs twice and the first
    // and last finds differ. Had it occurred once or not at all, they would be equal.
    AddUpdate(b, Form::Table).SetDamage({.prevTo = {{0, 1}, {1, 1}}});
    const std::string looped = b.Build();
    const std::string prevToLast = "/Prev " + std::to_string(b.XrefOffset(1));
    EXPECT_NE(looped.find(prevToLast), looped.rfind(prevToLast));

    // Six bytes of data and an error of 2 give the /Length of 8, while the data itself is
    // unchanged.
    const std::string wrong = PdfBuilder().Stream(1, "/Kind 1", "abcdef", {.lengthError = 2}).Build();
    EXPECT_NE(wrong.find("<< /Kind 1 /Length 8 >>\nstream\nabcdef\nendstream"), std::string::npos);
}

TEST(PdfBuilder, MistakesInTheTestAreReported)
{
    EXPECT_THROW(PdfBuilder().Object(1, "1").Object(1, "2"), std::invalid_argument);
    EXPECT_THROW(TwoPages().ObjectStream(10, {1}).Build(), std::invalid_argument);          // classic table only
    // Object 4 is a content stream, and PDF does not allow a stream inside an object stream.
    EXPECT_THROW(TwoPages().Xref(Form::Stream).ObjectStream(10, {4}).Build(), std::invalid_argument); // a stream
    EXPECT_THROW(TwoPages().Xref(Form::Stream).ObjectStream(10, {9}).Build(), std::invalid_argument); // missing
    // Sections count from 0, so a document without updates has no section 1.
    EXPECT_THROW(TwoPages().XrefOffset(1), std::out_of_range);
    EXPECT_THROW(TwoPages().XrefStmOffset(), std::out_of_range);
    // A packed object has no offset of its own; the offset test depends on this exception to skip
    // it.
    EXPECT_THROW(TwoPages().Xref(Form::Stream).ObjectStream(10, {1}).ObjectOffset(1), std::out_of_range);
}

} // namespace
} // namespace testsupport
