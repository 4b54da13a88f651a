#pragma once
// BuildFormField: turns one widget annotation into a CEDOCFormField on the page being
// extracted (its kind, name, rectangle, flags, values, default appearance, borders, options and
// scripts), or declines so that the widget's appearance is drawn instead. Scripts are the
// PDF's own bytes, kept as data: nothing runs them. Missing or wrongly typed entries leave
// defaults; what running the default appearance throws passes through. Action chains that loop
// end where they meet an action a second time, and after 256 actions.
#include "engine/reader/CosHandles.h"

#include <cstdint>

class CEDOCObList;
class ExtractionContext;
class OrelResources;
class PdfAnnotation;

// The form state of one page's widget pass: the extraction, the resources that default
// appearances run against (the AcroForm's, or the page's) and the ids given so far.
struct FormContext {
    FormContext(ExtractionContext& context, OrelResources& resources) : context(context), resources(resources) {}

    ExtractionContext& context;
    OrelResources& resources;
    int fieldCounter = 0;
};

// True when the widget is done (a field was made, or it is to be neither made nor drawn);
// false when its appearance is to be drawn.
bool BuildFormField(FormContext& form, PdfAnnotation& widget, int pageRotation, int objectNumber);

// Appends to `actions` one CEDOCAction per action of the Next chain that starts at `action`,
// for at most 256 actions.
void ReadActionChain(CosObjRef action, const char* trigger, CEDOCObList& actions);

// A colour array of 1 (gray), 3 (RGB) or 4 (CMYK) numbers as 0x00BBGGRR; false for any other
// length, a non-number element or a missing array.
bool ColorFromArray(CosObjRef array, uint32_t& color);
