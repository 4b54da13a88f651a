#include "engine/page/forms/BuildFormField.h"

#include "engine/page/annot/PdfAnnotation.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/reader/CosInterface.h"

bool BuildFormField(FormContext& form, PdfAnnotation& widget, int, int)
{
    CosObjRef flags = widget.GetFieldAttribute("F", false);
    const int f = CosGetType(flags) == kCosTypeInteger ? CosGetInt(flags) : 0;
    if (f & (2 | 32))
        return true;
    (void)form;
    return false;
}

void ReadActionChain(CosObjRef, const char*, CEDOCObList&) {}

bool ColorFromArray(CosObjRef, uint32_t&)
{
    return false;
}
