/*
 * Holds the rows of the file list and decides what each shows: page range, status, password state
 * and link to the converted file. Public methods lock one mutex around the rows, the output kind
 * and the placeholder flag, but let go of it while PdfConvMgr opens a document, which can be slow.
 * Methods that open a document therefore copy the path, open the file, lock again and look for the
 * path rather than the old index, because rows may have moved meanwhile. Range texts are corrected
 * when typed and turned into page numbers again when a row is converted.
 */
#include "frontend/run/FileListModel.h"

#include "frontend/converters/PdfConvMgr.h"
#include "engine/api/tideconv/PdfEncryption.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quillbox {

namespace fs = std::filesystem;

namespace {

// pagerender's answer for a file it cannot read at all, as opposed to one that needs a password.
constexpr int kUnreadableHandle = -2;
const char* const kUnreadableReason = "the file cannot be read as a PDF document";

// At most `count` bytes, never splitting a UTF-8 character.
std::string CutAtCharacter(const std::string& text, size_t count) {
    // text[count] is the first byte left out. If it continues a character, the loop steps back to
    // that character's lead byte, which is then cut as well: with a two-byte character at bytes 55
    // and 56, a limit of 56 keeps 55 bytes.
    if (text.size() <= count) return text;
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
    return text.substr(0, count);
}

// The kinds whose converter is given a first and last page; for the others the range cell is fixed
// to "not applicable".
bool RangeApplies(OutputKind kind) { return kind == OutputKind::Word || kind == OutputKind::Image; }

}  // namespace

// Skips white space, takes one optional sign and reads digits up to the first other character: "
// 12abc" gives 12, and text without a leading number gives 0. The casts to unsigned char are
// needed because isspace and isdigit are undefined for negative values.
int LeadingInteger(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    // The increment steps over either sign, while only '-' sets the flag.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        // Clamping at each digit keeps the long long from overflowing however long the text is.
        // The limit is one higher for negative numbers, so the result reaches but never passes the
        // ends of a 32-bit int: "9999999999" gives 2147483647.
        if (value > 2147483647LL) value = 2147483647LL + negative;
    }
    return static_cast<int>(negative ? -value : value);
}

// Anything that is not "first-last" with text on both sides of the first dash, such as "5", "-5"
// or "5-", becomes `all`. With 10 pages, "3-99" becomes "3-10", "12-15" becomes "10-10" and "7-3"
// becomes "7-7".
std::string CorrectRangeText(const std::string& typed, const std::string& pageCount, const std::string& all) {
    const std::string text = CutAtCharacter(typed, 56);
    const size_t dash = text.find('-');
    if (text.empty() || dash == std::string::npos || dash == 0 || dash + 1 == text.size()) return all;
    std::string before = text.substr(0, dash);
    std::string cell = text;
    int first = LeadingInteger(before);
    int last = LeadingInteger(text.substr(dash + 1));
    const int total = LeadingInteger(pageCount);
    // The order matters: the last page is lowered first, so that the comparison of first and last
    // at the end works on corrected numbers.
    if (last > total) {
        cell = before + "-" + std::to_string(total);
        last = total;
    }
    // A first page past the end names a page that does not exist: it becomes the last one.
    if (total > 0 && first > total) {
        first = total;
        before = std::to_string(total);
        cell = before + "-" + std::to_string(last);
    }
    if (last < first) cell = before + "-" + before;
    return cell;
}

// Reads the cell's text for the converters. A single number is both first and last, so "4" gives 4
// and 4; with 10 pages "3-99" gives 3 and 10. Only the last page is limited here; the first may
// still lie beyond it.
void ReadPageRange(const std::string& range, const std::string& pageCount, int& first, int& last) {
    const std::string text = CutAtCharacter(range, 56);
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        first = last = LeadingInteger(text);
    } else {
        first = LeadingInteger(text.substr(0, dash));
        last = LeadingInteger(text.substr(dash + 1));
    }
    const int total = LeadingInteger(pageCount);
    if (last > total) last = total;
}

FileListModel::FileListModel(PdfConvMgr& manager, LogFunction log, ListTexts texts)
    : manager_(manager), log_(std::move(log)), texts_(std::move(texts)) {}

