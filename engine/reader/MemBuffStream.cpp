/*
 * Lets code that expects a std::istream read and seek in a memory block. The buffer exposes the
 * whole block as its get area from the start, so reads need no refill and a seek merely moves the
 * get pointer.
 */
#include "engine/reader/MemBuffStream.h"

// A negative size is treated as an empty block.
MemBuffStreamBuff::MemBuffStreamBuff(const char* data, int size)
    : begin_(const_cast<char*>(data)), end_(const_cast<char*>(data) + (size > 0 ? size : 0))
{
    // The get area never writes; the cast only satisfies the streambuf interface.
    setg(begin_, begin_, end_);
}

MemBuffStreamBuff::pos_type MemBuffStreamBuff::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_type base;
    if (dir == std::ios_base::beg)
        base = 0;
    else if (dir == std::ios_base::cur)
        base = gptr() - begin_;
    else if (dir == std::ios_base::end)
        base = end_ - begin_;
    else
        return pos_type(off_type(-1));
    off_type target = base + offset;
    // The check comes before setg, so a refused seek leaves the read position unchanged.
    if (target < 0 || target > end_ - begin_)
        return pos_type(off_type(-1));
    setg(begin_, begin_ + target, end_);
    return pos_type(target);
}

MemBuffStreamBuff::pos_type MemBuffStreamBuff::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

MemBuffStream::MemBuffStream(const char* data, int size) : std::istream(nullptr), buffer_(data, size)
{
    // The base class is built before buffer_ exists, so it starts with a null buffer and badbit
    // set; rdbuf attaches the real one and clears that state.
    rdbuf(&buffer_);
}
