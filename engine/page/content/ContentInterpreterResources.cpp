// The interpreter's lookups in the resources of the content that runs, and its use of colour
// spaces: the one place where it meets the resource and colour-space objects.
#include "engine/page/content/ContentInterpreter.h"

OrelFont* ContentInterpreter::FindFont(const std::string&) const
{
    return nullptr;
}

OrelXObject* ContentInterpreter::FindXObject(const std::string&) const
{
    return nullptr;
}

OrelMatrix ContentInterpreter::XObjectMatrix(OrelXObject&) const
{
    return OrelMatrix();
}

OrelShading* ContentInterpreter::FindShading(const std::string&) const
{
    return nullptr;
}

OrelPattern* ContentInterpreter::FindPattern(const std::string&) const
{
    return nullptr;
}

std::shared_ptr<OrelColorSpace> ContentInterpreter::MakeColorSpace(const std::string&, bool) const
{
    return nullptr;
}

const char* ContentInterpreter::FamilyName(const OrelColorSpace&)
{
    return "DeviceGray";
}

bool ContentInterpreter::IsPatternSpace(const OrelColorSpace&)
{
    return false;
}

void ContentInterpreter::ToRGB(const OrelColorSpace&, const double*, double*) {}
