#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class tbasicimage;

// Pictures that are drawn by number like the built-in icons: the folder
// pictures the navigators show. Each picture belongs to an owner (a number
// that a listing control draws for itself) and has the number
// firstcachedpicture + its slot. An owner drops its pictures each time it
// lists again, and when it goes away.
//
// Pictures are kept as small copies, at most `pictureside` pixels a side
// with their proportions kept, so a folder of large pictures costs little
// memory; there are at most `slotlimit` of them at a time. One process-wide
// cache serves every window system; like the rest of the framework it is
// used from the one thread only.
inline constexpr int32_t firstcachedpicture = 100000;

class tpicturecache {
public:
    static constexpr int32_t slotlimit = 1000;
    static constexpr int32_t pictureside = 96;

    tpicturecache();
    ~tpicturecache();
    tpicturecache(const tpicturecache&) = delete;
    tpicturecache& operator=(const tpicturecache&) = delete;

    static tpicturecache& shared();

    // Keeps a small copy of the picture (its first cell when animated) for
    // an owner above 0. The answer is its number, or 0 when the owner is not
    // above 0, the cache is full or memory is short.
    int32_t add(int32_t owner, const tbasicimage& picture);
    // The picture of a number; nullptr when the number holds none.
    const tbasicimage* find(int32_t number) const;
    // Frees every picture of the owner; their numbers may be given out again.
    void dropowner(int32_t owner);
    // Pictures held, for all owners or one.
    int32_t count() const;
    int32_t count(int32_t owner) const;

private:
    struct tslot {
        int32_t owner = 0;  // 0: free
        std::unique_ptr<tbasicimage> picture;
    };
    std::vector<tslot> slots;
};
