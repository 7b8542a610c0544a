#pragma once

#include "tobjectex.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The framework's growable byte buffer.
//
// Buffers are passed around as raw pointers and lent to routines under one
// rule: a routine locks every buffer argument on entry (str8lock) and
// unlocks it on every exit path (str8unlock, or a tstr8lease). A buffer made
// with str8newtemp, or one of the inline temporaries below, is therefore
// freed by the outermost routine that lets go of it, while a buffer made with
// str8new is never freed by the routines it is lent to. Routines that copy
// from a source buffer (insrange, over and everything built on them) consume
// a temporary source and null the caller's variable.
//
// Methods that take "tstr8*&" accept a variable (which is nulled when a
// temporary is consumed) or an inline temporary expression.
class tstr8 : public tobjectex {
public:
    tstr8();
    ~tstr8() override;

    // Fields. The typed views all point at `memory` and are refreshed
    // whenever the block moves; they are null while the capacity is 0.
    uint8_t* memory = nullptr;
    int32_t lockcount = 0;   // routines currently holding the buffer
    int32_t capacity = 0;    // bytes in the heap block
    int32_t len = 0;         // bytes in use, 0..capacity
    uint8_t* pbytes = nullptr;
    char* pchars = nullptr;
    int16_t* pint2 = nullptr;
    uint16_t* pword = nullptr;
    int32_t* pint4 = nullptr;
    uint32_t* pdword = nullptr;
    int64_t* pint8 = nullptr;
    double* pdouble = nullptr;
    bool istemp = false;     // freed when the last holder releases it
    uint8_t reserved = 0;    // not used by this class
    size_t blockbytes = 0;   // size of the heap block; at least capacity (a large block may be larger)

    // Size
    bool setcapacity(int32_t n, bool exact);
    bool setlen(int32_t n);
    bool clear();
    bool minlen(int32_t n);
    bool isempty() const { return len < 1; }
    bool notempty() const { return len > 0; }

    // Adding, inserting and overwriting. Source ranges are 0-based first and
    // last positions, clamped into the source.
    bool insrange(tstr8*& other, int32_t at, int32_t last, int32_t first);
    bool insrange(tstr8*&& other, int32_t at, int32_t last, int32_t first) { tstr8* p = other; return insrange(p, at, last, first); }
    bool add(tstr8*& other);
    bool add(tstr8*&& other) { tstr8* p = other; return add(p); }
    bool addrange(tstr8*& other, int32_t first1, int32_t count);
    bool addrange(tstr8*&& other, int32_t first1, int32_t count) { tstr8* p = other; return addrange(p, first1, count); }
    bool addrange0(tstr8*& other, int32_t first, int32_t count);
    bool addrange0(tstr8*&& other, int32_t first, int32_t count) { tstr8* p = other; return addrange0(p, first, count); }
    bool addupto(tstr8*& other, int32_t first, int32_t last);
    bool addupto(tstr8*&& other, int32_t first, int32_t last) { tstr8* p = other; return addupto(p, first, last); }
    bool ins(tstr8*& other, int32_t at);
    bool ins(tstr8*&& other, int32_t at) { tstr8* p = other; return ins(p, at); }
    bool over(tstr8*& other, int32_t at);
    bool over(tstr8*&& other, int32_t at) { tstr8* p = other; return over(p, at); }
    // assign and addchunk also follow the lending rule, so a temporary
    // source is freed; as they take a plain pointer, the caller's variable
    // is not nulled.
    bool assign(tstr8* other);
    bool addbytes(std::initializer_list<uint8_t> list);
    bool addbytesrange(std::initializer_list<uint8_t> list, int32_t first1, int32_t count);
    bool insbytes(std::initializer_list<uint8_t> list, int32_t at);
    bool addmem(const void* src, int32_t n);
    bool addtext(std::string_view s);
    bool addtextrange(std::string_view s, int32_t first, int32_t count);
    bool instext(std::string_view s, int32_t at);
    bool addint4(int32_t v);
    bool addint2(int32_t v);
    bool addbyte(int32_t v);
    bool addbool(bool v);
    bool addchunk(int32_t tag, tstr8* other);

