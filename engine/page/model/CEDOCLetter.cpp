#include "engine/page/model/CEDOCLetter.h"

CEDOCLetter::CEDOCLetter(float scale, float angle, uint32_t textColor, uint32_t backgroundColor, int charCode,
                         CEDOCFont* font, float size, const CEDOCRect& rect, int id)
    : CEDOCConstruct(rect, id), angle(angle), textColor(textColor), charCode(charCode), font(font), size(size),
      backgroundColor(backgroundColor), scale(scale)
{
}

void CEDOCLetter::Dump(std::ostream& out) const
{
    out << "letter " << id << " U+" << std::hex << charCode << std::dec << " [" << left << ' ' << top << ' '
        << right << ' ' << bottom << "] size " << size << '\n';
}
