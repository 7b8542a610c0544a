/*
 * Builds the static colour table, keeps the colour history file, and offers three ways to pick a
 * colour: popup lists of the static and history colours, and a colour panel in a dialog window.
 * List items carry the colour as their value and the command "color"; a choice counts only when it
 * has that command and a real value. A colour confirmed in the panel dialog is also added to the
 * history file.
 */
#include "fenncore/controls/dialogs/colourdialogs.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/settings/tbasiccolormatrix.h"
#include "fenncore/controls/settings/tbasicsetcolor.h"
#include "fenncore/controls/settings/tcolourhistory.h"
#include "fenncore/controls/dialogs/tdialogwindow.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>

namespace {

constexpr ticon colouricon = iconcolorpal20;

// Packs the channels as 0x00BBGGRR, clamping each to 0..255 so a family shift saturates; e.g.
// Pastel Red is (355, 100, 100), which gives 255 | 100<<8 | 100<<16 = 0x6464FF.
uint32_t rgbcolour(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(std::clamp(r, 0, 255)) | static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
           static_cast<uint32_t>(std::clamp(b, 0, 255)) << 16;
}

// A base colour and named shifts; each shift is added to all three channels.
struct tfamily {
    int32_t r, g, b;
    std::vector<std::pair<const char*, int32_t>> entries;
};

std::vector<tstaticcolour> buildstatic() {
    const tfamily families[] = {
        {255, 0, 0, {{"Pastel Red", 100}, {"Red", 0}, {"Red 2", -50}, {"Maroon", -127}, {"Maroon 2", -150}, {"Maroon 3", -200}}},
        {0, 255, 0, {{"Pastel Lime", 100}, {"Lime", 0}, {"Lime 2", -50}, {"Green", -127}, {"Green 2", -150}, {"Green 3", -200}}},
        // The second "Blue" is a darker blue under the same name.
        {0, 0, 255, {{"Pastel Blue", 100}, {"Blue", 0}, {"Blue", -50}, {"Navy", -127}, {"Navy 2", -150}, {"Navy 3", -200}}},
        {255, 0, 255,
         {{"Pastel Fuchisa", 100}, {"Fuchisa", 0}, {"Fuchisa 2", -50}, {"Purple", -127}, {"Purple 2", -150}, {"Purple 3", -200}}},
        {255, 255, 0,
         {{"Pastel Yellow", 100}, {"Yellow", 0}, {"Yellow 2", -50}, {"Olive", -127}, {"Olive 2", -150}, {"Olive 3", -200}}},
        {0, 255, 255, {{"Pastel Aqua", 100}, {"Aqua", 0}, {"Aqua 2", -50}, {"Teal", -127}, {"Teal 2", -150}, {"Teal 3", -200}}},
        {255, 128, 0, {{"Pastel Orange", 100}, {"Orange", 20}, {"Orange 2", 0}, {"Orange 3", -50}}},
        {255, 198, 255, {{"Pink", 20}, {"Pink 2", 0}, {"Pink 3", -50}, {"Pink 4", -127}}},
        {0, 128, 255, {{"Sea Blue", 60}, {"Sea Blue 2", 20}, {"Sea Blue 3", 0}, {"Sea Blue 4", -50}}},
        {128, 255, 0, {{"Natural Green", 60}, {"Natural Green 2", 20}, {"Natural Green 3", 0}, {"Natural Green 4", -50}}},
        {128, 255, 128,
         {{"Alternative Green", 60}, {"Alternative Green 2", 20}, {"Alternative Green 3", 0}, {"Alternative Green 4", -50}}},
        {128, 64, 0, {{"Pastel Brown", 100}, {"Brown", 20}, {"Brown 2", 0}, {"Brown 3", -50}}},
        {255, 0, 128, {{"Alternative Pink", 20}, {"Alternative Pink 2", 0}, {"Alternative Pink 3", -50}}},
        {128, 0, 255, {{"Alternative Purple", 50}, {"Alternative Purple 2", 0}, {"Alternative Purple 3", -50}}},
    };
    std::vector<tstaticcolour> out = {
        {"White", rgbcolour(255, 255, 255)},
        {"Silver", rgbcolour(192, 192, 192)},
        {"Gray", rgbcolour(128, 128, 128)},
        {"Black", rgbcolour(0, 0, 0)},
    };
    for (const tfamily& f : families) {
        // The list order is the four greys, then each family's entries as written; e.g. Maroon is
        // (255-127, -127, -127), clamped to (128, 0, 0).
        for (const auto& [name, by] : f.entries) out.push_back({name, rgbcolour(f.r + by, f.g + by, f.b + by)});
    }
    return out;
}

void addcolouritem(tstr8& menu, uint32_t colour, const std::string& caption) {
    // Every colour item shares the command "color", the tag both pickers check before they take
    // the value.
    additemvalue(menu, colouricon, static_cast<int32_t>(colour), true, menunoshortcut, 1, caption, "Click to use color",
                 "color");
}

tcolourhistory loadedhistory() {
    tcolourhistory history;
    history.load(tcolourhistory::filename());
    return history;
}

// Edits the history file as text; a confirmed edit is read back and written
// in its normal form.
void edithistory(tbasicsystem& sys) {
    std::string text = loadedhistory().text();
    // A cancelled editor leaves the history file untouched.
    if (!edittext(sys, text, {}, "", "", "Type one red,green,blue number per line", "Edit Color History")) return;
    tcolourhistory edited;
    edited.readtext(text);
    std::string message;
    // A failed save shows the save's own message to the user.
    if (!edited.save(tcolourhistory::filename(), message)) showerror(sys, message);
}

} // namespace

