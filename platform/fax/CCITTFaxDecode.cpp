/*
 * Turns CCITT group 3 and group 4 fax data into packed pixels, handed out one byte per DecodeRow
 * call. When the current row is used up, DecodeRow has DecodeNextRow read a row into coding_, a
 * list of the columns where the colour changes, and EndOfRowCodes then looks for the end of the
 * image. Two-dimensional rows are coded against the row before, so coding_ must stay intact until
 * DecodeTwoDimRow has copied it to reference_. Errors travel as BadStream; in tolerant mode
 * DecodeRow catches it and ends the image.
 */
#include "platform/fax/CCITTFaxDecode.h"
#include "platform/fax/FaxCodes.h"

#include <algorithm>

using namespace faxcodes;

CCITTFaxDecode::CCITTFaxDecode(const char* data, int size, int K, bool /*EndOfLine*/, bool EncodedByteAlign,
                               int Columns, int Rows, bool EndOfBlock, bool BlackIs1, Damage damage)
    : input_(reinterpret_cast<const unsigned char*>(data)), inputBits_(size > 0 ? int64_t{size} * 8 : 0),
      K_(K), encodedByteAlign_(EncodedByteAlign), columns_(Columns), rows_(Rows), endOfBlock_(EndOfBlock),
      blackIs1_(BlackIs1), tolerant_(damage == Damage::kEndImage)
{
    // End-of-line codes are recognised wherever they stand, so EndOfLine changes nothing.
    if (Columns < 1 || Columns > kMaxColumns)
        throw BadStream();
    // Room for a change at every column, a white run of 0 at the start and a run of 0 after the
    // last change; the reference line also gets two entries of Columns at its end.
    coding_.assign(static_cast<size_t>(Columns) + 3, 0);
    reference_.assign(static_cast<size_t>(Columns) + 6, Columns);
    StartRow();
}

// Looks at the next n bits, high bit first, without moving on. Bits past the end read as 0, so a
// table lookup near the end still gets a full index; ConsumeBits then rejects a code that reaches
// too far.
int CCITTFaxDecode::ReadBits(int n) const
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        int64_t bit = bitPosition_ + i;
        int b = 0;
        if (bit < inputBits_)
            b = (input_[bit >> 3] >> (7 - (bit & 7))) & 1;
        value = (value << 1) | b;
    }
    return value;
}

void CCITTFaxDecode::ConsumeBits(int n)
{
    // A code that needs bits past the end: the input ended inside a row.
    if (n > BitsLeft())
        throw BadStream();
    bitPosition_ += n;
}

bool CCITTFaxDecode::AtEndOfLine() const { return BitsLeft() >= 12 && ReadBits(12) == 1; }

void CCITTFaxDecode::SkipFillBits()
{
    // Dropping one bit at a time leaves an end-of-line code whole: of fifteen 0 bits and a 1, four
    // are dropped and AtEndOfLine then matches. A tail of zeros is dropped up to the end of the
    // input.
    while (BitsLeft() > 0 && ReadBits(12) == 0)
        ++bitPosition_;
}

int CCITTFaxDecode::ReadTwoDimCode()
{
    const Slot& slot = Tables().modes[static_cast<size_t>(ReadBits(kModeBits))];
    if (slot.length <= 0)
        throw BadStream();
    ConsumeBits(slot.length);
    return slot.value;
}

int CCITTFaxDecode::ReadWhiteCode()
{
    const Slot& slot = Tables().white[static_cast<size_t>(ReadBits(kWhiteBits))];
    if (slot.length <= 0)
        throw BadStream();
    ConsumeBits(slot.length);
    return slot.value;
}

int CCITTFaxDecode::ReadBlackCode()
{
    const Slot& slot = Tables().black[static_cast<size_t>(ReadBits(kBlackBits))];
    if (slot.length <= 0)
        throw BadStream();
    ConsumeBits(slot.length);
    return slot.value;
}

