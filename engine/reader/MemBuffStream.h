#pragma once
// An input stream over a caller's memory block; nothing is copied, the caller keeps the block
// alive. Seeks to positions 0..size succeed; any other target fails with position -1.
#include <istream>
#include <streambuf>

class MemBuffStreamBuff : public std::streambuf {
public:
    MemBuffStreamBuff(const char* data, int size);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    char* begin_;
    char* end_;
};

class MemBuffStream : public std::istream {
public:
    MemBuffStream(const char* data, int size);

private:
    MemBuffStreamBuff buffer_;
};
