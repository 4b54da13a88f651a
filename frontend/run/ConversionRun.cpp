/*
 * Converts the listed rows one after another on the calling thread. For each row, Run takes a copy
 * from the model, and ConvertRow opens the document, picks an output path and calls the converter
 * for the model's current output kind; pictures go through ConvertImages. Results flow two ways:
 * into the model as a status or link, and to the sink as events. The state kept between rows is
 * the set of paths already handed out and the stop flag. Once the status timer has been started
 * for a row, the row must end in MarkConverted or Fail, since these stop it.
 */
#include "frontend/run/ConversionRun.h"

#include "frontend/converters/ConverterTypes.h"
#include "frontend/converters/PdfConvMgr.h"
#include "frontend/settings/UserFiles.h"

#include <unistd.h>
#include <climits>

#include <filesystem>

namespace quillbox {

namespace fs = std::filesystem;

namespace {

// Compared with what OpenPDF returns, as kUnreadableHandle in FileListModel.cpp is; the two must
// stay equal, or a file would be listed as one thing and converted as another.
constexpr int kUnreadable = -2;

// Closes a document handle when the row is done, whichever way it ends.
class OpenDocument {
public:
    OpenDocument(PdfConvMgr& manager, int handle) : manager_(manager), handle_(handle) {}
    ~OpenDocument() {
        // Only positive handles stand for an open document, so the guard may also be built from a
        // failed OpenPDF, as ConvertImages does before it checks the handle.
        if (handle_ > 0) manager_.ClosePDF(handle_);
    }
    // A copy would close the same handle a second time.
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;
    int handle() const { return handle_; }

private:
    PdfConvMgr& manager_;
    int handle_;
};

}  // namespace

const char* RowOutcomeName(RowOutcome outcome) {
    switch (outcome) {
    case RowOutcome::Converted: return "converted";
    case RowOutcome::ConvertedWithWarning: return "converted with a warning";
    case RowOutcome::Failed: return "failed";
    case RowOutcome::Skipped: return "skipped";
    case RowOutcome::Unreadable: return "unreadable";
    case RowOutcome::NotApplicable: return "not applicable";
    }
    return "";
}

ConversionRun::ConversionRun(PdfConvMgr& manager, FileListModel& model, RunSink& sink, RunSettings settings,
                             LogFunction log)
    : manager_(manager), model_(model), sink_(sink), settings_(std::move(settings)), log_(std::move(log)) {}

void ConversionRun::Log(const std::string& text) const {
    if (log_) log_(text);
}

// Walks the rows by index and sorts each outcome into the counts. A row converted with a warning
// raises both converted and warned, so warned is a part of converted and must not be added to it.
// Unreadable rows count as failed.
RunCounts ConversionRun::Run(int& counter) {
    RunCounts counts;
    // Forgets the paths of the previous run, so converting the same list again writes to the same
    // names instead of moving on to " (2)".
    written_.clear();
    sink_.ControlsEnabled(false);
    // The model drops its links before the sink is told, so a sink that reads the model on
    // LinksCleared finds them gone.
    model_.ResetForRun();
    sink_.LinksCleared();
    TempDir();  // nothing uses it; a failure changes nothing
    // The count is read again after every row: files added during the run are converted too.
    for (int row = 0; row < model_.RowCount(); ++row) {
        // Looked at before a row is fetched: a stop requested before the first row ends the run
        // with all counts at zero, though RunFinished is still sent.
        if (stop_.load()) break;
        std::optional<FileRow> file = model_.Row(row);
        // The list can shrink between RowCount and Row, as each takes the lock separately; a row
        // that is gone ends the loop.
        if (!file) break;
        std::string reason;
        const RowOutcome outcome = ConvertRow(row, *file, counter, reason);
        // A row the converter takes no password for was left out, as a skipped one; it did not fail.
        if (outcome == RowOutcome::Converted) ++counts.converted;
        else if (outcome == RowOutcome::ConvertedWithWarning) ++counts.converted, ++counts.warned;
        else if (outcome == RowOutcome::Skipped || outcome == RowOutcome::NotApplicable) ++counts.skipped;
        else ++counts.failed;
        sink_.RowFinished(row, outcome, reason);
    }
    sink_.ControlsEnabled(true);
    // Lowered here so that a stop meant for this run does not end the next one before its first
    // row.
    stop_.store(false);
    sink_.RunFinished(counts);
    return counts;
}

// Modes 2 and 3 count only when their folder is set; otherwise the source's own folder is used. A
// bare name such as "a.pdf" has no folder part and gives ".", because an empty path could not be
// created or checked later.
std::string ConversionRun::OutputFolder(const std::string& source) const {
    const std::string sourceFolder = fs::path(source).parent_path().string();
    if (settings_.saveMode == 2 && !settings_.desktopFolder.empty()) return settings_.desktopFolder;
    if (settings_.saveMode == 3 && !settings_.customFolder.empty()) return settings_.customFolder;
    return sourceFolder.empty() ? "." : sourceFolder;
}

bool ConversionRun::PrepareFolder(const std::string& folder, std::string& reason) const {
    std::error_code error;
    // The error is not examined here: the check that follows decides, whether the folder was just
    // made or was there before. A plain file of that name fails it.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        reason = "the output folder cannot be made: " + folder;
        return false;
    }
    // Creating a file in a folder takes both write and search permission, so both are asked for
    // before a converter starts.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        reason = "the output folder cannot be written: " + folder;
        return false;
    }
    return true;
}

