#pragma once
// A page that owns the paths a graphics test hands to the passes, and a short text of what is
// left: R(x1,y1 x2,y2 w) for a rule, B(l,t,r,b) for a box, C<n> for a compound of n parts.
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCPage.h"

#include <initializer_list>
#include <sstream>
#include <string>

namespace graphics_test {

struct PathSheet {
    layout_test::ModelFactory f;
    CEDOCPage page;

    PathSheet() { page.pageRect = CEDOCRect(0, 1000, 1000, 0); }

    CEDOCPath* Add(CEDOCPath* path)
    {
        f.Release(path);
        page.paths.AddTail(path);
        return path;
    }
    // A compound path owning the given paths (made by the factory), with the given paint.
    CEDOCPath* Compound(std::initializer_list<CEDOCPath*> parts, int paintFlags, uint32_t colour = 0)
    {
        CEDOCPath* p = f.CompoundPath({});
        p->paintFlags = paintFlags;
        p->fillColor = p->strokeColor = colour;
        bool first = true;
        for (CEDOCPath* part : parts) {
            f.Release(part);
            p->subPaths->AddTail(part);
            if (first)
                p->CopyFrom(*part);
            else
                p->UnionWith(*part);
            first = false;
        }
        return p;
    }
    std::string Text() const { return Describe(page.paths); }

    static std::string Describe(const CEDOCObList& paths)
    {
        std::ostringstream out;
        out.precision(4);
        for (auto pos = paths.GetHeadPosition(); pos;) {
            auto* p = static_cast<const CEDOCPath*>(paths.GetNext(pos));
            if (pos != paths.GetHeadPosition() && out.tellp() > 0)
                out << ' ';
            if (p->subPaths)
                out << 'C' << p->subPaths->GetCount();
            else if (p->kind == CEDOCPath::kStraightLine)
                out << "R(" << p->x1 << ',' << p->y1 << ' ' << p->x2 << ',' << p->y2 << ' ' << p->lineWidth << ')';
            else
                out << "B(" << p->left << ',' << p->top << ',' << p->right << ',' << p->bottom << ')';
        }
        return out.str();
    }
};

} // namespace graphics_test