void FileListModel::Log(const std::string& text) const {
    if (log_) log_(text);
}

// Takes no lock itself: the caller must already hold mutex_.
bool FileListModel::Listed(const std::string& path) const {
    for (const FileRow& row : rows_)
        if (row.path == path) return true;
    return false;
}

// Unlike AddDropped, this puts no condition on the extension. The number logged after "cl:" also
// counts files that were then refused: if the first of three paths is already listed and the
// second cannot be added, the third is logged with 2.
int FileListModel::AddChosen(const std::vector<std::string>& paths) {
    int added = 0, notSkipped = 0;
    for (const std::string& path : paths) {
        {
            std::lock_guard lock(mutex_);
            if (Listed(path)) continue;
        }
        ++notSkipped;
        if (!AddFileRow(path)) continue;
        ++added;
        Log("Drop FilePath:" + path);
        Log("Drop FileName:" + path + " cl:" + std::to_string(notSkipped));
    }
    return added;
}

bool FileListModel::AddDropped(const std::string& path) {
    // Case-sensitive on purpose: ".PDF" is refused, as the list always did.
    if (fs::path(path).extension() != ".pdf") return false;
    {
        std::lock_guard lock(mutex_);
        if (Listed(path)) return false;
    }
    return AddFileRow(path);
}

// Examines the file without the lock and takes it only to build and append the row. Returns false
// for a folder, a file that cannot be opened or a path already listed; an unreadable or locked
// document still gets a row, with a status that says so.
bool FileListModel::AddFileRow(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) return false;
    const auto size = fs::file_size(path, error);
    if (error || !std::ifstream(path, std::ios::binary)) return false;

    FileRow row;
    row.path = path;
    row.name = fs::path(path).stem().string();
    // Whole kilobytes, rounded down: 2047 bytes show as "1 KB" and 1023 as "0 KB".
    row.sizeText = std::to_string(size / 1024) + " KB";
    const int handle = manager_.OpenPDF(path.c_str(), "");
    std::string pageCount;
    if (handle >= 0) {
        pageCount = std::to_string(manager_.GetPageCount(handle));
        manager_.ClosePDF(handle);
    }

    // Worked out before locking, because UnreadableReason reads the file again.
    const std::string reason = handle == kUnreadableHandle ? UnreadableReason(path) : std::string();

    std::lock_guard lock(mutex_);
    // Asked a second time, since another call may have added the same path while the document was
    // being opened.
    if (Listed(path)) return false;
    // The unreadable handle is negative too, so it has to be tested before the general "needs a
    // password" case.
    if (handle == kUnreadableHandle) {
        row.unreadable = true;
        row.unreadableReason = reason;
        row.status = texts_.error;
    } else if (handle < 0) {
        row.needsPassword = true;
        if (kind_ == OutputKind::Text || kind_ == OutputKind::Html) {
            row.status = texts_.notApplicable;
        } else {
            row.status = texts_.needPassword;
            // The status cell doubles as the password field, so it is open for typing only when
            // the chosen kind can use a password.
            row.statusEditable = true;
        }
    } else {
        row.pageCount = pageCount;
        row.status = texts_.ready;
    }
    row.rangeEditable = RangeApplies(kind_);
    row.range = row.rangeEditable ? texts_.all : texts_.notApplicable;
    // The first real row replaces whatever stands in for an empty list.
    if (placeholder_) {
        rows_.clear();
        placeholder_ = false;
    }
    rows_.push_back(std::move(row));
    return true;
}

// The rows below move up by one, so an index taken before this call may mean another row
// afterwards.
void FileListModel::Remove(int row) {
    std::lock_guard lock(mutex_);
    if (placeholder_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    rows_.erase(rows_.begin() + row);
}

void FileListModel::Clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
    placeholder_ = true;
}

OutputKind FileListModel::Kind() const {
    std::lock_guard lock(mutex_);
    return kind_;
}

