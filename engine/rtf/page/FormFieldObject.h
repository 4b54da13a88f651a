#pragma once
// Form fields in RTF. Live form controls exist only as objects a desktop word processor makes
// itself, so this build writes none: a field's printed look (its drawn appearance) reaches the
// page as text and drawings instead.
#include <string>

class CEDOCFormField;
struct ConversionSettings;

// Writes the field as a form-control object: 0 when written, -1 when nothing was written
// (always here); the output is left as it was, so the caller's groups stay balanced.
int WriteFormFieldObject(const CEDOCFormField& field, std::string& out, const ConversionSettings& settings);