int CCITTFaxDecode::ReadRunCode(bool white)
{
    if (!tolerant_)
        return white ? ReadWhiteCode() : ReadBlackCode();
    const Slot& slot = white ? Tables().white[static_cast<size_t>(ReadBits(kWhiteBits))]
                             : Tables().black[static_cast<size_t>(ReadBits(kBlackBits))];
    // The end-of-line code has a negative value and counts as damage here; in strict mode it is
    // returned and ReadRun throws.
    if (slot.length > 0 && slot.value >= 0) {
        ConsumeBits(slot.length);
        return slot.value;
    }
    // Scanners leave the odd damaged spot; passing one bit as a run of 1 resynchronises on the
    // next code more often than not, and the row goes on.
    damaged_ = true;
    // Throws once the input is used up, so a damaged tail cannot yield runs for ever.
    ConsumeBits(1);
    return 1;
}

int CCITTFaxDecode::ReadRun(bool white)
{
    // Codes of 64 and more are parts of a longer run and a code under 64 closes it: 192 and then 8
    // give 200.
    int run = 0;
    for (;;) {
        int code = ReadRunCode(white);
        if (code < 0)
            throw BadStream();  // an end-of-line code inside a row
        run += code;
        // No run can be longer than the row; stopping here also keeps the sum from growing.
        if (run > columns_) {
            if (!tolerant_)
                throw BadStream();
            damaged_ = true;
            run = columns_;
        }
        if (code < 64)
            return run;
    }
}

int CCITTFaxDecode::Ref(int index) const
{
    if (index < 0 || index > referenceEnd_)
        throw BadStream();
    return reference_[static_cast<size_t>(index)];
}

void CCITTFaxDecode::AddChange(int position)
{
    // Changes never go back, and never more of them than the line has room for.
    if (tolerant_ && position > columns_) {
        damaged_ = true;
        position = columns_;
    }
    // An equal position is allowed and makes a run of 0, which a row starting with black needs.
    if (codingEnd_ + 1 >= static_cast<int>(coding_.size()) || position < coding_[static_cast<size_t>(codingEnd_)])
        throw BadStream();
    coding_[static_cast<size_t>(++codingEnd_)] = position;
}

void CCITTFaxDecode::StartRow()
{
    // coding_ becomes an all-white row that is already used up, since a0_ points at the entry
    // equal to columns_. The first DecodeRow call therefore decodes a row, and has a white
    // reference line for it.
    rowCounter_ = 0;
    coding_[0] = 0;
    coding_[1] = columns_;
    codingEnd_ = 1;
    referenceEnd_ = 0;
    a0_ = 1;
    outputBits_ = 0;
    end_ = false;
    // A negative K_ makes every row two-dimensional and 0 makes none so; above 0 a tag bit before
    // each row decides, 0 meaning two-dimensional.
    nextTwoDim_ = K_ < 0;
    // Encoders that align every end-of-line code to a byte put fill bits before the first too.
    SkipFillBits();
    if (AtEndOfLine())
        ConsumeBits(12);
    if (K_ > 0 && BitsLeft() > 0) {
        nextTwoDim_ = ReadBits(1) == 0;
        ConsumeBits(1);
    }
}

