#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes away.
class testfolder {
public:
    testfolder();
    ~testfolder();

    testfolder(const testfolder&) = delete;
    testfolder& operator=(const testfolder&) = delete;

    const std::string& path() const { return root; }
    // root + "/" + name
    std::string file(const std::string& name) const;
    // Writes `bytes` to root/name, creating it.
    void write(const std::string& name, const std::string& bytes) const;
    // The whole content of root/name, or "<missing>" when it cannot be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names of the entries in the folder, sorted.
    std::string listing() const;

private:
    std::string root;
};
