#include "engine/rtf/fitting/FitArithmetic.h"

#include "engine/rtf/loader/PageScaling.h"
#include "engine/rtf/measure/RtfFragmentReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace AdjustPhrase {

namespace {

// No real spacing comes near these; they only stop the search on degenerate heights.
constexpr int kLargestSpacing = 240 * 100;

// The floor a scaled page's text keeps too: what still does not fit wraps.
constexpr double kSmallestShare = kSmallestTextShare;
constexpr long kReadableHalfPoints = static_cast<long>(2 * kReadablePoints);

} // namespace

// The share of a run's written size that stands for 70 % of its PDF size.
static double SmallestShare(float pageScale)
{
    return pageScale > 0 && pageScale < 1 ? std::min(1.0, kSmallestShare / pageScale) : kSmallestShare;
}

long SmallestHalfPoints(long halfPoints, float pageScale)
{
    long floor = static_cast<long>(std::ceil(static_cast<double>(halfPoints) * SmallestShare(pageScale) - 1e-6));
    if (halfPoints >= kReadableHalfPoints)
        floor = std::max(floor, kReadableHalfPoints);
    return std::clamp(floor, 1L, std::max(halfPoints, 1L));
}

float SmallestPoints(float points, float pageScale)
{
    if (!(points > 0))
        return points;
    float floor = static_cast<float>(points * SmallestShare(pageScale));
    if (points >= kReadableHalfPoints / 2.0f)
        floor = std::max(floor, kReadableHalfPoints / 2.0f);
    return std::min(floor, points);
}

ShrinkSchedule::ShrinkSchedule(int largest, int smallest, double ratio, float pageScale)
    : largest_(std::max(1, largest)), protected_(0), target_(0), pageScale_(pageScale)
{
    smallest = std::clamp(smallest, 0, largest_);
    protected_ = (largest_ - smallest) * smallest / largest_;
    target_ = static_cast<int>(largest_ * ratio);
    if (target_ >= largest_)
        target_ = largest_ - 1;
    target_ = std::max(1, target_);
    SetFactor();
}

void ShrinkSchedule::SetFactor()
{
    factor_ = target_ > protected_ ? static_cast<double>(target_ - protected_) / (largest_ - protected_) : 0;
}

bool ShrinkSchedule::Next()
{
    // Once the largest size stands at its smallest, so does every other.
    const bool more = target_ >= 2 && target_ > SmallestHalfPoints(largest_, pageScale_);
    target_ -= 1;
    SetFactor();
    return more;
}

float ShrinkSchedule::ShrinkPoints(float points) const
{
    const double half = protected_ / 2.0;
    float shrunk = points;
    if (factor_ > 0)
        shrunk = points > half ? static_cast<float>(half + factor_ * (points - half)) : points;
    else
        shrunk = static_cast<float>(static_cast<double>(points) * target_ / largest_);
    return std::max(shrunk, SmallestPoints(points, pageScale_));
}

long ShrinkSchedule::ShrinkHalfPoints(long halfPoints) const
{
    halfPoints = std::min(halfPoints, kLargestHalfPoints);
    long shrunk = halfPoints;
    if (factor_ > 0) {
        if (halfPoints > protected_)
            shrunk = static_cast<long>(factor_ * (halfPoints - protected_) + 0.5) + protected_;
    } else {
        shrunk = halfPoints * target_ / largest_;
    }
    return std::max({1L, shrunk, SmallestHalfPoints(halfPoints, pageScale_)});
}

