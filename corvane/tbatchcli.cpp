#include "tbatchcli.h"

#include "strengthlevels.h"
#include "tbatchjob.h"

#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/platform/platformterminal.h"
#include "fenncore/system/taskreport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const char* const usage =
    "Usage: corvane --encrypt [OPTIONS] PATH...\n"
    "       corvane --decrypt [OPTIONS] PATH...\n"
    "       corvane --test [OPTIONS] PATH...\n"
    "       corvane [FILE OR FOLDER]            (the desktop program)\n"
    "\n"
    "Encrypts each file into NAME.vrex and deletes the plain file, or decrypts each\n"
    ".vrex file back to its plain name and deletes the encrypted one. The job log\n"
    "goes to standard output, one line per PATH and a summary line at the end;\n"
    "a PATH that is passed over says why (\"Skipped: a.txt (a.txt.vrex already\n"
    "exists)\"). An existing file is never replaced. --test opens each .vrex file in\n"
    "memory and checks it (\"OK: a.txt.vrex\", \"Access Denied: ...\", \"Data corrupt:\n"
    "...\") without writing or removing anything.\n"
    "\n"
    "  -r, --recursive    a folder stands for every file below it (symbolic links\n"
    "                     and other file systems are not entered); without it a\n"
    "                     folder is skipped\n"
    "  --strength LEVEL   Variable, Nominal, Low, Medium, High, Extreme or Modern\n"
    "                     (any case), or -1..5; default Nominal. Modern is Argon2id\n"
    "                     with XChaCha20-Poly1305: every byte of the password counts\n"
    "                     and any change to the file is found\n"
    "  --no-compress      store instead of compressing before encryption\n"
    "  --max-size MB      1, 5, 10, 20, 35, 50, 75 or 100 (units of 1,024,000 bytes);\n"
    "                     default 50; larger files are skipped, except .vrex files\n"
    "                     when decrypting\n"
    "  --password-file F  the password is the first line of file F\n"
    "  --password-fd N    the password is the first line read from descriptor N\n"
    "  --quiet            no progress on standard error\n"
    "  --help, --version\n"
    "\n"
    "Without --password-file or --password-fd the password is asked on the terminal,\n"
    "twice when encrypting. It is never taken from the command line or the\n"
    "environment.\n"
    "Exit status: 0 all done or skipped, 1 a file failed or the run was cancelled,\n"
    "2 usage error. --test: 0 only when every file tested OK.\n";

constexpr int32_t minpassword = 3;
constexpr int32_t maxpassword = 1000;
// The longest valid password: 1,000 characters of up to 4 bytes each.
// Reading stops past it, so a source that never ends (/dev/zero) or a wrong
// file cannot hold the program or make it take all memory.
constexpr size_t passwordreadlimit = 4 * maxpassword;

