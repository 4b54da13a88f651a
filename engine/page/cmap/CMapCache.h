#pragma once
// CMapCache: the predefined CMaps loaded for one page extraction, and the resource folder they
// are read from (the folder "Resource" under the caller's data folder). The extraction context
// owns one per page, so CMaps are read again for every page. Throws nothing but std::bad_alloc.
#include "engine/page/cmap/PredefinedCMapStore.h"

#include <string>

class CMapCache {
public:
    explicit CMapCache(std::string folder) : folder_(std::move(folder)) {}

    // Loads the predefined CMap `id` unless it is loaded already; true when it is loaded.
    bool EnsureLoaded(int id) { return LoadPredefinedCMap(store_, folder_, id); }
    const std::string& GetFolder() const { return folder_; }
    const PredefinedCMapStore* Store() const { return &store_; }

private:
    PredefinedCMapStore store_;
    std::string folder_;
};
