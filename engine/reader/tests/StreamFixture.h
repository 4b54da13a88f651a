#pragma once
// A stream object built from its dictionary entries and raw data, with no document behind it,
// and its data after the filter chain.
#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosStream.h"

#include <string>

namespace stream_fixture {

inline CosObjOwner MakeStream(const std::string& entries, const std::string& data)
{
    // The object copies what it keeps, so the text may go away after construction.
    std::string text = "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" + data +
                       "\nendstream";
    CosObjSource source;
    source.text = text.data();
    source.length = static_cast<int>(text.size());
    source.offset = 0;
    return MakeCosObj(source, false, false, kCosStreamKind);
}

inline std::string Decoded(const std::string& entries, const std::string& data)
{
    CosObjOwner object = MakeStream(entries, data);
    auto* stream = CosAs<CosStream>(object);
    if (!stream)
        return "<not a stream>";
    stream->Decode(true);
    return std::string(stream->Data().begin(), stream->Data().end());
}

} // namespace stream_fixture
