#include "directive.h"

#include "fenncore/files/drives.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformshell.h"

#include <utility>
#include <vector>

namespace {

std::function<void()> showhelphook;

// The maker's pages and the launcher naming. None of this is secret, so it
// stays readable here. A page whose address ends in "/" gets the product's
// file-safe name and the extension appended.
struct twebpage {
    const char* name;
    const char* address;
    const char* ext;  // empty: the address is complete
};

constexpr twebpage webpages[] = {
    {"portal", "https://tarnwell.example/", ""},
    {"software", "https://tarnwell.example/software.html", ""},
    {"vintage", "https://tarnwell.example/vintage.html", ""},
    {"program", "https://tarnwell.example/programs/", ".html"},
    {"nprogram", "https://tarnwell.example/new/", ".html"},
    {"programzip", "https://tarnwell.example/downloads/", ".zip"},
    {"nprogramzip", "https://tarnwell.example/new/downloads/", ".zip"},
    {"vprogram", "https://tarnwell.example/vintage/", ".html"},
    {"vprogramzip", "https://tarnwell.example/vintage/downloads/", ".zip"},
    {"instagram", "https://tarnwell.example/social/instagram.html", ""},
    {"facebook", "https://tarnwell.example/social/facebook.html", ""},
    {"twitter", "https://tarnwell.example/social/twitter.html", ""},
};

constexpr const char* launchersuffix = "by Tarnwell Works";

std::string lowered(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

void unknown(const std::string& text, const char* code) {
    platformerrorbox("Unknown directive \"" + text + "\" " + code, "Error!");
}

// Hands a folder or an address to the desktop's opener. It goes as one
// argument of its own, never through a shell.
void openwithdesktop(const std::string& target) {
    std::string message;
    platformspawn({"xdg-open", target}, message);
}

// Escapes a value the way desktop entry files read strings back.
std::string entryescape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// One quoted argument of an Exec line: inside the quotes ", `, $ and \ take
// a backslash, and % is doubled because it introduces field codes.
std::string execargument(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

std::string launcher(const std::string& which, const std::string& sub, const std::string& product, bool act) {
    const std::string folder = which == "desktop" ? desktopfolder() : programsfolder();
    const std::string path = folder + namesafe(product) + " " + launchersuffix + ".desktop";
    const bool present = fileexists(path);

    std::string step = sub;
    if (step.empty()) step = "create";
    if (step == "toggle") step = present ? "del" : "create";

    if (step == "exists") return present ? "1" : "0";
    if (step == "create") {
        if (act && !present) {
            std::string message;
            if (savetext(path, launchertext(product, platformprogramfile()), message)) platformmarkexecutable(path);
        }
        return path;
    }
    if (step == "del") {
        if (act) filedelete(path);
        return path;
    }
    unknown(which + "." + sub, "[006]");
    return {};
}

}  // namespace

std::string launchertext(const std::string& product, const std::string& programfile) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + entryescape(product) + "\n";
    text += "Comment=" + entryescape(product + " " + launchersuffix) + "\n";
    text += "Exec=" + entryescape(execargument(programfile)) + "\n";
    text += "Path=" + entryescape(folderof(programfile)) + "\n";
    text += "Terminal=false\n";
    text += "Categories=Utility;\n";
    return text;
}

void setshowhelphook(std::function<void()> hook) { showhelphook = std::move(hook); }

namespace {

std::string rundirective(const std::string& name, const std::string& product, bool act) {
    const std::string lower = lowered(name);
    const size_t dot = lower.find('.');
    const std::string what = lower.substr(0, dot);
    const std::string sub = dot == std::string::npos ? std::string() : lower.substr(dot + 1);
    const std::string prod = product.empty() ? std::string(defaultproduct) : product;

    if (what == "startmenu" || what == "desktop") return launcher(what, sub, prod, act);

    const twebpage* page = nullptr;
    for (const twebpage& p : webpages) {
        if (what == p.name) page = &p;
    }
    const bool known = page || what == "root" || what == "folder" || what == "folderwz" || what == "showroot" ||
                       what == "showhelp" || what == "newinstance";
    if (!known) {
        unknown(lower, "[007]");
        return {};
    }
    // Only the launcher directives take a sub-command.
    if (!sub.empty()) {
        unknown(lower, "[006]");
        return {};
    }

    if (page) {
        std::string address = page->address;
        if (page->ext[0] != '\0') address += lowered(namesafe(prod)) + page->ext;
        if (act) openwithdesktop(address);
        return address;
    }
    if (what == "root") return rootfolder();
    if (what == "folder") return act ? subfolder(prod) : subfolderpath(prod);
    if (what == "folderwz") return act ? makerfolder() : makerfolderpath();
    if (what == "showroot") {
        // The folder opens whether or not the caller asked to act: showing
        // it is the whole point of the directive.
        const std::string folder = rootfolder();
        openwithdesktop(folder);
        return folder;
    }
    if (what == "showhelp") {
        if (showhelphook) showhelphook();
        return {};
    }
    // newinstance
    const std::string file = platformprogramfile();
    if (act) {
        // The new copy reads the settings files at start-up, so they must
        // hold everything this copy knows first.
        saveeverything();
        std::string message;
        platformspawn({file}, message);
    }
    return file;
}

}  // namespace

std::string directive(const std::string& name, const std::string& product, bool act) {
    // Directives run from menus and links; a fault in one, or in the help
    // hook, must not travel up into the control that asked.
    try {
        return rundirective(name, product, act);
    } catch (...) {
        return {};
    }
}
