// Filter steps other than Flate. Each replaces the stream's data with its output.
#include "engine/reader/CosStream.h"

void CosStream::DecodeASCII85() { throw UnknownFilter("ASCII85Decode"); }

void CosStream::DecodeLZW() { throw UnknownFilter("LZWDecode"); }

void CosStream::DecodeDCT() { throw UnknownFilter("DCTDecode"); }

void CosStream::DecodeCCITTFax(const CosDict*) { throw UnknownFilter("CCITTFaxDecode"); }

void CosStream::DecodeRunLength() { throw UnknownFilter("RunLengthDecode"); }

void CosStream::DecodeJPX() { throw UnknownFilter("JPXDecode"); }
