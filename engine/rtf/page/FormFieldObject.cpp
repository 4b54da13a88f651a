/*
 * Answers -1 for every field, without reading or writing anything.
 */
#include "engine/rtf/page/FormFieldObject.h"

int WriteFormFieldObject(const CEDOCFormField&, std::string&, const ConversionSettings&)
{
    return -1;
}