// Works in three steps: copy the paths under the lock, open the documents without it, then lock
// again and update the rows. Until the last step Kind() still gives the old kind.
void FileListModel::SetOutputKind(OutputKind kind) {
    OutputKind previous;
    std::vector<std::string> paths;
    {
        std::lock_guard lock(mutex_);
        previous = kind_;
        for (const FileRow& row : rows_) paths.push_back(row.path);
    }
    // Whether each document needs a password is asked again, outside the lock: opening may take
    // a while and the window must stay responsive.
    std::vector<bool> needs;
    // With an unchanged kind nothing is opened, `needs` stays empty and the rows keep their
    // password flags.
    if (previous != kind)
        for (const std::string& path : paths) {
            const int handle = manager_.OpenPDF(path.c_str(), "");
            if (handle > 0) manager_.ClosePDF(handle);
            needs.push_back(handle <= 0);
        }

    std::lock_guard lock(mutex_);
    for (FileRow& row : rows_) {
        bool rowNeeds = row.needsPassword;
        // paths and needs run in parallel, one entry per document. Matching by path copes with
        // rows removed or added meanwhile; a new row matches nothing and keeps the flag AddFileRow
        // gave it.
        for (size_t i = 0; i < needs.size(); ++i)
            if (paths[i] == row.path) rowNeeds = needs[i];
        if (RangeApplies(kind)) {
            row.rangeEditable = true;
            if (previous == kind) continue;
            // The link belongs to output of the previous kind, so it goes together with its
            // warning and visited mark.
            row.linkTarget.clear();
            row.warning.clear();
            row.visited = false;
            row.range = texts_.all;
            row.needsPassword = rowNeeds;
            // Tested before the password, because an unreadable file also fails to open and so has
            // rowNeeds set.
            if (row.unreadable) {
                row.status = texts_.error;
                row.statusEditable = false;
            } else if (rowNeeds && !row.password) {
                row.status = texts_.needPassword;
                row.statusEditable = true;
            } else {
                row.status = texts_.ready;
                if (kind == OutputKind::Image && rowNeeds) row.statusEditable = false;
            }
        } else {
            row.range = texts_.notApplicable;
            row.rangeEditable = false;
            row.statusEditable = false;
            if (previous == kind) continue;
            row.linkTarget.clear();
            row.warning.clear();
            row.visited = false;
            row.needsPassword = rowNeeds;
            row.status = row.unreadable ? texts_.error : rowNeeds ? texts_.notApplicable : texts_.ready;
        }
    }
    // Set under the same lock as the rows, so no reader can see the new kind with old statuses.
    kind_ = kind;
}

// Tries the explanations from the most specific to the general: the file cannot be opened, its
// encryption is unsupported, it is not readable as a PDF. The file is opened here only to obtain
// the system's error text.
std::string UnreadableReason(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "the file cannot be read: " + std::generic_category().message(errno);
    std::fclose(file);
    const std::string encryption = tideconv::UnsupportedEncryptionOfFile(path);
    if (!encryption.empty())
        return "the file is a PDF document encrypted with " + encryption + ", which the converters do not support";
    return kUnreadableReason;
}

// Finds out afresh whether the document opens without a password. If it does, needsPassword is
// false and the result empty, whatever was typed before; otherwise the stored password is
// returned, or an empty text when none was entered.
std::string FileListModel::GetRowPassword(int row, bool& needsPassword) const {
    std::string path;
    {
        std::lock_guard lock(mutex_);
        needsPassword = false;
        if (row < 0 || row >= static_cast<int>(rows_.size())) return "";
        path = rows_[row].path;
    }
    const int handle = manager_.OpenPDF(path.c_str(), "");
    if (handle > 0) {
        manager_.ClosePDF(handle);
        return "";
    }
    // Also set for a file that cannot be read at all; ConvertRow tells the two apart by the handle
    // it gets from its own OpenPDF.
    needsPassword = true;
    std::lock_guard lock(mutex_);
    for (const FileRow& listed : rows_)
        if (listed.path == path) return listed.password.value_or("");
    return "";
}

// Returns the corrected text, which may differ from what was typed, so the caller should show the
// result. A row that does not exist gives an empty text.
std::string FileListModel::EditRange(int row, const std::string& typed) {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return "";
    FileRow& edited = rows_[row];
    edited.range = CorrectRangeText(typed, edited.pageCount, texts_.all);
    return edited.range;
}

