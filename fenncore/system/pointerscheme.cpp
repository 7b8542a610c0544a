/*
 * Applies the "cursorname" setting to the platform driver's pointer shapes. reloadpointers works
 * out the size from the desktop base size and the zoom. It then draws every shape in a scheme
 * colour (cached between calls), or clears every shape for the desktop and, for "custom", loads
 * the kept file into the arrow. It records the base size in `madefor`; checkpointersize, installed
 * as the scheduler's pointer hook, compares against it and reloads when the desktop size changes.
 * usecustompointer checks a chosen file, copies it into the cursors folder as custom.<ext> and
 * switches the setting.
 */
#include "fenncore/system/pointerscheme.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/imaging/pointerfile.h"
#include "fenncore/imaging/pointerimages.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Where the name of the kept custom pointer file is stored, beside the
// scheme itself.
constexpr const char* customkey = "cursorname.c";
// Both the base of the zoom scaling and the size a candidate file is read at while
// usecustompointer checks it.
constexpr int32_t usualpointersize = 24;

// The desktop's pointer size the pictures were last made for; 0 before
// the first time.
int32_t madefor = 0;

// Lowers each byte, so stored and compared scheme names ignore letter case.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string currentscheme() { return lowered(sysvars()->gets("cursorname")); }

void cleareveryshape(tplatformdriver& host) {
    for (int32_t i = 0; i < pointershapecount; ++i) host.clearpointerimage(static_cast<tplatformpointer>(i));
}

void give(tplatformdriver& host, tplatformpointer shape, const tpointerimage& image) {
    host.setpointerimage(shape, image.bgra.data(), image.width, image.height, image.hotx, image.hoty);
}

// Installs checkpointersize only when no pointer hook is set, keeping the other hooks; repeated
// reloads then install it once, and a pointer hook installed elsewhere stays.
void installcheck() {
    if (schedulerhooks().pointersize != nullptr) return;
    tschedulerhooks hooks = schedulerhooks();
    hooks.pointersize = checkpointersize;
    setschedulerhooks(hooks);
}

} // namespace

int32_t pointersizefor(int32_t basesize, int32_t zoom) {
    // A zoom of 0 or below counts as 1. For example, base 32 at zoom 2 gives max(32, 48) = 48, and
    // base 16 at zoom 1 gives 24; the result is then clamped.
    const int32_t size = std::max(basesize, usualpointersize * std::max(zoom, 1));
    return std::clamp(size, smallestpointersize, largestpointersize);
}

std::string custompointerfile() {
    const std::string name = sysvars()->gets(customkey);
    // Only a plain name inside the "cursors" folder is taken from the store.
    if (name.empty() || name != nameof(name) || name == "." || name == "..") return "";
    return subfolderpath("cursors") + name;
}

namespace {

// The whole file, refused past the largest pointer file without reading
// more of it than that.
bool readbytes(const std::string& path, tstr8& bytes, std::string& message) {
    int64_t from = 0;
    int64_t filesize = 0;
    std::string reason;
    if (!loadrange(path, &bytes, reason, static_cast<int64_t>(largestpointerfile) + 1, from, filesize)) {
        message = reason.empty() ? "the file cannot be read" : reason;
        return false;
    }
    // The size check is made after loadrange succeeds, so a file past the limit is refused here
    // instead of being parsed.
    if (filesize > static_cast<int64_t>(largestpointerfile)) {
        message = "the file is too large to be a pointer";
        return false;
    }
    return true;
}

// A length of zero or below is passed on as 0 bytes.
size_t lengthof(const tstr8& bytes) { return bytes.len > 0 ? static_cast<size_t>(bytes.len) : 0; }

} // namespace

bool loadpointerfile(const std::string& path, int32_t size, tpointerimage& image, std::string& message) {
    tstr8 bytes;
    return readbytes(path, bytes, message) &&
           readpointerfile(bytes.memory, lengthof(bytes), size, true, image, message);
}

