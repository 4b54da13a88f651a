#include "engine/page/model/CEDOCLetter.h"

#include "engine/page/model/ObjectPool.h"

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

void* CEDOCLetter::operator new(std::size_t size)
{
    // A class derived from this one has its own size and takes the ordinary heap.
    return size == sizeof(CEDOCLetter) ? ObjectPool<sizeof(CEDOCLetter)>::Allocate() : ::operator new(size);
}

void CEDOCLetter::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(CEDOCLetter))
        ObjectPool<sizeof(CEDOCLetter)>::Release(memory);
    else
        ::operator delete(memory);
}