// A whole number written as digits only, with a minus sign before them when
// `negative` allows one. strtoll alone would also take leading blanks and a
// plus sign, so " 2" or "+2" would pass for 2.
bool parseint(const std::string& s, long long& out, bool negative = false) {
    const size_t first = negative && !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.size() <= first) return false;
    for (size_t i = first; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

bool parsemaxsize(const std::string& text, int64_t& bytes) {
    long long v = 0;
    if (!parseint(text, v)) return false;
    for (int32_t choice = 0; choice < 8; ++choice)
        if (sizelimitmb(choice) == v) {
            bytes = v * megabyte;
            return true;
        }
    return false;
}

// Progress on standard error for a person at a terminal: the step, the file
// and the percent, rewritten in place.
class tterminalprogress : public ttasksink {
public:
    explicit tterminalprogress(bool show) : show(show) {}
    ~tterminalprogress() override { clearline(); }
    tterminalprogress(const tterminalprogress&) = delete;
    tterminalprogress& operator=(const tterminalprogress&) = delete;

    void begintask(int32_t) override { cancelflag = false; }
    void endtask() override { clearline(); }
    void updatetask(const std::string& t, double p) override {
        if (t != "*") title = t.empty() ? "Status" : t;
        percent = p < 0 ? 0 : (p > 100 ? 100 : p);
    }
    void setstatusline(int32_t line, const std::string& text) override {
        if (line == 0) file = after(text);
        if (line == 2) state = text;
    }
    void refreshtask() override {
        if (!show) return;
        // "Encrypting\t45.67%" becomes "Encrypting a.txt 45.67%", and a step
        // without an amount ("Verifying\t-") shows without one. The state
        // before the first file shows nothing.
        const size_t tab = state.find('\t');
        const std::string step = tab == std::string::npos ? title : state.substr(0, tab);
        std::string amount = tab == std::string::npos ? std::string() : state.substr(tab + 1);
        if (step == "State") return;
        if (amount == "-") amount.clear();
        std::fprintf(stderr, "\r\033[K%s %s%s%s", step.c_str(), file.c_str(), amount.empty() ? "" : " ", amount.c_str());
        std::fflush(stderr);
        drawn = true;
    }
    bool taskcancelled() override { return cancelflag || platforminterrupted(); }
    double taskpercent() const override { return percent; }

private:
    static std::string after(const std::string& text) {
        const size_t tab = text.find('\t');
        return tab == std::string::npos ? text : text.substr(tab + 1);
    }
    void clearline() {
        if (!drawn) return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        drawn = false;
    }

    bool show = false;
    bool drawn = false;
    bool cancelflag = false;
    std::string title = "Status";
    std::string file;
    std::string state;
    double percent = 0;
};

// The framework works on absolute paths only; a PATH given relative to the
// current folder is joined to it, and "." and ".." steps are resolved in the
// text (as a shell user means them) so that they do not read as an attempt
// to climb out of a folder.
std::string absolutepath(const std::string& path, const std::string& cwd) {
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(cwd) / p;
    std::string out = p.lexically_normal().string();
    // A folder given as "dir/" keeps no trailing separator, so its log line
    // names the folder.
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

} // namespace

bool tbatchcli::wants(int argc, char** argv) { return argc > 1 && argv[1][0] == '-' && argv[1][1] != '\0'; }

bool tbatchcli::parse(const std::vector<std::string>& args, std::string& error) {
    bool optionsdone = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsdone || a.empty() || a[0] != '-' || a == "-") {
            // An empty argument (an unset shell variable, most likely) would
            // mean the current folder: never what was meant.
            if (a.empty()) {
                error = "An empty PATH was given";
                return false;
            }
            paths.push_back(a);
            continue;
        }
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "Option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--") {
            optionsdone = true;
        } else if (a == "--encrypt" || a == "--decrypt" || a == "--test") {
            const bool e = a == "--encrypt";
            const bool t = a == "--test";
            if (modegiven && (e != encrypt || t != test)) {
                error = "Give one of --encrypt, --decrypt or --test";
                return false;
            }
            encrypt = e;
            test = t;
            modegiven = true;
        } else if (a == "--recursive" || a == "-r") {
            recursive = true;
        } else if (a == "--strength") {
            if (!value(v)) return false;
            if (!parselevel(v, level)) {
                error = "Unknown strength \"" + v + "\": use Variable, Nominal, Low, Medium, High, Extreme, Modern or -1..5";
                return false;
            }
        } else if (a == "--no-compress") {
            compress = false;
        } else if (a == "--max-size") {
            if (!value(v)) return false;
            if (!parsemaxsize(v, maxsize)) {
                error = "Unknown maximum size \"" + v + "\": use 1, 5, 10, 20, 35, 50, 75 or 100";
                return false;
            }
        } else if (a == "--password-file" || a == "--password-fd") {
            // One source only: with two, which one the password came from
            // would depend on their order.
            if (passwordgiven) {
                error = "Give the password once: one --password-file or one --password-fd";
                return false;
            }
            passwordgiven = true;
            if (!value(v)) return false;
            if (a == "--password-file") {
                if (v.empty()) {
                    error = "An empty password file name was given";
                    return false;
                }
                passwordfile = v;
                continue;
            }
            long long fd = 0;
            if (!parseint(v, fd) || fd < 0 || fd > 1000000) {
                error = "Bad file descriptor \"" + v + "\"";
                return false;
            }
            passwordfd = static_cast<int>(fd);
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--help") {
            showhelp = true;
        } else if (a == "--version") {
            showversion = true;
        } else {
            error = "Unknown option " + a;
            return false;
        }
    }
    if (showhelp || showversion) return true;
    if (!modegiven) {
        error = "Give --encrypt, --decrypt or --test";
        return false;
    }
    if (paths.empty()) {
        error = "No PATH given";
        return false;
    }
    return true;
}