void reloadpointers(tplatformdriver* host) {
    installcheck();
    if (host == nullptr) return;
    madefor = host->pointerbasesize();
    const int32_t size = pointersizefor(madefor, guisettings().zoom);
    const std::string scheme = currentscheme();
    uint32_t fill = 0;
    // A colour for the scheme name means a coloured scheme, drawn here instead of read from a
    // file.
    if (pointerschemecolour(scheme, fill)) {
        // Every change of any setting applies them all again; the pictures
        // are drawn only when the scheme or the size changed.
        static uint32_t drawnfill = 0;
        static int32_t drawnsize = 0;
        static std::vector<tpointerimage> drawn;
        // The cache is keyed on colour and size; empty means the first call. For example, base 24
        // with the zoom going from 1 to 2 moves the size from 24 to 48 and forces a redraw.
        if (drawn.empty() || drawnfill != fill || drawnsize != size) {
            drawn.clear();
            for (int32_t i = 0; i < pointershapecount; ++i)
                drawn.push_back(drawpointer(static_cast<tplatformpointer>(i), fill, size));
            drawnfill = fill;
            drawnsize = size;
        }
        // The cached pictures are handed to the host again on every call, even when nothing was
        // redrawn.
        for (int32_t i = 0; i < pointershapecount; ++i)
            give(*host, static_cast<tplatformpointer>(i), drawn[static_cast<size_t>(i)]);
        return;
    }
    // Without a colour, every shape starts from the desktop's, so "default" ends here and "custom"
    // replaces only the arrow.
    cleareveryshape(*host);
    if (scheme != "custom") return;
    const std::string file = custompointerfile();
    tpointerimage image;
    std::string message;
    // With no kept file, or one that no longer reads, the shapes stay the desktop's and no message
    // is given.
    if (file.empty() || !loadpointerfile(file, size, image, message)) return;
    // The nearest image in the file may differ from the size wanted, so it is scaled to it.
    give(*host, tplatformpointer::arrow, scalepointer(image, size));
}

void checkpointersize() {
    // The "default" scheme shows none of these pictures, so a desktop size change needs no redraw.
    if (currentscheme() == "default") return;
    tplatformdriver* host = platformdriver();
    // madefor is 0 until the first reload, so any host size other than 0 triggers a reload here.
    if (host == nullptr || host->pointerbasesize() == madefor) return;
    reloadpointers(host);
    tbasicsystem::pointersreloaded();
}

bool setpointerscheme(const std::string& scheme) {
    const std::string name = lowered(scheme);
    tvars8& store = *sysvars();
    // Returns false when the name is already stored, so the caller knows nothing changed; a store
    // without the key always takes the name.
    if (store.has("cursorname") && store.gets("cursorname") == name) return false;
    store.sets("cursorname", name);
    return true;
}

bool usecustompointer(const std::string& path, std::string& message) {
    const std::string shown = "\"" + nameof(path) + "\" cannot be used as a pointer: ";
    tstr8 bytes;
    tpointerimage image;
    std::string reason;
    if (!readbytes(path, bytes, reason) ||
        !readpointerfile(bytes.memory, lengthof(bytes), usualpointersize, true, image, reason)) {
        message = shown + reason + ".";
        return false;
    }
    // The copy keeps the scheme when the original moves or goes; its name
    // keeps the kind of file, so the folder shows what it holds.
    std::string ext = extlower(path);
    const bool plain = std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    // An extension of one to four letters or digits is kept: "png" stays "png", while an empty one
    // or one of five characters becomes "cur".
    if (ext.empty() || ext.size() > 4 || !plain)
        ext = "cur";
    const std::string name = "custom." + ext;
    const std::string kept = subfolder("cursors") + name;
    if (!savefile(kept, &bytes, reason)) {
        message = shown + "it could not be copied into the cursors folder (" + reason + ").";
        return false;
    }
    const std::string previous = custompointerfile();
    // The old copy is deleted only when its name differs, for example custom.cur after custom.png
    // was kept; a copy with the same name was already overwritten by savefile.
    if (!previous.empty() && previous != kept) filedelete(previous);
    tvars8& store = *sysvars();
    store.sets(customkey, name);
    store.sets("cursorname", "custom");
    // The new scheme reaches the host only when the marked settings are applied, since applying
    // them calls reloadpointers.
    markforapply();
    return true;
}