// Compares only with paths handed out in this run, not with files on disk, so output of an earlier
// run keeps its name and is written again. With one target folder, a/x.pdf and b/x.pdf become
// "x.rtf" and "x (2).rtf". A path stays reserved even when its conversion fails.
std::string ConversionRun::UniqueOutput(const std::string& folder, const std::string& base,
                                        const std::string& extension) {
    std::string path = (fs::path(folder) / (base + extension)).string();
    for (int copy = 2; written_.count(path); ++copy)
        path = (fs::path(folder) / (base + " (" + std::to_string(copy) + ")" + extension)).string();
    written_.insert(path);
    return path;
}

// The status cell shows the output's name without its extension, for example "x (2)" for "x
// (2).rtf". The model is updated before the sink is called, so both already agree when the window
// draws the link.
void ConversionRun::MarkConverted(int row, const std::string& target, const std::string& warning) {
    sink_.StatusTimerStopped();
    const std::string text = fs::path(target).stem().string();
    model_.SetLink(row, text, target, warning);
    sink_.RowConverted(row, text, target);
}

// For failures after StatusTimerStarted; the timer stops before the error text is set, so no later
// tick can replace it.
void ConversionRun::Fail(int row, const std::string& logText) {
    sink_.StatusTimerStopped();
    ShowError(row, logText);
}

// For failures before the timer runs. The log gets the detailed text, while the row shows the
// model's general error word.
void ConversionRun::ShowError(int row, const std::string& logText) {
    Log(logText);
    const std::string& error = model_.Texts().error;
    model_.SetStatus(row, error);
    sink_.StatusText(row, error);
}

// The converter arrives as an int because the header only forward-declares PdfConvMgr and so
// cannot name its nested Converter type. Callers must pass a value cast from that enum.
std::string ConversionRun::TakeWarning(int converter, const FileRow& file, int handle) {
    const std::string warning =
        WarningText(manager_.ConversionWarning(static_cast<PdfConvMgr::Converter>(converter), handle));
    if (!warning.empty()) Log(file.path + ": converted with a warning: " + warning);
    return warning;
}

// The total stops at the largest count it can hold rather than wrapping below zero.
void ConversionRun::RaiseCounter(int& counter) {
    if (counter < INT_MAX) ++counter;
    sink_.Counter(counter);
}

