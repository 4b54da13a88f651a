#pragma once
// One function per qbprobe command, each in its own file: arguments after the command's name,
// the process's exit status back (0 done, 1 usage, 2 the library answered failure).
#include "tools/qbprobe/Libraries.h"

namespace qbprobe {

int OpenCommand(Libraries& libraries, int argc, char** argv);
int ImageCommand(Libraries& libraries, int argc, char** argv);
int TextCommand(Libraries& libraries, int argc, char** argv);
int WalkCommand(Libraries& libraries, int argc, char** argv);
int SettingsCommand(Libraries& libraries, int argc, char** argv);
int RunCommand(Libraries& libraries, int argc, char** argv);
int WordCommand(Libraries& libraries, int argc, char** argv);

// A page range "A-B" or "A"; false when it is not one.
bool ParsePages(const char* text, int& first, int& last);
// A whole number; false when `text` is not one.
bool ParseInt(const char* text, int& value);

} // namespace qbprobe
