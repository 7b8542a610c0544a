#include "tvars8.h"

#include "fenncore/data/tstr8lease.h"
#include "strint.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t headersize = 16;
constexpr int32_t summedchars = 256;

// Weights are i^4 x 10,000, worked out in extended precision the way the
// store has always done it so that the sums stay the same everywhere.
const std::array<int64_t, summedchars + 1>& weights() {
    static const std::array<int64_t, summedchars + 1> table = [] {
        std::array<int64_t, summedchars + 1> w{};
        for (int i = 0; i <= summedchars; ++i) {
            long double sq = std::roundl(static_cast<long double>(i) * i * 10000.0L);
            w[static_cast<size_t>(i)] = std::llroundl(sq * sq * 0.0001L);
        }
        return w;
    }();
    return table;
}

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

bool samename(const uint8_t* stored, std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        if (upper(stored[i]) != upper(static_cast<uint8_t>(name[i]))) return false;
    }
    return true;
}

int32_t lengthfield(int32_t v) { return v < 0 ? 0 : v; }

void putint(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Calls f(name, value) for each line of a text form that has a colon: a
// line ends at CR or LF, CR LF and LF CR count as one break, and the last
// line needs none.
template <typename F>
void eachline(const char* text, int32_t len, F&& f) {
    int32_t start = 0;
    while (start < len) {
        int32_t end = start;
        while (end < len && text[end] != '\r' && text[end] != '\n') ++end;
        std::string_view line(text + start, static_cast<size_t>(end - start));

        // CR LF and LF CR are one break each; any other CR or LF is one.
        int32_t next = end + 1;
        if (next < len && text[next] != text[end] && (text[next] == '\r' || text[next] == '\n')) ++next;
        start = next;

        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // The one character after the colon, normally a blank, is dropped.
        std::string_view value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string_view();
        f(line.substr(0, colon), value);
    }
}

}  // namespace

int64_t tvars8checksum(std::string_view name) {
    const auto& w = weights();
    size_t n = name.size() < static_cast<size_t>(summedchars) ? name.size() : summedchars;
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<int64_t>(upper(static_cast<uint8_t>(name[i]))) * w[i];
    return sum;
}

tvars8::tvars8() : core(str8new()) {}

tvars8::~tvars8() { str8free(core); }

void tvars8::clear() {
    if (core) core->clear();
}

bool tvars8::nextrecord(int32_t& pos, int32_t& offset, int32_t& namelen, int32_t& valuelen) const {
    offset = 0;
    namelen = 0;
    valuelen = 0;
    if (!core) return false;
    if (pos < 0) pos = 0;
    int64_t start = pos;
    if (start + 15 >= core->len) return false;
    int32_t nl = lengthfield(core->int4at(pos));
    int32_t vl = lengthfield(core->int4at(pos + 4));
    int64_t end = start + headersize + nl + vl;
    if (end > core->len) return false;
    offset = pos;
    namelen = nl;
    valuelen = vl;
    pos = static_cast<int32_t>(end);
    return true;
}

// Text answers are the only allocations on the reading side; a failed one
// answers empty text instead of leaving the store by an exception.
std::string tvars8::recordname(int32_t offset, int32_t namelen) const {
    if (!core) return {};
    try {
        return core->text(offset + headersize, namelen);
    } catch (...) {
        return {};
    }
}

std::string tvars8::recordvalue(int32_t offset, int32_t namelen, int32_t valuelen) const {
    if (!core) return {};
    try {
        return core->text(offset + headersize + namelen, valuelen);
    } catch (...) {
        return {};
    }
}

int32_t tvars8::find(std::string_view name, int32_t& namelen, int32_t& valuelen) const {
    namelen = 0;
    valuelen = 0;
    if (!core || name.empty()) return -1;
    const int64_t sum = tvars8checksum(name);
    int32_t pos = 0, offset = 0, nl = 0, vl = 0;
    while (nextrecord(pos, offset, nl, vl)) {
        if (static_cast<size_t>(nl) != name.size()) continue;
        if (core->int8at(offset + 8) != sum) continue;
        if (!samename(core->pbytes + offset + headersize, name)) continue;
        namelen = nl;
        valuelen = vl;
        return offset;
    }
    return -1;
}

bool tvars8::has(std::string_view name) const {
    int32_t nl = 0, vl = 0;
    return find(name, nl, vl) >= 0;
}

std::string tvars8::gets(std::string_view name) const {
    int32_t nl = 0, vl = 0;
    int32_t at = find(name, nl, vl);
    return at < 0 ? std::string() : recordvalue(at, nl, vl);
}

int32_t tvars8::geti(std::string_view name) const { return strint(gets(name)); }

bool tvars8::getb(std::string_view name) const { return geti(name) != 0; }

