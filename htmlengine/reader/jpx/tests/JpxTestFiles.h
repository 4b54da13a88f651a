/*
 * Carries pictures between memory, PNM files and the outside programs so that decoder output can
 * be compared sample by sample. A round trip generates an image, writes it, runs the encoder and
 * reads the file back; the decoder's packed bytes are then unpacked into the same interleaved ints
 * and compared exactly or by PSNR. In the other direction, ReadPnm loads what the reference
 * decoder wrote. Callers check for a tool before running it and remove the scratch directory
 * themselves.
 */
#pragma once
// Test helpers: PNM images in memory and on disk, and the reference encoder and decoder run as
// outside programs (tests that need them skip when they are missing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jpxtest {

namespace fs = std::filesystem;

// 150 * 1024 * 1024 bytes.
constexpr size_t kPipelineLimit = 157286400;

struct Pnm {
    int width = 0;
    int height = 0;
    int components = 0;
    int maxValue = 255;
    std::vector<int> samples;  // interleaved
};

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WritePnm(const fs::path& path, const Pnm& image)
{
    std::ofstream out(path, std::ios::binary);
    out << (image.components == 1 ? "P5" : "P6") << "\n" << image.width << " " << image.height << "\n"
        << image.maxValue << "\n";
    for (int v : image.samples) {
        // Above 255 a sample takes two bytes, high byte first: 4095 is written as 0F FF.
        if (image.maxValue > 255)
            out.put(static_cast<char>(v >> 8));
        out.put(static_cast<char>(v & 0xFF));
    }
}

// An unknown magic or too little sample data returns an image with no samples, which callers must
// check. A missing header number makes std::stoi throw.
inline Pnm ReadPnm(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    Pnm image;
    size_t pos = 0;
    auto token = [&] {
        for (;;) {
            while (pos < bytes.size() && std::isspace(bytes[pos]))
                ++pos;
            if (pos >= bytes.size() || bytes[pos] != '#')
                break;
            while (pos < bytes.size() && bytes[pos] != '\n')
                ++pos;
        }
        std::string text;
        while (pos < bytes.size() && !std::isspace(bytes[pos]))
            text += static_cast<char>(bytes[pos++]);
        return text;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6")
        return {};
    image.components = magic == "P5" ? 1 : 3;
    image.width = std::stoi(token());
    image.height = std::stoi(token());
    image.maxValue = std::stoi(token());
    // Exactly one whitespace byte ends the header. Skipping more would swallow leading samples
    // that happen to equal a space or newline.
    ++pos;
    const size_t count = size_t(image.width) * image.height * image.components;
    const int bytesPer = image.maxValue > 255 ? 2 : 1;
    if (bytes.size() < pos + count * bytesPer)
        return {};
    for (size_t i = 0; i < count; ++i, pos += bytesPer)
        image.samples.push_back(bytesPer == 2 ? (bytes[pos] << 8) | bytes[pos + 1] : bytes[pos]);
    return image;
}

// A smooth picture with texture and a few hard edges, so every band carries data.
inline Pnm MakeImage(int width, int height, int components, int maxValue)
{
    // No randomness, so a failure repeats. The wave spans 0.15 to 0.85, the 9x7 blocks add 0.12
    // and the texture up to 0.04; the sum can reach 1.01, hence the clamp.
    Pnm image{width, height, components, maxValue, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                double v = 0.5 + 0.35 * std::sin((x + 7 * c) * 0.11) * std::cos(y * 0.07 + c);
                v += ((x / 9 + y / 7 + c) % 3 == 0) ? 0.12 : 0.0;
                v += ((x * 13 + y * 7 + c * 5) % 17) / 400.0;
                image.samples.push_back(std::clamp(static_cast<int>(v * maxValue), 0, maxValue));
            }
    return image;
}

// Samples packed most significant bit first, `bits` each.
inline std::vector<int> Unpack(const std::vector<uint8_t>& packed, int bits, size_t count)
{
    std::vector<int> out;
    size_t bit = 0;
    for (size_t i = 0; i < count && (bit + bits) <= packed.size() * 8; ++i) {
        int v = 0;
        for (int b = 0; b < bits; ++b, ++bit)
            v = (v << 1) | ((packed[bit / 8] >> (7 - bit % 8)) & 1);
        out.push_back(v);
    }
    return out;
}

inline bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline fs::path ScratchDir(const std::string& name)
{
    // The process id keeps test programs running side by side apart; within one process the same
    // name gives the same directory.
    fs::path dir = fs::temp_directory_path() / ("glean_jpx_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

inline double Psnr(const std::vector<int>& a, const std::vector<int>& b, int maxValue)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += double(a[i] - b[i]) * (a[i] - b[i]);
    // Equal images would divide by zero below, so they get a fixed high score. For scale, 40 dB at
    // 255 is a mean squared error of about 6.5.
    if (sum == 0)
        return 99;
    return 10 * std::log10(double(maxValue) * maxValue / (sum / double(a.size())));
}

} // namespace jpxtest
