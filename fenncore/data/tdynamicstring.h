#pragma once

#include "tdynamiclist.h"

#include <cstdint>
#include <string>
#include <string_view>

// A growable list of strings. Each slot owns a heap string through a
// pointer; a null slot is the empty string, so zeroed slots are valid empty
// items and swapping slots moves only pointers.
class tdynamicstring : public tdynamiclist {
public:
    tdynamicstring();
    ~tdynamicstring() override;

    std::string** items = nullptr;  // typed view of the block

    void reset() override;
    void memorymoved() override;
    void itemfreed(int32_t index) override;
    // The strings of slots that go are released even when the caller asks
    // for no notification, so nothing can leak.
    bool resize(int32_t newcount, int32_t newcapacity, bool notify, int32_t newitemsize) override;

    // "" outside the count.
    std::string value(int32_t i) const;
    std::string sortedvalue(int32_t i) const;
    // Grows the capacity as needed and raises the count to i + 1 when i is at
    // or beyond it; does nothing when the list cannot grow.
    virtual void setvalue(int32_t i, std::string_view text);

    // All items in stored (or sorted) order, each followed by "\r\n".
    std::string text() const;
    std::string sortedtext() const;
    // Clears the list and adds each line of s. A line ends at a carriage
    // return or line feed; the pairs CR LF and LF CR count as one break, and
    // a break at the very end adds no empty line.
    void settext(std::string_view s);

protected:
    // Case-insensitive for the letters A to Z.
    int32_t compareitems(int32_t a, int32_t b) const override;

private:
    void release(int32_t index);
};
