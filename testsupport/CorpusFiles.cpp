/*
 * Finds PDF inputs on disk for parameterised tests and turns their paths into test names. The list
 * and the naming function work as a pair: an empty corpus gives one empty path, which is then
 * named "none".
 */
#include "testsupport/CorpusFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace testsupport {

namespace fs = std::filesystem;

std::vector<std::string> OpenableCorpusFiles()
{
    std::vector<std::string> files;
    for (const char* root : {TIDE_CORPUS_DIR "/pdf", TIDE_DEBIAN_CORPUS_DIR "/pdf"}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
            std::string name = it->path().filename().string();
            if (it->is_regular_file() && it->path().extension() == ".pdf" && name.rfind("enc-", 0) != 0 &&
                name != "broken-xref.pdf")
                files.push_back(it->path().string());
        }
    }
    // Directory iteration has no fixed order, so sorting keeps the indexes in the test names
    // stable between runs.
    std::sort(files.begin(), files.end());
    if (files.empty())
        files.push_back("");
    return files;
}

std::string CorpusPdf(const std::string& name)
{
    std::string path = std::string(TIDE_CORPUS_DIR "/pdf/") + name;
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? path : std::string();
}

std::string CorpusCaseName(const testing::TestParamInfo<std::string>& info)
{
    std::string stem = info.param.empty() ? "none" : fs::path(info.param).stem().string();
    // The index keeps names unique when two folders hold the same stem: a-b.pdf at index 3 gives
    // 3_a_b.
    std::string name = std::to_string(info.index) + "_" + stem;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace testsupport
