/*
 * Encodes a one-colour raster to JPEG and reads it back through libjpeg directly, so the encoder
 * is judged by an independent decoder. The failure cases show that an empty raster gives no bytes,
 * and that an unusable folder or raster makes the write return false.
 */
#include "platform/gp/JpegFile.h"

#include "platform/gp/Targets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace {

// The encoded picture decodes to the raster's size and colours (within JPEG's loss).
TEST(JpegFileTest, RoundTripsSizeAndColour)
{
    gp::RasterTarget raster(37, 21);
    raster.Clear(0xC02010);
    const std::vector<uint8_t> bytes = gp::EncodeJpeg(raster, 100);
    ASSERT_GT(bytes.size(), 4u);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&info);
    EXPECT_EQ(info.output_width, 37u);
    EXPECT_EQ(info.output_height, 21u);
    std::vector<uint8_t> row(info.output_width * 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    EXPECT_NEAR(row[0], 0xC0, 3);
    EXPECT_NEAR(row[1], 0x20, 3);
    EXPECT_NEAR(row[2], 0x10, 3);
    // One row of 21 has been read, and jpeg_finish_decompress raises an error while rows remain,
    // so the decoder is aborted instead.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
}

TEST(JpegFileTest, FailuresLeaveNoFile)
{
    gp::RasterTarget invalid(0, 0);
    EXPECT_TRUE(gp::EncodeJpeg(invalid, 100).empty());
    gp::RasterTarget raster(4, 4);
    EXPECT_FALSE(gp::WriteJpeg(raster, "/nonexistent-folder/x.jpg", 100));
    EXPECT_FALSE(gp::WriteJpeg(invalid, ::testing::TempDir() + "invalid.jpg", 100));
    // Failing to open the file for reading shows that nothing was created.
    EXPECT_EQ(std::fopen((::testing::TempDir() + "invalid.jpg").c_str(), "rb"), nullptr);
}

} // namespace