// Returns the row's outcome and leaves the explanation in `reason`, which stays empty for a clean
// conversion and for a quiet skip. GetRowPassword first tries the document without a password; the
// document is then opened here with whatever password it returned.
RowOutcome ConversionRun::ConvertRow(int row, const FileRow& file, int& counter, std::string& reason) {
    bool needsPassword = false;
    std::string password = model_.GetRowPassword(row, needsPassword);
    const int handle = manager_.OpenPDF(file.path.c_str(), password.c_str());
    if (handle == kUnreadable) {
        reason = UnreadableReason(file.path);
        model_.MarkUnreadable(row, model_.Texts().error, reason);
        sink_.StatusText(row, model_.Texts().error);
        return RowOutcome::Unreadable;
    }
    if (handle <= 0) return RowOutcome::Skipped;  // quietly, as a wrong password always was
    // From here on, each return closes the handle through the guard, including those inside the
    // switch.
    OpenDocument document(manager_, handle);
    if (!needsPassword) password.clear();

    // Read once, so a change of kind in the window cannot switch converters halfway through a row;
    // it takes effect from the next row.
    const OutputKind kind = model_.Kind();
    // Neither the HTML nor the text converter takes a password.
    if (needsPassword && (kind == OutputKind::Html || kind == OutputKind::Text)) {
        const std::string& notApplicable = model_.Texts().notApplicable;
        model_.SetStatus(row, notApplicable);
        sink_.StatusText(row, notApplicable);
        reason = "the converter takes no password";
        return RowOutcome::NotApplicable;
    }
    if (kind != OutputKind::Word && kind != OutputKind::Html && kind != OutputKind::Text && kind != OutputKind::Image)
        return RowOutcome::Skipped;

    const std::string folder = OutputFolder(file.path);
    if (!PrepareFolder(folder, reason)) {
        // ShowError and not Fail, since the status timer has not been started yet.
        ShowError(row, "Output folder Error " + folder);
        return RowOutcome::Failed;
    }
    const std::string base = fs::path(file.path).stem().string();

    switch (kind) {
    case OutputKind::Word: {
        // Any value but ".doc"'s is the default: a file always gets an extension.
        const std::string extension = settings_.wordFormat == 2 ? ".doc" : ".rtf";
        const std::string output = UniqueOutput(folder, base, extension);
        int first = 0, last = 0;
        // Range text without a leading number gives 0 and 0, which are handed to PdfToWord as they
        // are; ConvertImages replaces such values itself.
        ReadPageRange(file.range, file.pageCount, first, last);
        sink_.StatusTimerStarted(row);
        Log("Pdf2Word start");
        if (!manager_.PdfToWord(file.path, output, password, first, last, true)) {
            reason = WordServerFailure(manager_.LastWordResult());
            Fail(row, "Pdf2Word converter Error");
            return RowOutcome::Failed;
        }
        Log("Pdf2Word converter over");
        reason = TakeWarning(static_cast<int>(PdfConvMgr::Converter::Word), file);
        RaiseCounter(counter);
        MarkConverted(row, output, reason);
        return reason.empty() ? RowOutcome::Converted : RowOutcome::ConvertedWithWarning;
    }
    case OutputKind::Html:
    case OutputKind::Text: {
        const bool html = kind == OutputKind::Html;
        const std::string output = UniqueOutput(folder, base, html ? ".html" : ".txt");
        Log(html ? "Pdf2HTML start..." : "Pdf2Txt start...");
        sink_.StatusTimerStarted(row);
        std::error_code error;
        // The text converter's file is the proof of its work: one left by an earlier run must not
        // pass for this one's.
        if (!html) fs::remove(output, error);
        const int result = html ? manager_.PdfToHtml(file.path.c_str(), output.c_str())
                                : manager_.PdfToText(file.path.c_str(), output.c_str());
        // A result of 0 means failure for both converters. Text output must also exist as a
        // regular file, which is why the old one was removed before the call.
        if (result == 0 || (!html && !fs::is_regular_file(output, error))) {
            reason = html ? "the HTML converter failed" : "the text converter failed";
            Fail(row, html ? "Pdf2HTML Error#" : "Pdf2Txt Error#");
            return RowOutcome::Failed;
        }
        reason = TakeWarning(static_cast<int>(html ? PdfConvMgr::Converter::Html : PdfConvMgr::Converter::Text), file);
        MarkConverted(row, output, reason);
        Log(html ? "Pdf2HTML End#" : "Pdf2Txt End#");
        RaiseCounter(counter);
        return reason.empty() ? RowOutcome::Converted : RowOutcome::ConvertedWithWarning;
    }
    case OutputKind::Image: return ConvertImages(row, file, folder, password, counter, reason);
    default: return RowOutcome::Skipped;
    }
}

