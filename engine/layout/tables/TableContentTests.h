#pragma once
// Small tests on page objects that table construction shares: ordering by left edge and
// underscore phrases that underline something. Stateless; nothing here throws.
class CEDOCObList;
class CEDOCObject;
class CEDOCPhrase;

// Orders pointers to object pointers ascending by left edge, for qsort.
int CompareLeft(const void* a, const void* b);
bool IsUnderscorePhrase(const CEDOCPhrase& phrase);
// Whether a reaches over b's horizontal centre from both sides while b stands above a's bottom.
bool SpansCentreBelow(const CEDOCObject* a, const CEDOCObject* b);
bool IsUnderlineOfList(const CEDOCObject* a, const CEDOCObList& list);
