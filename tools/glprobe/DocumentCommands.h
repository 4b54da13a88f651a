#pragma once
// glprobe's commands over a whole document (pages, fonts) and the face matcher.
#include "htmlengine/reader/pages/Document.h"

// argv[0] is the command; answers the exit status.
int DocumentCommand(int argc, char** argv);
int FontMatch(int count, char** names);
