/*
 * Text-only path helpers: separators, names and extensions, masks, safety tests and the program's
 * drive letter. The only state is the drive letter, 0 by default, set through setprogramdrive and
 * read by portablepath and localpath. Case is folded for ASCII letters only, so other bytes always
 * compare exactly.
 */
#include "paths.h"

#include <cstddef>

namespace {

// 0 means no drive letter; otherwise an upper-case letter.
char programdriveletter = 0;

char lowerascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isdrivepath(const std::string& path) {
    // Only the shape is tested: "c:/x" passes, "/:" does not, and the first character need not be
    // a letter.
    return path.size() >= 2 && path[1] == ':' && !isseparator(path[0]);
}

size_t lastseparator(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isseparator(path[i - 1])) return i - 1;
    return std::string::npos;
}

// Position of the dot that starts the extension, or npos when the last part
// of the path has none.
size_t extensiondot(const std::string& name) {
    // Scanning stops at the first separator from the end, so a dot in a folder name is no
    // extension: "/a.b/c" has none, and "x.tar.gz" answers the dot before "gz".
    for (size_t i = name.size(); i > 0; --i) {
        const char c = name[i - 1];
        if (isseparator(c)) return std::string::npos;
        if (c == '.') return i - 1;
    }
    return std::string::npos;
}

// Both texts must hold at least n characters; callers check the lengths first.
bool sameletters(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (lowerascii(a[i]) != lowerascii(b[i])) return false;
    return true;
}

// Finds `what` inside name[from, to) ignoring ASCII case.
bool occursbetween(const std::string& name, const std::string& what, size_t from, size_t to) {
    if (what.empty()) return true;
    // Also false when the range is shorter than the text sought.
    if (to < from || to - from < what.size()) return false;
    for (size_t i = from; i + what.size() <= to; ++i)
        if (sameletters(name.data() + i, what.data(), what.size())) return true;
    return false;
}

// Without "*" the whole name must equal the mask ignoring case. With stars only head, tail and
// middle count, and a "*" inside the middle is compared literally: "a*b*c" on "axbyc" has head
// "a", tail "c" and finds "b" in "xby"; "*.txt" matches any name ending in ".txt".
bool matchone(const std::string& name, const std::string& mask) {
    const size_t first = mask.find('*');
    if (first == std::string::npos)
        return name.size() == mask.size() && sameletters(name.data(), mask.data(), name.size());
    const size_t last = mask.rfind('*');
    const std::string head = mask.substr(0, first);
    const std::string tail = mask.substr(last + 1);
    const std::string middle = last > first ? mask.substr(first + 1, last - first - 1) : std::string();
    // Head and tail may not overlap: "ab*b" rejects "ab", since 2 is less than 1 + 2.
    if (name.size() < head.size() + tail.size()) return false;
    if (!sameletters(name.data(), head.data(), head.size())) return false;
    const size_t tailat = name.size() - tail.size();
    if (!sameletters(name.data() + tailat, tail.data(), tail.size())) return false;
    return occursbetween(name, middle, head.size(), tailat);
}

// Climbs are found anywhere in the text. A ":" at index 0 or 1 is allowed so "C:" survives, while
// "C:/a:b" is unsafe.
bool unsafetest(const std::string& path, bool starisunsafe) {
    static const char* const climbs[] = {"..\\", "../", "..%5C", "..%5c", "..%2F", "..%2f"};
    for (const char* climb : climbs)
        if (path.find(climb) != std::string::npos) return true;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == ':' && i >= 2) return true;
        if (c == '<' || c == '>' || c == '?' || c == '|') return true;
        if (c == '*' && starisunsafe) return true;
    }
    return false;
}

} // namespace

bool isseparator(char c) {
    return c == '\\' || c == '/';
}

std::string withslash(const std::string& path) {
    if (!path.empty() && isseparator(path.back())) return path;
    return path + pathsep;
}

