#pragma once
// The one-page PDF around an image: a page of the image's pixel size that shows it, and a copy
// of the image with every object it reaches, renumbered from 6. Stream data is written
// decrypted and still filtered (the /Length entry states the bytes written) and strings are
// written decrypted, so the file needs no encryption. Throws std::runtime_error "Invalid PDF"
// (not an image stream, no integer Width or Height, nesting too deep) and "Internal error",
// and passes on the reader's exceptions. The document must stay open during the call.
#include <iosfwd>
#include <set>
#include <vector>

class CosDoc;
class CosObj;
class CosStream;

void WriteOnePagePdf(CosDoc& doc, std::ostream& out, int imageObjectNumber);

// "Width" and "Height" of a stream's dictionary.
void GetImageSize(const CosObj* image, int* width, int* height);

// The image's object number and every number reachable from it through references.
void CopyImageObjects(int imageObjectNumber, CosDoc& doc, std::set<int>* objectNumbers);

// The stream's bytes as stored, decrypted with its object's key: what its filters expect.
std::vector<char> DecryptedStreamData(CosDoc& doc, const CosStream& stream);
