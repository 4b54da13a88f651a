/*
 * Builds, copies, frees and dumps form fields. The copy constructor takes plain values directly
 * and clones the elements of the three owned lists, so that each field can delete its own in
 * ReleaseOwned.
 */
#include "engine/page/model/CEDOCFormField.h"

namespace {

// The cast is unchecked: the elements of `from` must really be of type T. A null element is copied
// as null, which keeps the positions of the others.
template <class T>
void CopyOwned(const CEDOCObList& from, CEDOCObList& to)
{
    ListPosition pos = from.GetHeadPosition();
    while (pos) {
        auto* element = static_cast<T*>(from.GetNext(pos));
        to.AddTail(element ? new T(*element) : nullptr);
    }
}

void DeleteEach(CEDOCObList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

} // namespace

CEDOCFormField::CEDOCFormField(int fieldKind) : CEDOCConstruct(kType), fieldKind(fieldKind) {}

CEDOCFormField::CEDOCFormField(const CEDOCFormField& other)
    : CEDOCConstruct(kType, other), flags(other.flags), name(other.name), fieldKind(other.fieldKind),
      fontSize(other.fontSize), fontName(other.fontName), textColor(other.textColor), value(other.value),
      tooltip(other.tooltip), defaultValue(other.defaultValue), text2(other.text2), formatKind(other.formatKind),
      quadding(other.quadding), maxLength(other.maxLength), rotation(other.rotation),
      backgroundColor(other.backgroundColor), width(other.width), height(other.height)
{
    for (int i = 0; i < 4; ++i)
        borders[i] = other.borders[i];
    // A constructor that throws does not get its destructor run, so the clones already in the
    // lists are deleted here before the exception goes on.
    try {
        CopyOwned<CEDOCAction>(other.actions, actions);
        CopyOwned<COption>(other.options, options);
        CopyOwned<COption>(other.calculationSources, calculationSources);
    } catch (...) {
        ReleaseOwned();
        throw;
    }
}

CEDOCFormField::~CEDOCFormField()
{
    ReleaseOwned();
}

void CEDOCFormField::ReleaseOwned()
{
    DeleteEach(actions);
    DeleteEach(options);
    DeleteEach(calculationSources);
}

void CEDOCFormField::Dump(std::ostream& out) const
{
    // std::hex stays set on the stream, so std::dec restores it for later output.
    out << "form field " << id << " kind " << fieldKind << ' ' << name.GetNarrow() << " flags 0x" << std::hex
        << flags << std::dec << '\n';
}