// Tries the password on the document first and stores it only if that worked. True means the row
// is now ready.
bool FileListModel::EditPassword(int row, const std::string& typed) {
    std::string path;
    {
        std::lock_guard lock(mutex_);
        if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
        path = rows_[row].path;
    }
    const int handle = manager_.OpenPDF(path.c_str(), typed.c_str());
    std::string pageCount;
    if (handle >= 1) {
        pageCount = std::to_string(manager_.GetPageCount(handle));
        manager_.ClosePDF(handle);
    }
    std::lock_guard lock(mutex_);
    for (FileRow& edited : rows_) {
        if (edited.path != path) continue;
        if (handle < 1) {
            edited.status = texts_.needPassword;
            edited.statusEditable = true;
            return false;
        }
        // A locked document was listed without a page count; it is known only now, and range
        // correction depends on it.
        edited.pageCount = pageCount;
        edited.password = typed;
        edited.status = texts_.ready;
        edited.statusEditable = false;
        return true;
    }
    return false;
}

void FileListModel::RefreshRowStatus() {
    std::lock_guard lock(mutex_);
    if (placeholder_) return;
    for (FileRow& row : rows_) {
        // A converted row keeps its status, because SetLink stored the output's name there.
        if (!row.linkTarget.empty()) continue;
        row.range = RangeApplies(kind_) ? texts_.all : texts_.notApplicable;
        row.status = row.unreadable ? texts_.error : row.needsPassword && !row.password ? texts_.needPassword : texts_.ready;
    }
}

// Called by ConversionRun::Run before its first row. Clears the results of the last run and sets
// the starting statuses, but leaves ranges and stored passwords alone, so what was typed applies
// to the new run.
void FileListModel::ResetForRun() {
    std::lock_guard lock(mutex_);
    if (placeholder_) return;
    const bool passwordless = kind_ == OutputKind::Text || kind_ == OutputKind::Html;
    for (FileRow& row : rows_) {
        row.linkTarget.clear();
        row.warning.clear();
        row.visited = false;
        // The order decides: unreadable first, then a password the kind cannot take, then one
        // still to be entered. A row with a stored password counts as ready.
        if (row.unreadable) row.status = texts_.error;
        else if (row.needsPassword && passwordless) row.status = texts_.notApplicable;
        else if (row.needsPassword && !row.password) row.status = texts_.needPassword;
        else row.status = texts_.ready;
    }
}

void FileListModel::SetStatus(int row, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (row >= 0 && row < static_cast<int>(rows_.size())) rows_[row].status = text;
}

// For a file that turns out unreadable only when it is converted; the status cell is closed so
// that no password can be typed into it.
void FileListModel::MarkUnreadable(int row, const std::string& text, const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    rows_[row].unreadable = true;
    rows_[row].unreadableReason = reason;
    rows_[row].status = text;
    rows_[row].statusEditable = false;
}

void FileListModel::SetLink(int row, const std::string& text, const std::string& target,
                            const std::string& warning) {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    rows_[row].status = text;
    rows_[row].linkTarget = target;
    rows_[row].warning = warning;
    // A new target has not been opened yet, even if the previous one was.
    rows_[row].visited = false;
}

void FileListModel::MarkVisited(int row) {
    std::lock_guard lock(mutex_);
    if (row >= 0 && row < static_cast<int>(rows_.size()) && !rows_[row].linkTarget.empty()) rows_[row].visited = true;
}

int FileListModel::RowCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

// Hands out a copy, so the caller can work on the row without the lock; changes to it do not reach
// the list.
std::optional<FileRow> FileListModel::Row(int row) const {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
    return rows_[row];
}

std::vector<FileRow> FileListModel::Rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

bool FileListModel::ShowsPlaceholder() const {
    std::lock_guard lock(mutex_);
    return placeholder_;
}

// Targets of the converted rows in list order; rows that failed or were skipped have no link and
// are left out.
std::vector<std::string> FileListModel::LinkTargets() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> targets;
    for (const FileRow& row : rows_)
        if (!row.linkTarget.empty()) targets.push_back(row.linkTarget);
    return targets;
}

}  // namespace quillbox
