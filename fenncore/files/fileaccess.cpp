#include "fileaccess.h"

#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8lease.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/paths.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"

#include <algorithm>
#include <string_view>
#include <cstdint>
#include <limits>

namespace {

// Files move in pieces of this size, straight into and out of the buffer.
constexpr int64_t piecesize = 32768;

// Loading offers a progress report after every this many pieces...
constexpr int64_t loadreportpieces = 50;
// ...and saving after every this many bytes; reportline lets one through
// at most every 350 ms.
constexpr int64_t savereportbytes = 50;

constexpr int64_t maxbuffer = std::numeric_limits<int32_t>::max();
constexpr int64_t loadroomfrom = int64_t{1} << 20;  // files from this size get room to grow
constexpr int64_t loadroom = 4096;                  // at least: a trailer byte and the largest cipher header

// Whether a step of the path is "." or "..": a name found on the disk never
// has one once it is resolved, so such a step can only be an attempt to
// reach another folder.
bool hasdotstep(const std::string& name) {
    size_t from = 0;
    while (from <= name.size()) {
        size_t to = name.find(pathsep, from);
        if (to == std::string::npos) to = name.size();
        const std::string_view step(name.data() + from, to - from);
        if (step == "." || step == "..") return true;
        from = to + 1;
    }
    return false;
}

// Whether a name breaks the rules it must pass: those of typed names, or for
// a name found on the disk only those of the system.
bool unsafename(const std::string& name, bool existing) { return existing ? hasdotstep(name) : unsafepath(name); }

// Refuses the names that must never reach the disk, with their texts.
bool refused(const std::string& name, std::string& message, bool existing) {
    if (name.empty() || name[0] == '@') {
        message = "Bad file name";
        return true;
    }
    if (unsafename(name, existing)) {
        message = "Task failed";
        return true;
    }
    return false;
}

// fileexists for a name that may be a typed one or one found on the disk;
// the drive test also applies the rules of typed names, so a found name
// asks the system alone.
bool present(const std::string& name, bool existing) {
    if (!existing) return fileexists(name);
    return !name.empty() && name[0] != '@' && platformfileexists(name);
}

// The folder that will hold the file, up to and including the last platform
// separator. The system splits names only there, and the temporary of a save
// has to land in the very folder of its target.
std::string holdingfolder(const std::string& name) {
    const size_t at = name.rfind(pathsep);
    return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

// Why a name that is not a present file cannot be loaded.
std::string whynotfile(const std::string& name) {
    switch (platformnamekind(name)) {
        case tnamekind::other: return "Not a regular file";
        case tnamekind::toolong: return "Name too long";
        case tnamekind::unknown: return "File in use / access denied";
        default: return "File not found";
    }
}

// Whether the whole path is longer than the system takes in one call.
bool pathtoolong(const std::string& name) { return static_cast<int64_t>(name.size()) >= platformpathmax(); }

// loadrange, answering the stamp of the open file; the size is stamp.size.
bool loadpart(const std::string& name, tstr8* buffer, std::string& message, int64_t count, int64_t& from,
              const tfileoptions& options, tfilestamp& stamp);

// Closes the file on every exit path.
struct tcloser {
    tfilehandle& file;
    ~tcloser() { platformclosefile(file); }
};

} // namespace

bool fileexists(const std::string& name) {
    return !name.empty() && name[0] != '@' && driveok(name) && platformfileexists(name);
}

bool folderexists(const std::string& name) {
    return !name.empty() && name[0] != '@' && driveok(name) && platformfolderexists(name);
}

bool filedelete(const std::string& name) { return filedelete(name, tfileoptions{}); }

bool filedelete(const std::string& name, const tfileoptions& options) {
    if (unsafename(name, options.existingname)) return false;
    if (!present(name, options.existingname)) return true;
    platformclearreadonly(name);
    platformdeletefile(name);
    return !present(name, options.existingname);
}

void sweeptemporaries(const std::string& folder) {
    if (folder.empty() || folder[0] == '@' || hasdotstep(folder)) return;
    platformsweeptemps(folder);
}

bool makefolder(const std::string& name, int32_t mode) {
    if (name.empty() || name[0] == '@') return false;
    const std::string folder = withslash(name);
    if (!driveok(folder)) return false;
    if (folderexists(folder)) return true;
    // Each step along the path, from the top down; the ones that exist
    // already are passed over.
    for (size_t at = folder.find(pathsep, 1); at != std::string::npos; at = folder.find(pathsep, at + 1)) {
        const std::string step = folder.substr(0, at);
        if (!platformfolderexists(step)) platformmakefolder(step, mode);
    }
    return folderexists(folder);
}

bool loadfile(const std::string& name, tstr8* buffer, std::string& message) {
    tfilestamp stamp;
    return loadfile(name, buffer, message, tfileoptions{}, stamp);
}

bool loadfile(const std::string& name, tstr8* buffer, std::string& message, const tfileoptions& options,
              tfilestamp& stamp) {
    tstr8lease lease(buffer);
    int64_t from = 0;
    return loadpart(name, buffer, message, -1, from, options, stamp);
}

bool loadrange(const std::string& name, tstr8* buffer, std::string& message, int64_t count, int64_t& from,
               int64_t& size) {
    return loadrange(name, buffer, message, count, from, size, tfileoptions{});
}

bool loadrange(const std::string& name, tstr8* buffer, std::string& message, int64_t count, int64_t& from,
               int64_t& size, const tfileoptions& options) {
    tstr8lease lease(buffer);
    tfilestamp stamp;
    const bool ok = loadpart(name, buffer, message, count, from, options, stamp);
    size = std::max<int64_t>(stamp.size, 0);
    return ok;
}

namespace {

bool loadpart(const std::string& name, tstr8* buffer, std::string& message, int64_t count, int64_t& from,
              const tfileoptions& options, tfilestamp& stamp) {
    int64_t nexttime = msclock();
    message = "Out of memory";
    stamp = tfilestamp{};
    if (buffer == nullptr) return false;
    // Emptied but not given back: a buffer that is loaded again keeps its
    // block, which the new bytes overwrite, so the old ones never have to be
    // wiped and the pages never faulted in afresh.
    buffer->len = 0;
    if (refused(name, message, options.existingname)) return false;

    message = "File not found";
    if (!present(name, options.existingname)) {
        // A pipe or a device is never loaded (reading one may never end);
        // the user is told what the name is rather than that it is missing.
        message = whynotfile(name);
        return false;
    }

    message = "File in use / access denied";
    tfilehandle file = platformopenread(name, options.keepaccesstime);
    if (file == nofile) return false;
    tcloser closer{file};
    if (!platformstampfile(file, stamp) || stamp.size < 0) {
        stamp = tfilestamp{};
        return false;
    }
    const int64_t size = stamp.size;
    if (from < 0) from = 0;
    if (from >= size) return true;
    if (!platformseek(file, from)) return false;
    if (count == 0) return true;
    // Only the bytes after `from` can arrive, so no more room than that is
    // asked of the buffer.
    count = (count < 0 || count > size - from) ? size - from : count;

    message = "Out of memory";
    // A large file gets a little room past its end: sealing adds a trailer
    // byte and the cipher header, and growing a buffer of many megabytes by
    // a few bytes would copy all of it into fresh memory.
    const int64_t room = count >= loadroomfrom ? loadroom : 0;
    if (count > maxbuffer ||
        !buffer->setcapacity(static_cast<int32_t>(std::min(count + room, maxbuffer)), false) ||
        buffer->capacity < count) {
        buffer->clear();
        return false;
    }
    buffer->len = static_cast<int32_t>(count);

    const int32_t line = reportlines().loader;
    reportline(nexttime, line, "Loading\t" + percenttext(1, 1));

    int64_t got = 0;
    int64_t pieces = 0;
    // The first look comes with the first piece, so that a click made
    // between two files is heard at once.
    int64_t nextpoll = msclock();
    while (got < count) {
        const int64_t n = platformread(file, buffer->pbytes + got, std::min(piecesize, count - got));
        if (n < 0) {
            buffer->clear();
            return false;
        }
        if (n == 0) break;
        got += n;
        // A piece from a slow disk can take a while; Cancel is looked for
        // after each one, the progress text only every 50 pieces.
        if (cancelpolled(nextpoll, line)) {
            message = "Task cancelled";
            buffer->clear();
            return false;
        }
        if (++pieces % loadreportpieces != 0) continue;
        if (reportline(nexttime, line, "Loading\t" + percenttext(static_cast<double>(got), static_cast<double>(count)))) {
            message = "Task cancelled";
            buffer->clear();
            return false;
        }
    }

    from += got;
    if (got < count) buffer->setlen(static_cast<int32_t>(got));
    if (got > 0) return true;
    buffer->clear();
    return false;
}

} // namespace

bool savefile(const std::string& name, tstr8* buffer, std::string& message) {
    return savefile(name, buffer, message, tfileoptions{});
}

bool savefile(const std::string& name, tstr8* buffer, std::string& message, const tfileoptions& options) {
    tstagedsave staged;
    if (!stagefile(name, buffer, message, options, staged)) return false;
    if (flushstaged(staged, message) && placestaged(staged, message, true)) return true;
    discardstaged(staged);
    return false;
}

bool stagefile(const std::string& name, tstr8* buffer, std::string& message, const tfileoptions& options,
               tstagedsave& staged) {
    tstr8lease lease(buffer);
    int64_t nexttime = msclock();
    message = "Out of memory";
    if (buffer == nullptr) return false;
    if (refused(name, message, options.existingname)) return false;

    // No call of the system would take the name; asking it about the folder
    // would fail with a text that points the wrong way.
    if (pathtoolong(name)) {
        message = "Name too long";
        return false;
    }
    // The old file stays in place until the new one is complete, so nothing
    // is removed here; only a folder, or a name that ends like one, can never
    // be replaced by a file.
    message = "File in use / access denied";
    if (name.back() == pathsep) return false;
    if (platformfolderexists(name)) {
        if (!options.replace) message = fileexiststext;
        return false;
    }
    const std::string folder = holdingfolder(name);
    // A name found on the disk lies in a folder that exists; making it would
    // judge the folder's name by the rules of typed names.
    const bool folderready = folder.empty() || (options.existingname && platformfolderexists(folder));
    if (!folderready && !makefolder(folder)) return false;
    // Creating the temporary would still succeed, and only the rename fail,
    // with a text that points the wrong way.
    if (static_cast<int64_t>(name.size() - folder.size()) > platformnamemax(folder)) {
        message = "Name too long";
        return false;
    }
    std::string tempname;
    tfilehandle file = platformcreatetemp(name, tempname, options.sweep);
    if (file == nofile) return false;

    message = "Out of disk space";
    const int64_t total = buffer->len;
    if (!platformsetsize(file, total)) {
        platformdiscardtemp(file, tempname);
        return false;
    }

    const int32_t line = reportlines().saver;
    reportline(nexttime, line, "Saving\t" + percenttext(1, 1));

    // A report is offered after every 50 bytes, but reportline lets one
    // through only every 350 ms. A piece is written in far less time than
    // that, so once an offer finds no report due, the rest of the piece's
    // offers are passed over: the clock is then read about once per piece
    // instead of 650 times, and the text is made only for a report that goes
    // through.
    int64_t done = 0;
    int64_t nextpoll = msclock();
    while (done < total) {
        const int64_t piece = std::min(piecesize, total - done);
        if (cancelpolled(nextpoll, line)) {
            message = "Task cancelled";
            platformdiscardtemp(file, tempname);
            return false;
        }
        for (int64_t at = (done / savereportbytes + 1) * savereportbytes; at <= done + piece; at += savereportbytes) {
            if (!reportdue(nexttime, line)) break;
            const std::string text = "Saving\t" + percenttext(static_cast<double>(at), static_cast<double>(total));
            if (reportline(nexttime, line, text)) {
                message = "Task cancelled";
                platformdiscardtemp(file, tempname);
                return false;
            }
        }
        if (!platformwriteall(file, buffer->pbytes + done, piece)) {
            platformdiscardtemp(file, tempname);
            return false;
        }
        done += piece;
    }

    staged.file = file;
    staged.tempname = tempname;
    staged.target = name;
    staged.options = options;
    return true;
}

bool flushstaged(tstagedsave& staged, std::string& message) {
    message = "Out of disk space";
    return platformflushtemp(staged.file, staged.options.mode, staged.options.mtimens);
}

bool placestaged(tstagedsave& staged, std::string& message, bool flushfolder) {
    message = "File in use / access denied";
    // A replacing save always flushes its folder: it is the one save of
    // its file, never one of a group.
    if (staged.options.replace) return platformrenametemp(staged.file, staged.tempname, staged.target);
    // Whether the name was taken is known only here, in the one step that
    // gives the new file its name: a look before writing could be overtaken
    // by a file made meanwhile.
    const tplaceresult placed = platformplacetemp(staged.file, staged.tempname, staged.target, flushfolder);
    if (placed == tplaceresult::exists) message = fileexiststext;
    return placed == tplaceresult::placed;
}

void discardstaged(tstagedsave& staged) { platformdiscardtemp(staged.file, staged.tempname); }

bool loadtext(const std::string& name, std::string& text, std::string& message) {
    text.clear();
    tstr8* buffer = str8new();
    const bool ok = loadfile(name, buffer, message);
    if (ok) text = buffer->astext();
    str8free(buffer);
    return ok;
}

bool loadtext(const std::string& name, std::string& text, std::string& message, int64_t limit, bool& toolarge) {
    text.clear();
    toolarge = false;
    tstr8* buffer = str8new();
    int64_t from = 0;
    int64_t size = 0;
    bool ok = loadrange(name, buffer, message, limit < 0 ? 0 : limit + 1, from, size);
    if (ok && size > limit) {
        toolarge = true;
        message = "File too large";
        ok = false;
    }
    if (ok) text = buffer->astext();
    str8free(buffer);
    return ok;
}

bool savetext(const std::string& name, const std::string& text, std::string& message) {
    return savetext(name, text, message, tfileoptions{});
}

bool savetext(const std::string& name, const std::string& text, std::string& message, const tfileoptions& options) {
    message = "Out of memory";
    if (text.size() > static_cast<size_t>(maxbuffer)) return false;
    tstr8* buffer = str8newtext(text);
    if (buffer == nullptr || static_cast<size_t>(buffer->len) != text.size()) {
        str8free(buffer);
        return false;
    }
    const bool ok = savefile(name, buffer, message, options);
    str8free(buffer);
    return ok;
}

bool filecopy(const std::string& from, const std::string& to, std::string& message) {
    message = "Task failed";
    if (from == to) return true;
    if (!fileexists(from)) {
        message = "File not found";
        return false;
    }
    // Names that differ only in letter case are one file on a file system
    // that ignores case, and two files on one that does not; asking the
    // system tells them apart, and catches links to the same file too.
    if (platformsamefile(from, to)) return true;
    tstr8* buffer = str8new();
    const bool ok = loadfile(from, buffer, message) && savefile(to, buffer, message);
    str8free(buffer);
    return ok;
}
