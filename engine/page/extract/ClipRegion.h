#pragma once
// ClipRegion: the clip region of one page extraction, an area with a fill rule that path
// painting builds from clip paths and tests rectangles against. The extraction context owns
// the current one and deletes it through this base. Throws nothing.

class ClipRegion {
public:
    ClipRegion() = default;
    ClipRegion(const ClipRegion&) = delete;
    ClipRegion& operator=(const ClipRegion&) = delete;
    virtual ~ClipRegion() = default;
};
