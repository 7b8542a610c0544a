#pragma once

#include "tobjectex.h"

#include <cstdint>
#include <functional>

class tdynamicinteger;

// A growable list of fixed-size items in one zeroed block. The typed
// children (tdynamicbyte, tdynamicinteger, tdynamicstring) fix the item size
// and add typed access. Sorting never moves the items: it builds an index of
// positions (sortindex) that readers go through with sorted().
class tdynamiclist : public tobjectex {
public:
    using titemevent = std::function<void(tdynamiclist* list, int32_t index)>;
    using tswapevent = std::function<void(tdynamiclist* list, int32_t a, int32_t b)>;

    tdynamiclist();
    // Frees every slot as clear() does, so the callbacks still hear about
    // each one, then the block and an owned sort index.
    ~tdynamiclist() override;

    bool fixedsize = false;   // the item size is set by a typed child
    int32_t step = 200;       // growth step of ensure(), in items
    int32_t maxitems = 0;     // largest capacity the item size allows
    int32_t itemsize = 1;     // bytes per item, at least 1
    int32_t capacity = 0;     // items the block holds
    int32_t count = 0;        // items in use, 0..capacity
    bool ownsindex = false;   // sortindex was created here and is freed here
    tdynamicinteger* sortindex = nullptr;
    uint8_t* memory = nullptr;

    // Told about every slot that comes into or goes out of the capacity
    // (when resize is asked to notify).
    titemevent oncreateitem;
    titemevent onfreeitem;
    // Replaces the byte swap of two items when set.
    tswapevent onswap;

    virtual void itemcreated(int32_t index);
    virtual void itemfreed(int32_t index);
    // The one place the size changes. New slots are zeroed; with notify,
    // created slots are reported in ascending order after the block has
    // grown, and freed slots in ascending order before it shrinks. The item
    // size only changes on a list that is not fixedsize. A failed allocation
    // leaves the list as it was and answers false.
    virtual bool resize(int32_t newcount, int32_t newcapacity, bool notify, int32_t newitemsize);
    // Moves the items from index on by `by` places through successive
    // swaps; the items pushed past either end wrap into the gap.
    virtual void shift(int32_t index, int32_t by);
    // Typed children set their item size here.
    virtual void reset();
    // Called whenever the block moves, so typed children can refresh their
    // item pointer.
    virtual void memorymoved();
    // Sorts the existing sort index by the items its entries point to.
    virtual void sortby(bool ascending);
    // Capacity 0, reporting every freed slot.
    virtual void clear();
    // True when index is below the capacity; otherwise grows the capacity to
    // the next whole number of steps that holds it.
    virtual bool ensure(int32_t index);

    // Note that the count is clamped to the capacity: setcount does not grow
    // the list (use ensure for that).
    bool setcount(int32_t n);
    bool setcapacity(int32_t n);
    bool swap(int32_t a, int32_t b);
    // Builds the sort index (0, 1, 2 ...) for the current items and sorts it.
    void sortlist(bool ascending);
    // The position of the i-th item in sorted order; i itself without a sort
    // index or beyond its count.
    int32_t sorted(int32_t i) const;

protected:
    // Orders two items for sorting: below 0, 0 or above 0. The base class
    // compares the raw bytes.
    virtual int32_t compareitems(int32_t a, int32_t b) const;

private:
    void quicksort(int32_t* index, int32_t lo, int32_t hi, bool ascending) const;
};