    // Writing at a position (grows as needed; negative positions count as 0)
    void putbyte(int32_t pos, int32_t v);
    void putint4(int32_t pos, int32_t v);
    void putint4item(int32_t i, int32_t v);
    void putint4pair(int32_t pos, int32_t a, int32_t b);
    void puttext(int32_t pos, int32_t n, std::string_view s);
    void setbyte(int32_t v);

    // Reading; a read that does not fit inside len gives 0 or empty
    uint8_t byteat(int32_t pos) const;
    char charat(int32_t pos) const;
    bool bytetrue(int32_t pos) const;
    uint8_t byte1(int32_t pos1) const;
    void setbyte1(int32_t pos1, int32_t v);
    int32_t int2at(int32_t pos) const;
    int32_t int4at(int32_t pos) const;
    int32_t int4item(int32_t i) const;
    int64_t int8at(int32_t pos) const;
    uint8_t* ptrat(int32_t i) const;
    std::string text(int32_t first, int32_t count) const;
    std::string text1(int32_t first1, int32_t count) const;
    std::string astext() const;
    bool settext(std::string_view s);
    // Trades bytes with another buffer without copying them: blocks, sizes
    // and views change places, lock counts and temporary flags stay. A fresh
    // block of many megabytes costs more in first-touch page faults than
    // most work done on it, so results are moved rather than copied.
    void swapcontent(tstr8* other);
    bool readchunk(int32_t& pos, int32_t& tag, tstr8* out) const;
    void copyout(void* dest, int32_t destsize, int32_t count, int32_t pos) const;
    struct tinfo {
        int32_t len;
        uint8_t* memory;
    };
    tinfo info() const { return {len, memory}; }

    // Comparing and editing
    bool startswith(const tstr8* other) const;
    bool matchat(int32_t at, const tstr8* other) const;
    bool samebytes(int32_t at, std::initializer_list<uint8_t> list, bool casesensitive) const;
    void fillrange(int32_t from, int32_t to, uint8_t v);
    bool del(int32_t pos, int32_t count);
    bool delrange(int32_t from, int32_t to);

private:
    void setviews();
    bool insertraw(const uint8_t* src, int32_t count, int32_t at);
};

// Creation and lending
tstr8* str8new();
tstr8* str8newsize(int32_t n);
tstr8* str8newtext(std::string_view s);
tstr8* str8newtemp();
void str8settext(tstr8*& b, std::string_view s);
void str8free(tstr8*& b);
bool str8lock(tstr8* b);
void str8unlock(tstr8*& b);
void str8freetemp(tstr8*& b);
void str8clear(tstr8* b);
int32_t str8length(tstr8*& b);
inline int32_t str8length(tstr8*&& b) { tstr8* p = b; return str8length(p); }

// Inline temporaries: each returns a new buffer with istemp set.
tstr8* str8tempbyte(int32_t v);
tstr8* str8temprange(tstr8* other, int32_t first1, int32_t count);
tstr8* str8temptextrange(std::string_view s, int32_t first1, int32_t count);
tstr8* str8temptext(std::string_view s);
tstr8* str8tempbytes(std::initializer_list<uint8_t> list);

// Reading into a string, resizing and deleting; each applies str8freetemp
// to the buffer afterwards.
std::string str8tostring(tstr8*& b);
inline std::string str8tostring(tstr8*&& b) { tstr8* p = b; return str8tostring(p); }
std::string str8tostringrange(tstr8*& b, int32_t first1, int32_t count);
inline std::string str8tostringrange(tstr8*&& b, int32_t first1, int32_t count) { tstr8* p = b; return str8tostringrange(p, first1, count); }
bool str8setlen(tstr8*& b, int32_t n);
bool str8delete(tstr8*& b, int32_t first1, int32_t count);

// Diagnostics: live buffers and bytes held by all buffers.
int64_t str8livecount();
int64_t str8bytesinuse();
// The large blocks of the last two buffers emptied are kept for the next
// buffers of their size; a long piece of work that made them gives the
// memory back with this when it ends.
void str8releasespare();
int64_t str8sparebytes();
