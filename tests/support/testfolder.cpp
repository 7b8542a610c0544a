/*
 * Implements the temporary test folder. The constructor creates a directory with a unique name
 * through mkdtemp and keeps its path in root. Every other method builds its paths from root
 * through file(). The destructor gives the owner back full rights on everything inside, then
 * removes the tree. It reports failures only through error_code, so it never throws.
 */
#include "testfolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

testfolder::testfolder() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer; a non-const
    // data() on std::string gives one.
    std::string pattern = (fs::temp_directory_path() / "fenntest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

testfolder::~testfolder() {
    std::error_code ec;
    // Tests make files read-only on purpose; give the owner back its rights
    // so that everything can be removed.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The recursive iterator visits only entries below root, so root's own rights are restored
    // separately before removal.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

std::string testfolder::file(const std::string& name) const { return root + "/" + name; }

void testfolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string testfolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    // A missing or unreadable file gives the marker rather than throwing, so a test's equality
    // check shows it plainly.
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool testfolder::exists(const std::string& name) const {
    std::error_code ec;
    return fs::exists(file(name), ec);
}

std::string testfolder::listing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    // Names are joined by single spaces with none leading; files "b" and "a" give "a b", and an
    // empty folder gives "".
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}
