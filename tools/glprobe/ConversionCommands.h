#pragma once
// glprobe's commands over gleanhtml's writers: the block chain of a page, the tables the RTF
// writer finds on it, a whole conversion through the shared library as a host program loads it,
// one through the driver in process, and the vector records of a page picture.

// argv[0] is the command; answers the exit status.
int LayoutCommand(int argc, char** argv);
int TablesCommand(int argc, char** argv);
int HtmlCommand(int argc, char** argv);
int ConvertCommand(int argc, char** argv);
int VectorsCommand(int argc, char** argv);
