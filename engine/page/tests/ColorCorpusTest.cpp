// End to end over real files: every colour space that a page's resources name (the ColorSpace
// entries, image colour spaces, shadings and patterns, through form XObjects and tiling
// patterns) is built, and every pattern and shading is read without an exception. Files that
// are absent make the tests skip.
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/pattern/OrelShading.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, CosObjRef>>;

// Enumeration callback: user is the Entries vector that SubDictionary passes in. Entries are only
// gathered here, so the walker builds spaces and recurses after the enumeration has ended.
bool Collect(CosObjRef key, CosObjRef value, void* user, void*)
{
    std::string name;
    CosGetName(name, key);
    static_cast<Entries*>(user)->emplace_back(name, value);
    return true;
}

// The key and value of each entry of dictionary `key` of `dict`.
Entries SubDictionary(CosObjRef dict, const char* key)
{
    // A missing entry or one that is not a dictionary gives an empty list, so callers can loop
    // over the result without a check.
    CosObjRef sub;
    CosDictGet(sub, dict, key);
    Entries entries;
    if (CosGetType(sub) == kCosTypeDict)
        CosEnumerate(sub, &Collect, &entries, nullptr);
    return entries;
}

// Images, forms and tiling patterns are streams whose entries live in the stream's dictionary.
// Anything else is returned as it is, so callers can use the result for either kind.
CosObjRef DictOf(CosObjRef object)
{
    if (CosGetType(object) != kCosTypeStream)
        return object;
    CosObjRef dict;
    CosStreamGetDict(dict, object);
    return dict;
}

// Walks resource dictionaries recursively and counts what it builds. One walker serves a whole
// document, so the counts add up over its pages and a dictionary shared by several pages is read
// once.
class Walker {
public:
    int spaces = 0;
    int patterns = 0;
    int shadings = 0;

    void Resources(CosObjRef resources, int depth)
    {
        // The depth limit ends chains of direct dictionaries, which have no object number and so
        // cannot be recognised by seen_.
        if (CosGetType(resources) != kCosTypeDict || depth > 16)
            return;
        // Number 0 means a direct object, which is not recorded. For the others insert() reports
        // whether the number is new, and this also ends cycles such as a form that uses its own
        // resources.
        int number = CosGetObjNum(resources);
        if (number && !seen_.insert(number).second)
            return;

        CosObjRef spaceDict = CosDictValue(resources, "ColorSpace");
        for (const auto& [name, value] : SubDictionary(resources, "ColorSpace")) {
            SCOPED_TRACE("ColorSpace " + name);
            // The space is looked up by name in the dictionary, not built from the value, so the
            // factory's resource lookup is exercised too.
            Space(name, spaceDict);
        }
        for (const auto& [name, value] : SubDictionary(resources, "XObject")) {
            SCOPED_TRACE("XObject " + name);
            CosObjRef dict = DictOf(value);
            std::string subtype;
            CosGetName(subtype, CosDictValue(dict, "Subtype"));
            // An image without a ColorSpace entry, such as a stencil mask, is no error and is
            // passed over.
            if (subtype == "Image" && CosGetType(CosDictValue(dict, "ColorSpace")) != kCosTypeNone)
                Space(CosDictValue(dict, "ColorSpace"));
            else if (subtype == "Form")
                Resources(CosDictValue(dict, "Resources"), depth + 1);
        }
        for (const auto& [name, value] : SubDictionary(resources, "Shading")) {
            SCOPED_TRACE("Shading " + name);
            Shading(value);
        }
        for (const auto& [name, value] : SubDictionary(resources, "Pattern")) {
            SCOPED_TRACE("Pattern " + name);
            // A failing pattern is recorded and the loop goes on with the next one. The try block
            // also covers the walk into the tiling pattern's resources.
            try {
                std::unique_ptr<OrelPattern> pattern(CreatePattern(value));
                ++patterns;
                // The cast gives null for other kinds of pattern, and for a null pattern, so only
                // tiling patterns are walked further.
                if (auto* tiling = dynamic_cast<OrelTilingPattern*>(pattern.get()))
                    Resources(tiling->resources, depth + 1);
            } catch (const OrelException& e) {
                ADD_FAILURE() << e.What();
            }
            CosObjRef dict = DictOf(value);
            // A shading used by a pattern is also read on its own, so its result is counted and
            // checked like that of a shading resource.
            if (CosGetType(CosDictValue(dict, "Shading")) != kCosTypeNone)
                Shading(CosDictValue(dict, "Shading"));
        }
    }

private:
    void Space(const std::string& name, CosObjRef spaceObject)
    {
        std::unique_ptr<OrelColorSpace> space(CreateColorSpace(name, spaceObject));
        EXPECT_TRUE(space) << "no colour space";
        // EXPECT_TRUE does not stop the function, so a null space has to be left here before it is
        // used.
        if (!space)
            return;
        ++spaces;
        // Every space converts a colour of its own width.
        std::vector<double> in(static_cast<size_t>(space->GetComponentCount()) + 1, 0.5);
        // The extra slot in the input keeps the vector from being empty for a Pattern space, which
        // has no components. The -1 values make an unwritten channel fail the range check.
        double rgb[3] = {-1, -1, -1};
        space->ToRGB(in.data(), rgb);
        // Written as two comparisons that must both hold, the check also fails for NaN.
        for (double value : rgb)
            EXPECT_TRUE(value >= 0 && value <= 1) << value;
    }