const std::vector<tstaticcolour>& staticcolours() {
    // Built once, on the first call, as a function-local static, and shared by every caller after
    // that.
    static const std::vector<tstaticcolour> table = buildstatic();
    return table;
}

bool addtohistory(uint32_t colour) {
    tcolourhistory history;
    // The colour goes into the empty history before the stored entries are loaded from the file.
    history.enter(colour);
    history.load(tcolourhistory::filename());
    std::string message;
    // The save's message is dropped; callers only learn whether the save succeeded.
    return history.save(tcolourhistory::filename(), message);
}

bool pickstaticcolour(tbasicsystem& sys, int32_t& colour, tbasiccontrol* anchor) {
    tstr8 menu;
    for (const tstaticcolour& c : staticcolours()) addcolouritem(menu, c.colour, c.name);
    tpopupoptions options;
    options.help = "List of static colors";
    tmenuchoice choice;
    // A list that failed or was dismissed picks nothing; showlist also turns a thrown error into
    // false.
    if (!showlist(sys, menu, "popcolorstatic", anchor, "Static Colors", options, choice)) return false;
    // Only a colour item counts; menunovalue marks a choice that carries no value.
    if (choice.command != "color" || choice.value == menunovalue) return false;
    colour = choice.value;
    return true;
}

bool pickhistorycolour(tbasicsystem& sys, int32_t& colour, tbasiccontrol* anchor) {
    const tcolourhistory history = loadedhistory();
    tstr8 menu;
    for (const uint32_t c : history.list()) addcolouritem(menu, c, tcolourhistory::label(c));
    addseparator(menu);
    additem(menu, iconedit20, "Edit History...", true, menunoshortcut, 1, "edit", "Edit color history");
    tpopupoptions options;
    options.help = "History of colors";
    tmenuchoice choice;
    if (!showlist(sys, menu, "popcolorhistory", anchor, "Color History", options, choice)) return false;
    // The edit item answers false even after a confirmed edit, because no colour was picked.
    if (choice.command == "edit") {
        // The list has closed by now; the editor opens on its own.
        edithistory(sys);
        return false;
    }
    if (choice.command != "color" || choice.value == menunovalue) return false;
    colour = choice.value;
    return true;
}

bool choosecolour(tbasicsystem& sys, int32_t& colour) {
    auto* panel = new tbasicsetcolor(&sys);
    // Until dialogwindow succeeds, the heap-made panel belongs to this function, so a failure
    // deletes it here.
    if (panel->failed() || !dialogwindow(sys, *panel, dialogrect(sys, 550, 500), iconcolor32, "Color", true)) {
        delete panel;
        return false;
    }
    tdialogwindow dialog(sys, panel);
    // Over the window the help line explains the matrix, as over the panel
    // anywhere else.
    panel->help = tbasiccolormatrix::matrixhelp;
    // Only the low 24 bits are loaded; a negative colour loads mid grey, 0x7F7F7F.
    panel->load(colour >= 0 ? static_cast<uint32_t>(colour) & 0xFFFFFFu : 0x7F7F7Fu);
    dialog.addbutton(okbutton());
    dialog.addbutton(cancelbutton("", 500));
    // Cancel, or a window the system closed, leaves `colour` as it was.
    if (!dialog.run() || dialog.window() == nullptr) return false;
    colour = static_cast<int32_t>(panel->result());
    // A negative result means no colour: it is returned but not added to the history.
    if (colour >= 0) addtohistory(static_cast<uint32_t>(colour));
    return true;
}
