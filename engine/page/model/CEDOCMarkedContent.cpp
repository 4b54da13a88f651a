/*
 * Writes the MCID and starting counters, leaving out text and end counters.
 */
#include "engine/page/model/CEDOCMarkedContent.h"

void CEDOCMarkedContent::Dump(std::ostream& out) const
{
    out << "marked content " << mcid << " objects from " << objectCounterAtStart << " phrases from "
        << phraseCounterAtStart << '\n';
}
