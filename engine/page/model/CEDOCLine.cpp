/*
 * Writes a line's end points and width, not colour or style.
 */
#include "engine/page/model/CEDOCLine.h"

void CEDOCLine::Dump(std::ostream& out) const
{
    out << "line " << id << " (" << x1 << ' ' << y1 << ")-(" << x2 << ' ' << y2 << ") width " << lineWidth
        << '\n';
}
