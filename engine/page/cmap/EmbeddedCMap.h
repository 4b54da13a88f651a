#pragma once
// ParseEmbeddedCMap: reads the bfchar, bfrange and cidrange sections of a CMap stream (a Type 0
// font's Encoding or ToUnicode) into a CodeTrie. Throws nothing but what the handle interface
// throws when the stream is first decoded: a malformed or truncated CMap keeps the mappings read
// before the fault.
#include "engine/page/cmap/CodeTrie.h"

class CosObjRef;

// Does nothing unless `stream` is a stream.
void ParseEmbeddedCMap(CodeTrie& trie, CosObjRef stream);
// The same on decoded bytes.
void ParseEmbeddedCMapData(CodeTrie& trie, const char* data, int length);