    // An image's colour space may be a plain name such as /DeviceRGB or an array, so the object is
    // passed both as the name and as the object to read.
    void Space(CosObjRef spaceObject)
    {
        std::string name;
        CosGetName(name, spaceObject);
        Space(name, spaceObject);
    }

    // Dictionaries are read as shadings; the stream shadings (types 4 to 7) are not built, but
    // their colour spaces are.
    void Shading(CosObjRef object)
    {
        if (CosGetType(object) == kCosTypeStream) {
            Space(CosDictValue(DictOf(object), "ColorSpace"));
            return;
        }
        try {
            std::unique_ptr<OrelShading> shading(CreateShading(object));
            ++shadings;
            // A shading that was built has a colour space of its own, which is counted with the
            // others.
            if (shading)
                ++spaces;
        } catch (const OrelException& e) {
            ADD_FAILURE() << e.What();
        }
    }

    // Object numbers of the resource dictionaries already walked, kept across the pages of the
    // document.
    std::set<int> seen_;
};

// A page's resources, inherited from the page tree when the page has none.
CosObjRef PageResources(CosObjRef page)
{
    // Climbs through Parent and returns the nearest Resources entry. The limit of 32 levels ends a
    // Parent chain that loops, and the empty handle returned then is ignored by Walker::Resources.
    CosObjRef node = page;
    for (int depth = 0; depth < 32 && CosGetType(node) == kCosTypeDict; ++depth) {
        CosObjRef resources = CosDictValue(node, "Resources");
        if (CosGetType(resources) != kCosTypeNone)
            return resources;
        node = CosDictValue(node, "Parent");
    }
    return CosObjRef();
}

class ColorCorpus : public testing::TestWithParam<std::string> {};

TEST_P(ColorCorpus, EveryColourSpaceBuilds)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus";
    std::u16string path = platform::Utf8ToUtf16(GetParam());
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), "\0");

    Walker walker;
    int pages = CosDocGetPageCount(doc);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        // Caught page by page, so one unreadable page is reported and the remaining pages are
        // still walked.
        try {
            walker.Resources(PageResources(page), 0);
        } catch (const CosException& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The counts go into the test report for information; no expected number is checked.
    RecordProperty("spaces", walker.spaces);
    RecordProperty("patterns", walker.patterns);
    RecordProperty("shadings", walker.shadings);
}

INSTANTIATE_TEST_SUITE_P(Files, ColorCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

} // namespace
