#pragma once
// FileListModel: the one truth about the rows of Quillbox's file list. It holds, per row, the
// file, what the list shows, the password that opened it, its marks and its link; a window
// mirrors it and the conversion run reads and writes it, so one mutex guards every access and
// callers only ever get copies. Documents are opened through the converter manager to count
// pages and try passwords; the model never throws.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillbox {

class PdfConvMgr;

enum class OutputKind { None = -1, Word = 1, Html = 2, Text = 3, Image = 4 };

struct FileRow {
    std::string path;
    std::string name;        // base name without extension
    std::string sizeText;    // "%d KB"
    std::string pageCount;   // empty until the document opened
    std::string range;       // "All", "NA" or first-last
    std::string status;
    std::optional<std::string> password;  // only a password that opened the document
    bool needsPassword = false;
    bool unreadable = false;
    std::string unreadableReason;
    bool rangeEditable = false;
    bool statusEditable = false;
    std::string linkTarget;  // empty: the status cell is no link
    std::string warning;     // what the conversion behind the link left out; empty when nothing
    bool visited = false;
};

// The list's display texts; the language may replace them.
struct ListTexts {
    std::string needPassword = "Need Password";
    std::string all = "All";
    std::string notApplicable = "NA";
    std::string ready = "Ready";
    std::string error = "Error";
    std::string placeholder = "You can drop files here";
};

// Why the page renderer could not open a file, for a person: the system's reason when the file
// cannot be read, the encryption the converters do not support, or else a damaged document.
std::string UnreadableReason(const std::string& path);

class FileListModel {
public:
    using LogFunction = std::function<void(const std::string&)>;

    FileListModel(PdfConvMgr& manager, LogFunction log = {}, ListTexts texts = {});

    // Adds the files of one Add choice in order, skipping paths already listed; answers how many
    // were added.
    int AddChosen(const std::vector<std::string>& paths);
    // A dropped file: refused unless it ends in exactly ".pdf" and is not listed yet.
    bool AddDropped(const std::string& path);
    // One row for a readable file; false (and nothing added) when it cannot be read.
    bool AddFileRow(const std::string& path);

    // Removes one row; later rows keep their password, marks and link.
    void Remove(int row);
    void Clear();
    void SetOutputKind(OutputKind kind);
    OutputKind Kind() const;

    // Whether the row's document needs a password, and the stored one (empty when none).
    std::string GetRowPassword(int row, bool& needsPassword) const;
    // Applies the page-range cell's rules to a typed text; answers what the cell then holds.
    std::string EditRange(int row, const std::string& typed);
    // Tries a typed password: stored and "Ready" when it opens the document.
    bool EditPassword(int row, const std::string& typed);
    // After a language change: every row that is no link gets its range and status again.
    void RefreshRowStatus();

    // Before a run: links are forgotten and every row shows the status it had when listed, so
    // that an earlier run's error or name never stands beside this run's results.
    void ResetForRun();
    void SetStatus(int row, const std::string& text);
    void MarkUnreadable(int row, const std::string& text, const std::string& reason);
    void SetLink(int row, const std::string& text, const std::string& target, const std::string& warning = {});
    void MarkVisited(int row);

    int RowCount() const;
    std::optional<FileRow> Row(int row) const;
    std::vector<FileRow> Rows() const;
    bool ShowsPlaceholder() const;
    std::vector<std::string> LinkTargets() const;
    const ListTexts& Texts() const { return texts_; }
    // A language change: later rows and refreshes use these texts. Not while a run reads them.
    void SetTexts(const ListTexts& texts) {
        std::lock_guard lock(mutex_);
        texts_ = texts;
    }

private:
    bool Listed(const std::string& path) const;
    void Log(const std::string& text) const;

    PdfConvMgr& manager_;
    LogFunction log_;
    ListTexts texts_;
    mutable std::mutex mutex_;
    std::vector<FileRow> rows_;
    bool placeholder_ = true;
    OutputKind kind_ = OutputKind::None;
};

// The page-range cell's rules for a typed text over a page count cell; the answer is what the
// cell then holds.
std::string CorrectRangeText(const std::string& typed, const std::string& pageCount, const std::string& all);
// The first and last page a range cell gives, read as the C library reads integers; the last
// page is cut to the page count.
void ReadPageRange(const std::string& range, const std::string& pageCount, int& first, int& last);
// Leading blanks, an optional sign and decimal digits; 0 when there are none.
int LeadingInteger(const std::string& text);

}  // namespace quillbox