std::string tvars8::getsdef(std::string_view name, std::string_view def) const {
    int32_t nl = 0, vl = 0;
    int32_t at = find(name, nl, vl);
    if (at >= 0) return recordvalue(at, nl, vl);
    try {
        return std::string(def);
    } catch (...) {
        return {};
    }
}

int32_t tvars8::getidef(std::string_view name, int32_t def) const {
    int32_t nl = 0, vl = 0;
    int32_t at = find(name, nl, vl);
    return at < 0 ? def : strint(recordvalue(at, nl, vl));
}

bool tvars8::getbdef(std::string_view name, bool def) const {
    int32_t nl = 0, vl = 0;
    int32_t at = find(name, nl, vl);
    return at < 0 ? def : strint(recordvalue(at, nl, vl)) != 0;
}

bool tvars8::append(std::string_view name, std::string_view value) {
    const int64_t size = int64_t{headersize} + static_cast<int64_t>(name.size()) + static_cast<int64_t>(value.size());
    if (size > 0x7FFFFFFF - int64_t{core->len}) return false;
    std::string record;
    try {
        record.reserve(static_cast<size_t>(size));
        putint(record, name.size(), 4);
        putint(record, value.size(), 4);
        putint(record, static_cast<uint64_t>(tvars8checksum(name)), 8);
        record.append(name);
        record.append(value);
    } catch (...) {
        return false;  // out of memory: the store stays as it was
    }
    return core->addmem(record.data(), static_cast<int32_t>(record.size()));
}

void tvars8::sets(std::string_view name, std::string_view value) {
    if (!core || name.empty()) return;
    // The new record goes in before the old one comes out, so a failed
    // allocation leaves the store as it was.
    int32_t nl = 0, vl = 0;
    int32_t old = find(name, nl, vl);
    if (!append(name, value)) return;
    if (old >= 0) core->del(old, headersize + nl + vl);
}

void tvars8::keeponly(const std::function<bool(std::string_view name)>& known) {
    if (!core || !known) return;
    // One pass that slides the kept records down over the dropped ones.
    int32_t pos = 0, offset = 0, nl = 0, vl = 0, to = 0;
    while (nextrecord(pos, offset, nl, vl)) {
        const std::string_view name(core->pchars + offset + headersize, static_cast<size_t>(nl));
        if (!known(name)) continue;
        const int32_t size = headersize + nl + vl;
        if (to != offset) std::memmove(core->pbytes + to, core->pbytes + offset, static_cast<size_t>(size));
        to += size;
    }
    core->setlen(to);
}

void tvars8::seti(std::string_view name, int32_t value) {
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    sets(name, std::string_view(digits, n > 0 ? static_cast<size_t>(n) : 0));
}

void tvars8::setb(std::string_view name, bool value) { sets(name, value ? "1" : "0"); }

tstr8* tvars8::totext() const {
    tstr8* out = str8newtemp();
    if (!core) return out;
    int32_t pos = 0, offset = 0, nl = 0, vl = 0;
    int64_t total = 0;
    while (nextrecord(pos, offset, nl, vl)) total += int64_t{nl} + vl + 4;
    if (total > 0x7FFFFFFF) return out;
    out->minlen(static_cast<int32_t>(total));

    pos = 0;
    while (nextrecord(pos, offset, nl, vl)) {
        out->addmem(core->pbytes + offset + headersize, nl);
        out->addtext(": ");
        out->addmem(core->pbytes + offset + headersize + nl, vl);
        out->addtext("\r\n");
    }
    return out;
}

void tvars8::fromtext(tstr8*& buffer) {
    tstr8lease lease(buffer);
    clear();
    if (!buffer || buffer == core || buffer->len <= 0) return;

    // The lines are gathered first and each name's last line found through a
    // hash of its upper-case form; only those lines become records, in the
    // order of the lines. Setting one line after another would search the
    // whole store for every line, which a long file makes quadratic.
    struct tline {
        std::string_view name;
        std::string_view value;
    };
    std::vector<tline> lines;
    std::unordered_map<std::string, size_t> last;
    try {
        eachline(buffer->pchars, buffer->len, [&](std::string_view name, std::string_view value) {
            if (name.empty()) return;
            std::string key(name);
            for (char& c : key) c = static_cast<char>(upper(static_cast<uint8_t>(c)));
            last[std::move(key)] = lines.size();
            lines.push_back(tline{name, value});
        });
        int64_t total = 0;
        for (const auto& entry : last)
            total += int64_t{headersize} + static_cast<int64_t>(lines[entry.second].name.size() + lines[entry.second].value.size());
        if (total < 0x7FFFFFFF) core->minlen(static_cast<int32_t>(total));
        std::string key;
        for (size_t i = 0; i < lines.size(); ++i) {
            key.assign(lines[i].name);
            for (char& c : key) c = static_cast<char>(upper(static_cast<uint8_t>(c)));
            if (last[key] == i && !append(lines[i].name, lines[i].value)) break;
        }
    } catch (...) {
        // Out of memory: what was read until then stays.
    }
}
