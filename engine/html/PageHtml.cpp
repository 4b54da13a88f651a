#include "engine/html/PageHtml.h"

namespace html {

// Not written yet: pages come out empty.
void WritePageStyles(CPXPage&, HTML4ConversionSettings&, HtmlStyleSheet&, TextSink&) {}

void WritePageDivs(CPXPage&, HTML4ConversionSettings&, ScriptTables*, HtmlStyleSheet&, TextSink&) {}

bool TableHasCoveredRow(const CPXTableBlock&) { return false; }

void WriteCellParagraphStart(const CPXCell&, HTML4ConversionSettings&, TextSink& sink) { sink += "<P>"; }

void WritePhraseList(const Owned<CPXPhraseBase>&, HTML4ConversionSettings&, TextSink&) {}

} // namespace html
