#pragma once
// The library's one lock. It guards the process-wide installed-font tables and nothing else;
// never hold it while waiting for anything that might take it again.
#include <mutex>

std::mutex& LibraryLock();
