/*
 * Gives each test its own folder under the system's temporary directory, removed again in
 * TearDown. Write and Path both answer full paths as strings, ready to be passed to OpenPDF.
 */
#pragma once
// A five-page document written into a fresh folder for each test, opened through the C API.
#include "standins/pagerender/PageRender.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class PageRenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pagerender-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run with the same process id may have left files here.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::vector<std::string> pages;
        // Page i gets a blue square at x = 50 * i, so page 3 has it at 150 and no two pages look
        // alike.
        for (int i = 1; i <= 5; ++i)
            pages.push_back("0 0 1 rg " + std::to_string(50 * i) + " 100 100 100 re f");
        Write("five.pdf", testsupport::PdfBuilder().MinimalDocument(pages).Build());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is answered.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return (folder_ / name).string();
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // The names in `folder`, sorted.
    static std::vector<std::string> Names(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder_;
};
