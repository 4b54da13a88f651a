// The interpreter's lookups in the resources of the content that runs, and its use of colour
// spaces: the one place where it meets the resource and colour-space objects.
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/failure/PageFailure.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/pattern/OrelShading.h"
#include "engine/page/resources/OrelResources.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosInterface.h"

ExtractionContext* ContentInterpreter::ContextOfResources() const
{
    return resources_ ? resources_->GetContext() : nullptr;
}

OrelFont* ContentInterpreter::FindFont(const std::string& name) const
{
    // A form whose own resources lack the name takes it from the resources it is painted
    // with, as the page's font serves a form that lists only its images.
    constexpr int kMaxParents = 64;
    OrelResources* resources = resources_;
    for (int depth = 0; resources && depth <= kMaxParents; ++depth) {
        if (OrelFont* font = resources->FindFont(name))
            return font;
        auto* form = dynamic_cast<OrelXObject*>(resources);
        resources = form ? form->GetParent() : nullptr;
    }
    return nullptr;
}

void ContentInterpreter::NoteMissingFont(const std::string& name)
{
    const std::string* why = resources_ ? resources_->FontFailure(name) : nullptr;
    Context().AddStatusNote("font /" + name + (why ? " left out: " + *why : " is not in the resources"));
}

std::string ContentInterpreter::GetCurrentFontName() const
{
    const OrelFont* font = textState_.font;
    if (!font)
        return std::string();
    if (font->subtype == "Type0" && font->descendant)
        font = font->descendant.get();
    std::string name = font->baseFont.substr(0, 63);
    if (name.size() > 7 && name[6] == '+')
        name.erase(0, 7);
    return name;
}

void ContentInterpreter::OpGraphicsStateParameters()
{
    if (!Has(1) || !resources_)
        return;
    // Only what decides whether a fill hides the text under it is read: a highlighter's
    // translucent or multiplied rectangle leaves the words it marks readable.
    CosObjRef states, parameters, alpha, blend;
    CosDictGet(states, resources_->GetResourceDict(), "ExtGState");
    CosDictGet(parameters, states, Operand(0).text);
    if (CosGetType(parameters) != kCosTypeDict)
        return;
    bool opaque = graphicsState_.opaqueFill;
    CosDictGet(alpha, parameters, "ca");
    const int alphaType = CosGetType(alpha);
    const bool hasAlpha = alphaType == kCosTypeInteger || alphaType == kCosTypeReal;
    CosDictGet(blend, parameters, "BM");
    if (CosGetType(blend) == kCosTypeArray) {
        CosObjRef first;
        CosArrayGet(first, blend, 0);
        blend = first;
    }
    std::string blendName;
    if (CosGetType(blend) == kCosTypeName)
        CosGetName(blendName, blend);
    if (hasAlpha || !blendName.empty()) {
        const bool translucent = hasAlpha && CosGetNumber(alpha) < 0.5;
        const bool blended = !blendName.empty() && blendName != "Normal" && blendName != "Compatible";
        opaque = !translucent && !blended;
    }
    graphicsState_.opaqueFill = opaque;
}

OrelXObject* ContentInterpreter::FindXObject(const std::string& name) const
{
    return resources_ ? resources_->FindXObject(name) : nullptr;
}

OrelMatrix ContentInterpreter::XObjectMatrix(OrelXObject& xobject) const
{
    return xobject.GetMatrix();
}

long long ContentInterpreter::FormContentSize(OrelXObject& xobject)
{
    if (xobject.GetSubtype() != "Form")
        return -1;
    // A form whose content does not decode costs nothing; running it leaves it out.
    if (!SpoilsOnlyItself([&] { xobject.LoadStreamData(); }))
        return 0;
    return xobject.GetDataLength();
}

OrelShading* ContentInterpreter::FindShading(const std::string& name) const
{
    if (!resources_)
        return nullptr;
    for (OrelShading* shading : resources_->GetShadings())
        if (shading && shading->name == name)
            return shading;
    return nullptr;
}

OrelPattern* ContentInterpreter::FindPattern(const std::string& name) const
{
    if (!resources_)
        return nullptr;
    for (OrelPattern* pattern : resources_->GetPatterns())
        if (pattern && pattern->name == name)
            return pattern;
    return nullptr;
}

std::shared_ptr<OrelColorSpace> ContentInterpreter::MakeColorSpace(const std::string& name, bool fromResources) const
{
    CosObjRef spaces;
    if (fromResources && resources_)
        spaces = GetColorSpaceResources(*resources_);
    return std::shared_ptr<OrelColorSpace>(CreateColorSpace(name, spaces));
}

const char* ContentInterpreter::FamilyName(const OrelColorSpace& space)
{
    return ColorSpaceFamilyName(space.GetMode());
}

bool ContentInterpreter::IsPatternSpace(const OrelColorSpace& space)
{
    return space.GetMode() == OrelColorSpace::kPattern;
}

void ContentInterpreter::ToRGB(const OrelColorSpace& space, const double* in, double* rgb)
{
    space.ToRGB(in, rgb);
}