void CCITTFaxDecode::DecodeTwoDimRow()
{
    // The previous row, up to the entry where it reached Columns, becomes the reference line.
    int last = 0;
    while (coding_[static_cast<size_t>(last)] < columns_)
        ++last;
    std::copy(coding_.begin(), coding_.begin() + last + 1, reference_.begin());
    // b1 moves in steps of 2 and may jump over the entry that reached Columns; these extra entries
    // make it land on Columns again.
    reference_[static_cast<size_t>(last) + 1] = columns_;
    reference_[static_cast<size_t>(last) + 2] = columns_;
    referenceEnd_ = last + 2;

    // Index of the reference change that the next code is measured from. Odd entries start black
    // and even ones white, so a search for the same kind of change goes by 2.
    int b1 = 1;
    int a0Position = 0;
    codingEnd_ = 0;
    coding_[0] = 0;
    auto skipPast = [&](int position) {
        while (Ref(b1) <= position && Ref(b1) < columns_)
            b1 += 2;
    };
    while (coding_[static_cast<size_t>(codingEnd_)] < columns_) {
        int mode = ReadTwoDimCode();
        switch (mode) {
        case kPass:
            if (Ref(b1) < columns_) {
                // Nothing is added to coding_: the current run keeps its colour and goes on past
                // both reference changes.
                a0Position = Ref(b1 + 1);
                b1 += 2;
            }
            break;
        case kHorizontal: {
            bool white = codingEnd_ % 2 == 0;
            int first = ReadRun(white);
            int second = ReadRun(!white);
            // Measured from a0Position and not from the last change, because a pass may have moved
            // it on. From 10, runs of 3 and 5 add changes at 13 and 18.
            AddChange(a0Position + first);
            AddChange(coding_[static_cast<size_t>(codingEnd_)] + second);
            a0Position = coding_[static_cast<size_t>(codingEnd_)];
            skipPast(a0Position);
            break;
        }
        case kVertical0:
        case kVerticalR1:
        case kVerticalR2:
        case kVerticalR3: {
            int d = mode == kVertical0 ? 0 : mode == kVerticalR1 ? 1 : mode == kVerticalR2 ? 2 : 3;
            // With reference changes at 10 and 14 and b1 at the 10, kVerticalR2 adds 12 and b1
            // goes on to the 14.
            AddChange(Ref(b1) + d);
            a0Position = coding_[static_cast<size_t>(codingEnd_)];
            if (Ref(b1) < columns_) {
                ++b1;
                skipPast(a0Position);
            }
            break;
        }
        case kVerticalL1:
        case kVerticalL2:
        case kVerticalL3: {
            int d = mode == kVerticalL1 ? 1 : mode == kVerticalL2 ? 2 : 3;
            AddChange(Ref(b1) - d);
            a0Position = coding_[static_cast<size_t>(codingEnd_)];
            // The entry before b1 may still lie ahead of the new change. With reference changes at
            // 10 and 11 and b1 at the 11, kVerticalL3 adds 8, and the 10 comes next.
            --b1;
            skipPast(a0Position);
            break;
        }
        default:
            throw BadStream();
        }
    }
}

void CCITTFaxDecode::DecodeOneDimRow()
{
    codingEnd_ = 0;
    coding_[0] = 0;
    for (bool white = true;; white = !white) {
        AddChange(coding_[static_cast<size_t>(codingEnd_)] + ReadRun(white));
        if (coding_[static_cast<size_t>(codingEnd_)] >= columns_)
            break;
    }
}

void CCITTFaxDecode::EndOfRowCodes()
{
    bool endOfLineSeen = false;
    // Without end-of-block codes the row count ends the image. A rows_ of 0 never matches here,
    // which leaves the end to the input.
    if (!endOfBlock_ && rowCounter_ == rows_ - 1) {
        end_ = true;
    } else {
        SkipFillBits();
        if (AtEndOfLine()) {
            ConsumeBits(12);
            endOfLineSeen = true;
        }
        if (BitsLeft() <= 0)
            end_ = true;
    }
    if (!end_ && K_ > 0) {
        nextTwoDim_ = ReadBits(1) == 0;
        ConsumeBits(1);
    }
    if (!endOfBlock_ || !endOfLineSeen || end_)
        return;
    auto skipTag = [&] {
        if (K_ > 0 && BitsLeft() > 0)
            ++bitPosition_;
    };
    SkipFillBits();
    if (BitsLeft() <= 0) {
        end_ = true;
        return;
    }
    if (!AtEndOfLine())
        return;
    // A second end-of-line code: the end of a group 4 block, or the start of the group 3
    // return-to-control of six end-of-line codes.
    ConsumeBits(12);
    skipTag();
    if (K_ >= 0) {
        // Two of the six codes are consumed by now, so four remain; input that stops between them
        // is accepted.
        for (int i = 0; i < 4; ++i) {
            SkipFillBits();
            if (BitsLeft() <= 0)
                break;
            if (!AtEndOfLine()) {
                damaged_ = tolerant_;
                if (tolerant_)
                    break;
                throw BadStream();
            }
            ConsumeBits(12);
            skipTag();
        }
    }
    end_ = true;
}

