// probe walk: reads every object of a document and decodes every stream, as a whole-file check
// and as the workload of the reader benchmark.
#include "tools/probe/ProbeCommand.h"

#include "engine/reader/ReaderFailure.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosStream.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

// Each round opens the document afresh, so the work of one round is not carried into the next. The
// counts are reset as well, and the printed totals are those of the last round, not a sum. With
// zero rounds the file is not opened and all totals are 0.
int RunWalk(const ProbeArgs& args)
{
    if (args.positional.empty())
        throw std::invalid_argument("missing FILE");
    int rounds = std::stoi(args.Option("--rounds", "1"));
    std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    int objects = 0, streams = 0, failures = 0;
    long long decodedBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        objects = streams = failures = 0;
        decodedBytes = 0;
        CosDocRef doc;
        CosOpenDocument(doc, path.c_str(), password.data());
        CosDoc& reader = *doc.Context()->doc;
        for (int i = 0; i < reader.GetTableSize(); ++i) {
            // The try block sits inside the loop, so one bad object does not stop the walk. An
            // object that fails to load counts only as a failure; a stream that loads but fails to
            // decode counts as object, stream and failure. Ten entries with one of each give 9
            // objects and 2 failures.
            try {
                CosObjOwner object = reader.GetObject(i);
                ++objects;
                if (auto* stream = CosAs<CosStream>(object)) {
                    ++streams;
                    decodedBytes += stream->GetDecodedSize();
                }
            } catch (...) {
                ++failures;
                if (args.Flag("--verbose"))
                    std::fprintf(stderr, "object %d: %s\n", i, CurrentReaderFailure().message.c_str());
            }
        }
    }
    std::printf("objects: %d\nstreams: %d\ndecoded-bytes: %lld\nfailures: %d\n", objects, streams, decodedBytes,
                failures);
    return failures ? kProbeFailure : kProbeOk;
}

ProbeRegistration walk("walk", "FILE [--password P] [--rounds N] [--verbose]", &RunWalk);

} // namespace