std::u16string ShrinkFontSizeWords(std::u16string_view fragment, const ShrinkSchedule& schedule, long baseHalfPoints)
{
    std::u16string out;
    out.reserve(fragment.size() + 8);
    RtfFragmentReader reader(fragment);
    RtfToken token;
    // The size in force, as written, so that what is measured in that size shrinks with it.
    std::vector<long> sizes{std::clamp(baseHalfPoints, 0L, kLargestHalfPoints)};
    auto append = [&out](const char* word, long number) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "\\%s%ld", word, number);
        for (const char* c = digits; *c; ++c)
            out += static_cast<char16_t>(*c);
    };
    while (reader.Next(token)) {
        if (token.kind == RtfToken::kOpenGroup) {
            sizes.push_back(sizes.back());
        } else if (token.kind == RtfToken::kCloseGroup && sizes.size() > 1) {
            sizes.pop_back();
        }
        const bool word = token.kind == RtfToken::kControlWord && token.hasNumber;
        // The associated size shrinks with the size it mirrors.
        if (word && (token.name == u"fs" || token.name == u"afs")) {
            if (token.name == u"fs")
                sizes.back() = std::clamp(token.number, 0L, kLargestHalfPoints);
            append(token.name == u"afs" ? "afs" : "fs", schedule.ShrinkHalfPoints(token.number));
        } else if (word && sizes.back() > 0 &&
                   (token.name == u"up" || token.name == u"dn" || token.name == u"expnd" || token.name == u"expndtw")) {
            // A script's raise and a run's spacing are lengths set for its size: kept at the
            // old size, they lift a shrunk script off the word it belongs to.
            const double share = static_cast<double>(schedule.ShrinkHalfPoints(sizes.back())) / sizes.back();
            const long number = std::clamp(token.number, -kLargestHalfPoints * 20, kLargestHalfPoints * 20);
            long shrunk = std::lround(number * share);
            // A raise of nothing is none at all.
            if (shrunk == 0 && number != 0 && (token.name == u"up" || token.name == u"dn"))
                shrunk = number > 0 ? 1 : -1;
            append(std::string(token.name.begin(), token.name.end()).c_str(), shrunk);
        } else {
            out.append(fragment.substr(token.start, token.length));
        }
    }
    return out;
}

float SpreadHeight(const std::vector<LineHeights>& lines, int spacing)
{
    float total = 0;
    for (const LineHeights& line : lines)
        total += (line.textAscent + line.descent) * spacing / 240 + (line.ascent - line.textAscent);
    return total;
}

LineSpread SpreadLines(const std::vector<LineHeights>& lines, int allowed, float boxHeight, float cap)
{
    const int count = static_cast<int>(lines.size());
    float natural = 0;
    float raised = 0;
    for (const LineHeights& line : lines) {
        natural += line.ascent + line.descent;
        raised += line.ascent - line.textAscent;
    }
    LineSpread spread;
    if (natural <= 0) {
        spread.height = 0;
        return spread;
    }
    float room = boxHeight;
    if (count < allowed && natural < boxHeight)
        room = std::max(natural, boxHeight * count / allowed);
    if (room > natural && room < cap && count > 1) {
        // The last line needs no room below it, so the others spread a little wider.
        const LineHeights& beforeLast = lines[static_cast<size_t>(count - 2)];
        const float h = beforeLast.ascent + beforeLast.descent;
        if (natural > h)
            room = std::min(cap, room + h * ((room - h) / (natural - h) - 1));
    }
    float expansion = room / natural;
    if (expansion > 1 && natural > raised)
        expansion = (room - raised) / (natural - raised);
    int s = static_cast<int>(expansion * 240 + 0.5f);
    s = std::clamp(s, 0, kLargestSpacing);
    float height = SpreadHeight(lines, s);
    if (height > boxHeight) {
        while (s > 0 && height > boxHeight && height != 0)
            height = SpreadHeight(lines, --s);
    } else if (height < boxHeight) {
        while (s < kLargestSpacing && height < boxHeight && height != 0)
            height = SpreadHeight(lines, ++s);
        if (height > boxHeight && s > 0)
            height = SpreadHeight(lines, --s);
    }
    spread.spacing = s;
    spread.expansion = s / 240.0f;
    spread.height = height;
    return spread;
}

int CharacterScale(float width, float boxWidth)
{
    if (width <= boxWidth || width <= 0)
        return 100;
    // A word processor takes no scale under 1 %.
    return std::max(1, static_cast<int>(boxWidth * 100 / width));
}

} // namespace AdjustPhrase
