// probe info / object / stream: the document, its objects and decoded streams.
#include "tools/probe/ProbeCommand.h"

#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosStream.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {

// Prints a document's general facts, one of its objects, or the decoded bytes of a stream. The
// three commands share Open, which converts the path, builds the password list and opens the
// document. The object and stream commands take the object number first, so their file is the
// second positional argument. Bad arguments are thrown as exceptions and left to main to report.
CosDocRef Open(const ProbeArgs& args, size_t fileIndex)
{
    if (args.positional.size() <= fileIndex)
        throw std::invalid_argument("missing FILE");
    std::u16string path = platform::Utf8ToUtf16(args.positional[fileIndex]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    return doc;
}

// Called before Open, so a missing or non-numeric number is reported without the file being
// opened; std::stoi throws for text that does not start with a number.
int ObjectNumber(const ProbeArgs& args)
{
    if (args.positional.empty())
        throw std::invalid_argument("missing object number");
    return std::stoi(args.positional[0]);
}

int RunInfo(const ProbeArgs& args)
{
    CosDocRef doc = Open(args, 0);
    CosDoc& reader = *doc.Context()->doc;
    static const char* const kKinds[] = {"classic", "hybrid", "stream"};
    std::printf("pages: %d\n", CosDocGetPageCount(doc));
    std::printf("version: %d.%d\n", reader.GetMajorVersion(), reader.GetMinorVersion());
    // The kind is used directly as an index, so the names must stay in the order of its values: 0
    // prints "classic" and 2 "stream". A further kind needs a name here too.
    std::printf("xref: %s\n", kKinds[reader.GetXRefKind()]);
    std::printf("encrypted: %s\n", reader.HasEncryptEntry() ? "yes" : "no");
    std::printf("permissions: %d\n", CosDocGetPermissions(doc));
    std::printf("objects: %d\n", reader.GetTableSize());
    std::printf("header-offset: %d\n", reader.GetHeaderOffset());
    std::printf("named-destinations: %d\n", CosDocGetNamedDestCount(doc));
    return kProbeOk;
}

int RunObject(const ProbeArgs& args)
{
    int number = ObjectNumber(args);
    CosDocRef doc = Open(args, 1);
    CosObjOwner object = doc.Context()->doc->GetObject(number);
    object->Write(std::cout, nullptr);
    std::cout << '\n';
    return kProbeOk;
}

int RunStream(const ProbeArgs& args)
{
    int number = ObjectNumber(args);
    CosDocRef doc = Open(args, 1);
    CosObjOwner object = doc.Context()->doc->GetObject(number);
    // The cast gives null for an object of another type, which is refused before any stream call.
    auto* stream = CosAs<CosStream>(object);
    if (!stream)
        throw std::invalid_argument("object " + std::to_string(number) + " is not a stream");
    const char* data = stream->GetDecodedData();
    // The length comes from the decoded size, as the data may contain NULs, and no newline is
    // added, so redirected output holds just the stream's bytes.
    std::fwrite(data ? data : "", 1, static_cast<size_t>(stream->GetDecodedSize()), stdout);
    return kProbeOk;
}

ProbeRegistration info("info", "FILE [--password P]", &RunInfo);
ProbeRegistration object("object", "N FILE [--password P]", &RunObject);
ProbeRegistration stream("stream", "N FILE [--password P]", &RunStream);

} // namespace