bool tbatchcli::readpassword(std::string& error) {
    std::string message;
    tlineread got = tlineread::nothing;
    if (!passwordfile.empty()) {
        got = platformreadfirstlineoffile(passwordfile, passwordreadlimit, password, message);
        if (got == tlineread::nothing) error = "Cannot read the password file: " + (message.empty() ? "it is empty" : message);
    } else if (passwordfd >= 0) {
        got = platformreadfirstline(passwordfd, passwordreadlimit, password);
        if (got == tlineread::nothing) error = "Cannot read the password from descriptor " + std::to_string(passwordfd);
    } else {
        got = platformreadsecret("Password: ", passwordreadlimit, password, message);
        if (got == tlineread::ok && encrypt) {
            std::string again;
            got = platformreadsecret("Repeat password: ", passwordreadlimit, again, message);
            const bool same = again == password;
            platformwipe(again);
            if (got == tlineread::ok && !same) {
                error = "The passwords do not match";
                return false;
            }
        }
        if (got == tlineread::nothing || got == tlineread::interrupted) error = message;
    }
    if (got == tlineread::nothing || got == tlineread::interrupted) return false;
    // Bytes that are not UTF-8 cannot be counted as characters, so they get
    // their own message rather than a length that would mislead.
    if (got == tlineread::ok && !validutf8(password)) {
        error = "The password is not valid UTF-8";
        return false;
    }
    const int32_t chars = passwordchars(password);
    if (got == tlineread::toolong || chars < minpassword || chars > maxpassword) {
        error = "The password must have 3 to 1,000 characters";
        return false;
    }
    return true;
}

int tbatchcli::run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!parse(args, error)) {
        std::fprintf(stderr, "corvane: %s\nTry 'corvane --help'.\n", error.c_str());
        return 2;
    }
    if (showhelp) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (showversion) {
        std::printf("Corvane %s\n", CORVANE_VERSION);
        return 0;
    }
    if (!readpassword(error)) {
        platformwipe(password);
        std::fprintf(stderr, "corvane: %s\n", error.c_str());
        // Ctrl+C at the prompt is a cancel, not a usage error.
        return platforminterrupted() ? 1 : 2;
    }

    std::vector<tjobentry> entries;
    entries.reserve(paths.size());
    const std::string cwd = platformcurrentfolder();
    for (const std::string& given : paths) {
        const std::string p = absolutepath(given, cwd);
        tjobentry e;
        e.path = p;
        // The path names something on the disk: the system alone says what,
        // whatever characters the name holds.
        if (platformfolderexists(p)) {
            e.region = tjobregion::folder;
        } else {
            // Reading no bytes still tells the size; a missing file keeps
            // size -1 and is reported by the load itself.
            tstr8* probe = str8new();
            std::string message;
            int64_t from = 0, size = -1;
            tfileoptions found;
            found.existingname = true;
            if (loadrange(p, probe, message, 0, from, size, found)) e.size = size;
            str8free(probe);
        }
        entries.push_back(e);
    }

    tjobsettings settings;
    settings.encrypt = encrypt;
    settings.test = test;
    settings.recursive = recursive;
    settings.compress = encrypt && compress;
    settings.password = password;
    settings.strength = keybytes(keybits(level, passwordchars(password)));
    settings.modern = level == levelmodern;
    settings.maxsize = maxsize;
    settings.protectedpaths = programpaths();
    platformwipe(password);

    tterminalprogress progress(!quiet && platformisatty(2));
    platformcatchinterrupt();
    settasksink(&progress);
    tbatchjob job;
    job.warningsapart = true;
    tstr8* log = str8new();
    std::string message;
    job.run(entries, settings, log, message);
    settasksink(nullptr);
    platformwipe(settings.password);
    for (const std::string& warning : job.warnings) std::fprintf(stderr, "corvane: %s\n", warning.c_str());

    // The log is kept with "\r\n" line ends; scripts get plain "\n".
    std::string text = log->astext();
    str8free(log);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (test && job.skippedcount > 0) return 1;
    return job.failedcount > 0 || job.cancelled ? 1 : 0;
}
