#pragma once

#include <array>
#include <cstdint>
#include <string>

// The folder histories of the navigators, shared by every navigator of the
// process and never saved. Each history belongs to a navigator name
// (compared without regard to ASCII case) and holds the folders shown in it
// with the list's scroll position and current item, so that going back
// lands where the user left. There are only so many histories; a name that
// finds none free gets no history, and its back and forward stay disabled.
class tnavhistory {
public:
    static constexpr int32_t maxhistories = 40;
    static constexpr int32_t maxentries = 100;

    struct tentry {
        std::string folder;
        int32_t scroll = 0;
        int32_t item = 0;
    };

    // The process-wide table.
    static tnavhistory& shared();

    // Records a shown folder. When the current entry already holds it, only
    // its positions change (with keep); otherwise the new entry follows the
    // current one, later entries are dropped, and a full history forgets its
    // oldest entry. Without keep the positions are stored as 0. False when
    // the name has no history and none is free, or the name is empty.
    bool record(const std::string& name, const std::string& folder, int32_t scroll, int32_t item, bool keep);
    // Moves to the earlier (back) or later entry, first storing the given
    // positions into the entry being left. False, with nothing changed, when
    // there is no such entry.
    bool back(const std::string& name, int32_t scroll, int32_t item, tentry& to);
    bool forward(const std::string& name, int32_t scroll, int32_t item, tentry& to);
    bool hasprev(const std::string& name) const;
    bool hasnext(const std::string& name) const;
    // The current entry of the name's history.
    bool current(const std::string& name, tentry& out) const;
    // Number of entries in the name's history (0 without one).
    int32_t size(const std::string& name) const;
    // Forgets every history (tests start from a clean table).
    void clear();

private:
    struct thistory {
        std::string name;
        std::array<tentry, maxentries> entries;
        int32_t count = 0;
        int32_t current = -1;
    };
    int32_t find(const std::string& name) const;
    int32_t findorclaim(const std::string& name);
    bool move(const std::string& name, int32_t step, int32_t scroll, int32_t item, tentry& to);

    std::array<thistory, maxhistories> histories;
};
