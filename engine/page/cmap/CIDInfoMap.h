#pragma once
// CIDInfoMap: a CID font's map of CID (or character code) to Unicode value and width, filled
// from the font's W array, its ToUnicode data and the UCS2 CMap file of its character
// collection. The first entry made for a key stays; later steps update entries explicitly.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

struct CIDInfo {
    uint16_t unicode = 0xFFFF;  // 0xFFFF: no Unicode value
    int width = 0;              // glyph units
};

using CIDInfoMap = std::map<int, CIDInfo>;

// A CIDInfoMap that copies of a font share until one of them changes it: a font kept beside its
// document is bound again for every page, and the map is most of what it holds.
class SharedCIDInfoMap {
public:
    using const_iterator = CIDInfoMap::const_iterator;
    using const_reverse_iterator = CIDInfoMap::const_reverse_iterator;

    const CIDInfoMap& Get() const { return map_ ? *map_ : Empty(); }
    // The map to change, first made this holder's own.
    CIDInfoMap& Edit()
    {
        if (!map_)
            map_ = std::make_shared<CIDInfoMap>();
        else if (map_.use_count() > 1)
            map_ = std::make_shared<CIDInfoMap>(*map_);
        return *map_;
    }

    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    const_reverse_iterator rbegin() const { return Get().rbegin(); }
    const_reverse_iterator rend() const { return Get().rend(); }
    const_iterator find(int key) const { return Get().find(key); }
    std::size_t count(int key) const { return Get().count(key); }
    std::size_t size() const { return Get().size(); }
    bool empty() const { return Get().empty(); }
    CIDInfo& operator[](int key) { return Edit()[key]; }
    std::pair<CIDInfoMap::iterator, bool> try_emplace(int key, const CIDInfo& info)
    {
        return Edit().try_emplace(key, info);
    }

private:
    static const CIDInfoMap& Empty()
    {
        static const CIDInfoMap empty;
        return empty;
    }
    std::shared_ptr<CIDInfoMap> map_;
};
