// qbprobe settings [FILE]: the positional reading of a config.xml (the user's by default).
// qbprobe run --kind word|html|text|image [--libs DIR] [--password P] FILE...: a conversion run
// with no window over the user's saved settings, P typed into every row that needs a password;
// one line per row with its status, outcome and link target.
#include "tools/qbprobe/Commands.h"

#include "frontend/converters/PdfConvMgr.h"
#include "frontend/run/ConversionRun.h"
#include "frontend/run/SettingsSnapshot.h"
#include "frontend/settings/ConvertedCounter.h"
#include "frontend/settings/LogFile.h"
#include "frontend/settings/UserFiles.h"
#include "frontend/settings/UserSettings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qbprobe {

namespace {

// Keeps each row's outcome for the report and tells the run's other effects on standard error.
class ReportSink : public quillbox::RunSink {
public:
    // Keyed by row number from 0. A row that was never reported finished has no entry and shows
    // "-" as its outcome.
    std::map<int, std::pair<quillbox::RowOutcome, std::string>> outcomes;

    void ControlsEnabled(bool) override {}
    void LinksCleared() override {}
    // Progress goes to standard error, which keeps standard output for the report; rows are shown
    // counted from 1.
    void StatusTimerStarted(int row) override { std::fprintf(stderr, "row %d: converting\n", row + 1); }
    void StatusTimerStopped() override {}
    void StatusText(int, const std::string&) override {}
    void RowConverted(int, const std::string&, const std::string&) override {}
    void Counter(int total) override { std::fprintf(stderr, "total converted: %d\n", total); }
    void RowFinished(int row, quillbox::RowOutcome outcome, const std::string& reason) override {
        outcomes[row] = {outcome, reason};
    }
    // Called during the run, so this summary comes out before the row lines, which RunCommand
    // prints after Run has returned.
    void RunFinished(const quillbox::RunCounts& counts) override {
        std::printf("converted %d, failed %d, skipped %d\n", counts.converted, counts.failed, counts.skipped);
    }
};

// The match is exact, including case. On false, kind keeps the value it had, so the caller has to
// reset it.
bool ParseKind(const char* text, quillbox::OutputKind& kind) {
    static const std::pair<const char*, quillbox::OutputKind> kinds[] = {
        {"word", quillbox::OutputKind::Word}, {"html", quillbox::OutputKind::Html},
        {"text", quillbox::OutputKind::Text}, {"image", quillbox::OutputKind::Image}};
    for (const auto& [name, value] : kinds)
        if (std::strcmp(text, name) == 0) return kind = value, true;
    return false;
}

}  // namespace

int SettingsCommand(Libraries&, int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: qbprobe settings [FILE]\n");
        return 1;
    }
    const std::filesystem::path file = argc == 1 ? std::filesystem::path(argv[0]) : quillbox::ConfigFile();
    // The defaults are in place before the file is read, and the settings are printed even if
    // loading fails; only the "loaded" line and exit status 2 tell the difference.
    quillbox::UserSettings settings = quillbox::UserSettings::Defaults();
    const bool loaded = settings.LoadConfig(file);
    std::printf("file: %s\nloaded: %s\n", file.c_str(), loaded ? "yes" : "no");
    std::printf("language: %d\nsave path mode: %d\ncustom path: %s\nimage format: %d\nresolution: %d\n"
                "colour depth: %d\nprefix: %s\nword format: %d\nask path: %d\n",
                settings.language, settings.savePathMode, settings.customPath.c_str(), settings.imageFormat,
                settings.resolution, settings.colourDepth, settings.prefix.c_str(), settings.wordFormat,
                settings.askPath);
    return loaded ? 0 : 2;
}

// Collects the arguments, fills a file list model, enters the password where one is needed, runs
// the conversion and reports each row. The manager, model and sink are created before the run that
// uses them and outlive it.
int RunCommand(Libraries& libraries, int argc, char** argv) {
    quillbox::OutputKind kind = quillbox::OutputKind::None;
    std::string folder = libraries.Folder();
    std::vector<std::string> files;
    const char* password = nullptr;
    for (int at = 0; at < argc; ++at) {
        if (std::strcmp(argv[at], "--kind") == 0 && at + 1 < argc) {
            // An unknown kind resets any earlier one, so "--kind word --kind x" ends in the usage
            // message and does not convert to word.
            if (!ParseKind(argv[++at], kind)) kind = quillbox::OutputKind::None;
        } else if (std::strcmp(argv[at], "--libs") == 0 && at + 1 < argc) {
            folder = argv[++at];
        } else if (std::strcmp(argv[at], "--password") == 0 && at + 1 < argc) {
            password = argv[++at];
        } else {
            // Whatever matches no option is taken as a file, including an option that lacks its
            // value. Relative names are resolved against the current directory.
            files.push_back(std::filesystem::absolute(argv[at]).string());
        }
    }
    if (kind == quillbox::OutputKind::None || files.empty()) {
        std::fprintf(stderr, "usage: qbprobe run --kind word|html|text|image [--libs DIR] [--password P] FILE...\n");
        return 1;
    }
    quillbox::LogFile& log = quillbox::LogFile::Instance();
    auto write = [&log](const std::string& text) { log.Write(text); };
    quillbox::PdfConvMgr manager(std::filesystem::absolute(folder), write);
    quillbox::FileListModel model(manager, write);
    model.SetOutputKind(kind);
    // Files are added one at a time, so a result of 0 can be tied to the name that was not
    // accepted. Such a file gets no row, and row numbers may therefore differ from argument
    // positions.
    for (const std::string& file : files)
        if (model.AddChosen({file}) == 0) std::printf("not added: %s\n", file.c_str());
    // A null pointer means the option was absent; an empty password is still tried. A refused one
    // is only reported, and the run goes on with that row in the list.
    if (password != nullptr) {
        for (int row = 0; row < static_cast<int>(model.Rows().size()); ++row) {
            bool needsPassword = false;
            model.GetRowPassword(row, needsPassword);
            if (needsPassword && !model.EditPassword(row, password)) std::printf("row %d: password refused\n", row + 1);
        }
    }

    ReportSink sink;
    // The stored total is read before the run, handed to it and written back once Run returns. An
    // exception out of Run would skip the write and leave the stored total as it was.
    int counter = quillbox::ReadConvertedCount(quillbox::ProfileFile());
    quillbox::ConversionRun run(manager, model, sink, quillbox::SnapshotSettings(quillbox::ConfigFile()), write);
    const quillbox::RunCounts counts = run.Run(counter);
    quillbox::WriteConvertedCount(quillbox::ProfileFile(), counter);

    // The rows are read again after the run to get their final status and link. Their positions
    // are the keys used in sink.outcomes.
    const std::vector<quillbox::FileRow> rows = model.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto found = sink.outcomes.find(static_cast<int>(i));
        std::printf("row %zu: %s | status: %s | outcome: %s | link: %s", i + 1, rows[i].path.c_str(),
                    rows[i].status.c_str(), found == sink.outcomes.end() ? "-" : quillbox::RowOutcomeName(found->second.first),
                    rows[i].linkTarget.empty() ? "-" : rows[i].linkTarget.c_str());
        if (found != sink.outcomes.end() && !found->second.second.empty())
            std::printf(" | reason: %s", found->second.second.c_str());
        std::printf("\n");
    }
    // Only failed rows affect the exit status: two converted and one skipped still give 0, while a
    // single failure gives 2.
    return counts.failed == 0 ? 0 : 2;
}

}  // namespace qbprobe
