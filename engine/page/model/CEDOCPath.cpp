/*
 * Copies, frees and classifies vector paths. The copy constructor takes the plain fields in its
 * initialiser list, then clones the owned objects one by one, calling itself for sub-paths and the
 * clip. ReleaseOwned undoes that work, for the destructor and for a copy that fails part way.
 */
#include "engine/page/model/CEDOCPath.h"

#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>

CEDOCPath::CEDOCPath(const CEDOCPath& other)
    : CEDOCLine(other), kind(other.kind), phraseIndex(other.phraseIndex), paintFlags(other.paintFlags),
      segmentStyle(other.segmentStyle), fillColor(other.fillColor), strokeColor(other.strokeColor),
      values(other.values), flag1(other.flag1), clipReset(other.clipReset),
      inFormWidget(other.inFormWidget), color(other.color)
{
    for (int i = 0; i < 4; ++i)
        curveControl[i] = other.curveControl[i];
    // A constructor that throws never has its own destructor run, so the handler frees what was
    // cloned so far. Pointers not reached yet are still null from their member initialisers, and
    // deleting those does nothing.
    try {
        if (other.subPaths) {
            subPaths = new CEDOCObList(10);
            ListPosition pos = other.subPaths->GetHeadPosition();
            while (pos) {
                auto* sub = static_cast<CEDOCPath*>(other.subPaths->GetNext(pos));
                subPaths->AddTail(sub ? new CEDOCPath(*sub) : nullptr);
            }
        }
        if (other.linkedText)
            linkedText = new CEDOCPhrase(*other.linkedText);
        if (other.linkedImage)
            linkedImage = new CEDOCImage(*other.linkedImage);
        if (other.clipPath)
            clipPath = new CEDOCPath(*other.clipPath);
    } catch (...) {
        ReleaseOwned();
        throw;
    }
}

CEDOCPath::~CEDOCPath()
{
    ReleaseOwned();
}

void CEDOCPath::ReleaseOwned()
{
    if (subPaths) {
        while (!subPaths->IsEmpty())
            delete subPaths->RemoveHead();
        delete subPaths;
        subPaths = nullptr;
    }
    delete linkedText;
    linkedText = nullptr;
    delete linkedImage;
    linkedImage = nullptr;
    delete clipPath;
    clipPath = nullptr;
}

int CEDOCPath::IsHorizontalLine() const
{
    // Both line tests are strict: (0, 0) to (10, 3) is horizontal because 3 < 10, while an exact
    // diagonal or a line of no length is neither horizontal nor vertical.
    return kind == kStraightLine && std::fabs(y2 - y1) < std::fabs(x2 - x1) ? 1 : 0;
}

int CEDOCPath::IsVerticalLine() const
{
    return kind == kStraightLine && std::fabs(y2 - y1) > std::fabs(x2 - x1) ? 1 : 0;
}

void CEDOCPath::Dump(std::ostream& out) const
{
    out << "path " << id << " kind " << kind << " [" << left << ' ' << top << ' ' << right << ' ' << bottom
        << "] flags 0x" << std::hex << paintFlags << " style 0x" << segmentStyle << std::dec << " sub-paths "
        << (subPaths ? subPaths->GetCount() : 0) << '\n';
}

CDocRegion::CDocRegion(const CEDOCPath& path, uint32_t color) : CEDOCPath(path), regionColor(color) {}