void CCITTFaxDecode::DecodeNextRow()
{
    if (nextTwoDim_)
        DecodeTwoDimRow();
    else
        DecodeOneDimRow();
    // In strict mode a run or a vertical code can overshoot the row, as AddChange limits positions
    // only in tolerant mode; such a row is refused here.
    if (coding_[static_cast<size_t>(codingEnd_)] != columns_)
        throw BadStream();
    // Rounds up to a whole byte, so bit 13 becomes 16 and 16 stays. This must come before
    // EndOfRowCodes, which reads from the aligned position.
    if (encodedByteAlign_)
        bitPosition_ = std::min((bitPosition_ + 7) & ~int64_t{7}, inputBits_);
    EndOfRowCodes();
    a0_ = 0;
    outputBits_ = coding_[1];
    // The row starts with black, so output begins at the run from coding_[1] to coding_[2].
    if (outputBits_ == 0) {
        a0_ = 1;
        outputBits_ = coding_[2] - coding_[1];
    }
    ++rowCounter_;
}

// Gives the next eight pixels, leftmost in the high bit, or -1 after the last row. a0_ is the
// index of the run being output, even for white, and outputBits_ is what is left of that run.
int CCITTFaxDecode::DecodeRow()
{
    auto rowUsedUp = [&] { return coding_[static_cast<size_t>(a0_)] >= columns_; };
    auto nextRun = [&] {
        ++a0_;
        int start = coding_[static_cast<size_t>(a0_)];
        // Entries after the one that reached columns_ may be left over from an earlier row, so
        // they are not read.
        outputBits_ = start < columns_ ? coding_[static_cast<size_t>(a0_) + 1] - start : 0;
    };
    if (rowUsedUp()) {
        if (end_)
            return -1;
        if (!tolerant_) {
            DecodeNextRow();
        } else {
            try {
                DecodeNextRow();
            } catch (const BadStream&) {
                // The rows before stand; the one that failed is dropped.
                damaged_ = true;
                end_ = true;
                // The row looks used up again, so with end_ set each later call returns -1.
                coding_[0] = 0;
                coding_[1] = columns_;
                a0_ = 1;
                return -1;
            }
        }
    }
    int byte = 0;
    if (outputBits_ >= 8) {
        byte = a0_ % 2 == 0 ? 0xFF : 0x00;
        outputBits_ -= 8;
        if (outputBits_ == 0)
            nextRun();
    } else {
        int free = 8;
        for (;;) {
            bool white = a0_ % 2 == 0;
            // White is 1 while the byte is built. Runs of 3 white, 2 black and 10 white give 0xE0,
            // nothing, and 0x07, so 0xE7 with 7 white pixels left for the next call.
            if (outputBits_ > free) {
                if (white)
                    byte |= 0xFF >> (8 - free);
                outputBits_ -= free;
                break;
            }
            if (white)
                byte |= ((1 << outputBits_) - 1) << (free - outputBits_);
            free -= outputBits_;
            nextRun();
            // A new row starts on a new byte, so the rest of this one stays 0: ten white columns
            // give 0xFF and 0xC0.
            if (free == 0 || rowUsedUp())
                break;
        }
    }
    // The flip covers the unused bits too, turning that 0xC0 into 0x3F.
    return blackIs1_ ? byte ^ 0xFF : byte;
}
