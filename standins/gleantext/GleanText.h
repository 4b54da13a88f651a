#pragma once
// gleantext: the text of a PDF document in reading order. Paths are UTF-8. No function throws;
// calls from several threads wait for each other.

#ifdef __cplusplus
extern "C" {
#endif

// Writes the text of every page of `input` to `output` as UTF-8 with LF line ends, a form
// feed between pages, and answers 1. Answers 0 and leaves no file when the document cannot
// be read, needs a password, or forbids copying its content.
int PDF_to_Text_VB6(const char* input, const char* output);
// After PDF_to_Text_VB6 answered 1 (the process's last conversion): 36 when content that did not decode was left
// out (that page's text is missing, the others are whole), else 0.
int PDF_to_Text_Warning(void);

#ifdef __cplusplus
}
#endif
