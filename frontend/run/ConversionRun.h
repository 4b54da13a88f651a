#pragma once
// ConversionRun: one run of the listed files through the converters, with no window. It reads
// and writes the rows through FileListModel, calls the converters through PdfConvMgr and hands
// every visible effect, in order, to a RunSink that a window (or a probe) turns into pixels or
// lines. The settings are one snapshot taken when Convert was pressed. Stop is atomic and is
// looked at between files only. Nothing throws.

#include "frontend/run/FileListModel.h"

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quillbox {

class PdfConvMgr;

// The saved settings a run works with.
struct RunSettings {
    int saveMode = 1;             // 1 source folder, 2 Desktop, 3 custom folder
    std::string customFolder;     // mode 3; empty means the source folder
    std::string desktopFolder;    // mode 2
    int imageFormat = 2;          // ImageFormatCode
    int resolution = 72;
    int colorDepth = 24;
    std::string prefix;
    int wordFormat = 1;           // 1 ".rtf", 2 ".doc"
};

// ConvertedWithWarning: written, but the converter left something out; the reason tells what.
enum class RowOutcome { Converted, ConvertedWithWarning, Failed, Skipped, Unreadable, NotApplicable };
const char* RowOutcomeName(RowOutcome outcome);

struct RunCounts {
    int converted = 0;  // with warnings or without
    int warned = 0;     // of those converted, the ones with a warning
    int failed = 0;
    int skipped = 0;  // needing a password that was not given, or taking none (NA)
};

// Receives what the run shows, in order.
class RunSink {
public:
    virtual ~RunSink() = default;
    virtual void ControlsEnabled(bool enabled) = 0;
    virtual void LinksCleared() = 0;
    virtual void StatusTimerStarted(int row) = 0;
    virtual void StatusTimerStopped() = 0;
    virtual void StatusText(int row, const std::string& text) = 0;
    virtual void RowConverted(int row, const std::string& text, const std::string& target) = 0;
    virtual void Counter(int total) = 0;
    virtual void RowFinished(int row, RowOutcome outcome, const std::string& reason) = 0;
    virtual void RunFinished(const RunCounts& counts) = 0;
};

class ConversionRun {
public:
    using LogFunction = std::function<void(const std::string&)>;

    ConversionRun(PdfConvMgr& manager, FileListModel& model, RunSink& sink, RunSettings settings,
                  LogFunction log = {});

    // Runs the loop on the calling thread; `counter` is the converted-files total, raised per file.
    RunCounts Run(int& counter);
    // May be called from any thread; the file being converted finishes first.
    void RequestStop() { stop_.store(true); }
    bool StopRequested() const { return stop_.load(); }

private:
    RowOutcome ConvertRow(int row, const FileRow& file, int& counter, std::string& reason);
    RowOutcome ConvertImages(int row, const FileRow& file, const std::string& folder, const std::string& password,
                             int& counter, std::string& reason);
    void RaiseCounter(int& counter);
    void MarkConverted(int row, const std::string& target, const std::string& warning = {});
    // The converter's warning for the row just converted, logged; empty when none.
    std::string TakeWarning(int converter, const FileRow& file, int handle = 0);
    // The output path of this row, " (2)", " (3)" ... added when an earlier row of this run wrote it.
    std::string UniqueOutput(const std::string& folder, const std::string& base, const std::string& extension);
    bool PrepareFolder(const std::string& folder, std::string& reason) const;
    std::string OutputFolder(const std::string& source) const;
    void Fail(int row, const std::string& logText);  // stops the status timer first
    void ShowError(int row, const std::string& logText);
    void Log(const std::string& text) const;

    PdfConvMgr& manager_;
    FileListModel& model_;
    RunSink& sink_;
    RunSettings settings_;
    LogFunction log_;
    std::atomic<bool> stop_{false};
    std::set<std::string> written_;
};

// The two actions offered after a run. `open` is the shell's opener.
void OpenConvertedFiles(const FileListModel& model, const std::function<int(const std::string&)>& open);
void OpenOutputFolder(const FileListModel& model, const RunSettings& settings,
                      const std::function<int(const std::string&)>& open);

}  // namespace quillbox
