#include "engine/rtf/loader/CharsetPass.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/measure/FindCharSet.h"
#include "engine/rtf/measure/MeasureContext.h"

void ChooseFontCharsets(CEDOCPage& page, const InstalledFontTable* installed, const ConversionSettings& settings)
{
    // A font whose text is split appends a copy to the list, which the walk then reaches too.
    for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
        auto* font = dynamic_cast<CEDOCFont*>(page.fonts.GetNextValue(p));
        if (!font)
            continue;
        AdjustPhrase::MeasureContext context;
        context.Open(&page.fonts, &settings);
        FindCharSet(context, *font, page.phrases, installed, &settings, page.fonts);
    }
}
