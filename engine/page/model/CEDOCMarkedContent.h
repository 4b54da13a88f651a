#pragma once
// CEDOCMarkedContent: one marked-content sequence with an MCID (type code 10): the
// alternate text of its structure element and the page's object and phrase counters when the
// sequence began. Throws only on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCString.h"

class CEDOCMarkedContent : public CEDOCConstruct {
public:
    static constexpr int kType = 10;

    CEDOCMarkedContent(int mcid, int objectCounter, int phraseCounter)
        : CEDOCConstruct(kType), mcid(mcid), objectCounterAtStart(objectCounter), phraseCounterAtStart(phraseCounter)
    {
    }
    CEDOCMarkedContent(const CEDOCMarkedContent& other)
        : CEDOCConstruct(kType, other), mcid(other.mcid), text(other.text),
          objectCounterAtStart(other.objectCounterAtStart), objectCounterAtEnd(other.objectCounterAtEnd),
          phraseCounterAtStart(other.phraseCounterAtStart), phraseCounterAtEnd(other.phraseCounterAtEnd)
    {
    }

    void Dump(std::ostream& out) const override;

    int mcid;
    CEDOCString text;
    int objectCounterAtStart;
    int objectCounterAtEnd = -1;
    int phraseCounterAtStart;
    int phraseCounterAtEnd = -1;
};