RowOutcome ConversionRun::ConvertImages(int row, const FileRow& file, const std::string& folder,
                                        const std::string& password, int& counter, std::string& reason) {
    // A second handle for the same document, used for the page count, the pictures and the
    // warning. The one opened in ConvertRow stays open meanwhile, and each guard closes its own.
    OpenDocument document(manager_, manager_.OpenPDF(file.path.c_str(), password.c_str()));
    if (document.handle() <= 0) {
        Log("Pdf2IMG OpenPDF Error");
        reason = "the document did not open again";
        return RowOutcome::Failed;
    }
    const int pages = manager_.GetPageCount(document.handle());
    // With an empty extension the result is a folder named after the document, "x" and then "x
    // (2)", which PrepareFolder creates below.
    const std::string pictures = UniqueOutput(folder, fs::path(file.path).stem().string(), "");
    // The range asked for: no first page means the first, no last page the last.
    int first = 0, last = 0;
    ReadPageRange(file.range, file.pageCount, first, last);
    if (first < 1) first = 1;
    // In a 10-page document, a range without numbers reads as 0 and 0 and becomes 1 to 10. "12-15"
    // arrives as 12 and 10, and the next step lowers the first page to 10, so one page is written.
    if (last < 1 || last > pages) last = pages;
    if (first > last) first = last;
    if (!PrepareFolder(pictures, reason)) {
        ShowError(row, "Pdf2IMG OpenPDF Error");
        return RowOutcome::Failed;
    }
    sink_.StatusTimerStarted(row);
    const int result = manager_.PdfToImage(document.handle(), pictures, settings_.prefix, settings_.imageFormat,
                                           settings_.resolution, settings_.colorDepth, first, last, 0);
    if (result <= 0) {
        reason = "the pictures could not be written";
        Fail(row, "Pdf2IMG OpenPDF Error");
        return RowOutcome::Failed;
    }
    Log("Pdf2IMG OpenPDF Over");
    // The only converter whose warning is looked up by handle, so it must be fetched before the
    // guard closes the document on return.
    reason = TakeWarning(static_cast<int>(PdfConvMgr::Converter::Image), file, document.handle());
    RaiseCounter(counter);
    MarkConverted(row, pictures, reason);
    return reason.empty() ? RowOutcome::Converted : RowOutcome::ConvertedWithWarning;
}

void OpenConvertedFiles(const FileListModel& model, const std::function<int(const std::string&)>& open) {
    for (const std::string& target : model.LinkTargets()) open(target);
}

// Modes 2 and 3 have one folder for the whole run. Otherwise the folders come from the links: for
// pictures the link is itself the folder, for other kinds it is a file whose parent is opened.
void OpenOutputFolder(const FileListModel& model, const RunSettings& settings,
                      const std::function<int(const std::string&)>& open) {
    if (settings.saveMode == 2) {
        open(settings.desktopFolder);
    } else if (settings.saveMode == 3) {
        open(settings.customFolder);
    } else if (model.Kind() == OutputKind::Image) {
        OpenConvertedFiles(model, open);
    } else {
        for (const std::string& target : model.LinkTargets()) open(fs::path(target).parent_path().string());
    }
}

}  // namespace quillbox