std::string asfolder(const std::string& path) {
    if (path.empty()) return path;
    const bool absolute = isseparator(path[0]) || (path.size() >= 3 && path[1] == ':' && isseparator(path[2]));
    return absolute ? withslash(path) : path;
}

std::string folderof(const std::string& path) {
    const size_t at = lastseparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string nameof(const std::string& path) {
    const size_t at = lastseparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Only one trailing separator is dropped: "/a/b//" and "/" both end in an empty part and give "?".
std::string lastpart(const std::string& path) {
    std::string p = path;
    if (!p.empty() && isseparator(p.back())) p.pop_back();
    const std::string part = nameof(p);
    return part.empty() ? std::string("?") : part;
}

bool noslash(const std::string& path) {
    return path.empty() || !isseparator(path.back());
}

std::string fileext(const std::string& name) {
    const size_t dot = extensiondot(name);
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string extlower(const std::string& name) {
    std::string ext = fileext(name);
    // Example: "pic.PNG?x=1" has the extension "PNG?x=1", cut to "PNG" and lowered to "png".
    const size_t query = ext.find('?');
    if (query != std::string::npos) ext.resize(query);
    for (char& c : ext) c = lowerascii(c);
    return ext;
}

std::string noext(const std::string& name) {
    const size_t dot = extensiondot(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Each replaced character becomes one "-", so the length stays the same; bytes of 128 and up are
// kept.
std::string namesafe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': case '$': case '*': case '/': case ':': case ';': case '<':
        case '>': case '?': case '\\': case '|': case '@':
            c = '-';
            break;
        default:
            if (u < 32) c = '-';
        }
    }
    return out;
}

std::string pathsafe(const std::string& text) {
    std::string out = text;
    // A text starting with two backslashes keeps them, while every later backslash becomes
    // pathsep; ":" is not replaced, so drive letters survive.
    const size_t start = (out.size() >= 2 && out[0] == '\\' && out[1] == '\\') ? 2 : 0;
    for (size_t i = start; i < out.size(); ++i) {
        char& c = out[i];
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': case '/':
            c = pathsep;
            break;
        case '"': case '$': case '*': case ';': case '<': case '>': case '?': case '|':
            c = '-';
            break;
        default:
            if (u < 32) c = '-';
        }
    }
    return out;
}

bool unsafepath(const std::string& path) {
    return unsafetest(path, true);
}

bool unsafefolder(const std::string& path) {
    return unsafetest(path, false);
}

char programdrive() {
    return programdriveletter;
}

void setprogramdrive(char letter) {
    // Example: 'c' is stored as 'C'; a digit or any other non-letter clears it to 0.
    programdriveletter = isletter(letter) ? upperascii(letter) : 0;
}

std::string portablepath(const std::string& path) {
    const char drive = programdrive();
    // Example with program drive 'D': "d:\x" becomes "?:\x" while "E:\x" is unchanged; with no
    // program drive every path is returned as given.
    if (drive == 0 || !isdrivepath(path) || upperascii(path[0]) != drive) return path;
    std::string out = path;
    out[0] = '?';
    return out;
}

std::string localpath(const std::string& path) {
    const char drive = programdrive();
    // Example with program drive 'D': "?:\x" becomes "D:\x"; without a program drive "?:" paths
    // stay as they are.
    if (drive == 0 || path.size() < 2 || path[0] != '?' || path[1] != ':') return path;
    std::string out = path;
    out[0] = drive;
    return out;
}

bool maskmatch(const std::string& name, const std::string& masks) {
    if (name.empty()) return false;
    size_t from = 0;
    // Using "<=" lets the last mask after the final ";" be tried. Empty masks, as in "*.a;;*.b",
    // are skipped, so an empty mask list matches nothing.
    while (from <= masks.size()) {
        size_t to = masks.find(';', from);
        if (to == std::string::npos) to = masks.size();
        if (to > from && matchone(name, masks.substr(from, to - from))) return true;
        from = to + 1;
    }
    return false;
}
