#pragma once

#include "fenncore/data/tobjectex.h"
#include "fenncore/data/tstr8.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A small key/value store of named text values, kept as records in one
// byte buffer. Names compare without regard to ASCII letter case; values
// are any bytes. Records stay in the order of their last write.
//
// Record layout in `core`, little-endian, back to back:
//   0  int32  name length (top bit set reads as 0)
//   4  int32  value length (top bit set reads as 0)
//   8  int64  name checksum (speeds up the search, never written to a file)
//   16 name bytes, then value bytes
class tvars8 : public tobjectex {
public:
    tvars8();
    ~tvars8() override;

    tstr8* core = nullptr;  // owned; created empty with the store

    void clear();
    bool has(std::string_view name) const;

    // Getters answer empty text, 0 or false for a missing name; the "def"
    // forms answer their default instead.
    std::string gets(std::string_view name) const;
    int32_t geti(std::string_view name) const;
    bool getb(std::string_view name) const;
    std::string getsdef(std::string_view name, std::string_view def) const;
    int32_t getidef(std::string_view name, int32_t def) const;
    bool getbdef(std::string_view name, bool def) const;

    // Replaces any record of that name by a new one at the end. An empty
    // name does nothing.
    void sets(std::string_view name, std::string_view value);
    void seti(std::string_view name, int32_t value);
    void setb(std::string_view name, bool value);
    // Drops every record whose name `known` does not answer true for; the
    // others keep their order.
    void keeponly(const std::function<bool(std::string_view name)>& known);

    // Walks the records: answers the record at `pos` (negative counts as 0)
    // with its offset and lengths and moves `pos` past it. False at the end,
    // and also where a damaged record would run past the end of `core`.
    bool nextrecord(int32_t& pos, int32_t& offset, int32_t& namelen, int32_t& valuelen) const;
    // Name and value of a record found by nextrecord.
    std::string recordname(int32_t offset, int32_t namelen) const;
    std::string recordvalue(int32_t offset, int32_t namelen, int32_t valuelen) const;

    // The text form: "name: value" CR LF per record, in a new temporary
    // buffer that the receiver releases.
    tstr8* totext() const;
    // Replaces the whole content by the records of a text form, in time that
    // grows with the length of the text (a name given twice keeps its last
    // line, at that line's place). The buffer is taken under the lending
    // rule, so a temporary is freed.
    void fromtext(tstr8*& buffer);
    void fromtext(tstr8*&& buffer) { tstr8* p = buffer; fromtext(p); }

private:
    // Adds a record at the end without looking for one of the same name;
    // false (and the store as it was) when it does not fit.
    bool append(std::string_view name, std::string_view value);
    // Offset of the record with that name, or -1.
    int32_t find(std::string_view name, int32_t& namelen, int32_t& valuelen) const;
};

// The name checksum: the sum of each of the first 256 bytes, with a..z
// folded to A..Z, times i^4 x 10,000 for its position i.
int64_t tvars8checksum(std::string_view name);
