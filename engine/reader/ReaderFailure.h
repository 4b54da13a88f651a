#pragma once
// The one place that knows every exception the reader can raise: the COS family, the LZW and
// CCITT decoders' empty BadStream classes, the decoders' runtime errors and allocation
// failures. Catch sites catch everything and ask CurrentReaderFailure what it means, instead
// of listing exception types of their own or comparing message texts.
#include <string>

enum class ReaderFailureKind {
    kWrongPassword,   // no password opens the document
    kFileStructure,   // any other failure of the file's structure or of an object in it
    kUnknownFilter,   // a stream names a filter the reader does not have (`detail`: its name)
    kStreamData,      // a stream's data does not decode
    kOutOfMemory,
    kInternal,        // an exception no part of the reader raises on purpose
};

struct ReaderFailure {
    ReaderFailureKind kind = ReaderFailureKind::kInternal;
    std::string message;  // for people, never for decisions
    std::string detail;
};

// What the exception being handled means. Call it only inside a catch block.
ReaderFailure CurrentReaderFailure();
