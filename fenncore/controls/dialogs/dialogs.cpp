// Section index:
//   message dialogs     askquery, showerror, showinformation
//   text dialogs        askinput, edittext
//   choosing            choosefont, showlist
//   folders             createfolder, changefolderimage
//   installation        installdialogs

#include "fenncore/controls/dialogs/dialogs.h"

#include "fenncore/controls/dialogs/filedialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/nav/tbasictea.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/dialogs/tdialogwindow.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/platformfonts.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <cmath>

namespace {

// A read-only viewer showing a message as plain text, filling the dialog.
tbasickel* messageviewer(tbasicscroll& window, const std::string& name, const std::string& message) {
    // The message is copied into a text buffer, and the viewer is built from that buffer.
    tstr8 text;
    text.addtext(message);
    tbasickel* viewer = window.addviewer(name, &text, true, false, twrapstyle::words);
    if (viewer == nullptr) return nullptr;
    viewer->setcaption(name);
    // Edit level 1 makes the viewer read-only; edittext maps its readonly flag to the same level.
    viewer->seteditlevel(1);
    return viewer;
}

// Shared by showerror and showinformation: a message viewer and one close button. The answer is
// run()'s result, and false when the dialog could not be built.
bool message(tbasicsystem& sys, const std::string& caption, int32_t picture, const std::string& name,
             const std::string& text, int32_t width, int32_t height, const std::string& closecaption) {
    tdialogwindow dialog(sys, messagerect(sys, width, height), picture, caption);
    if (!dialog.made() || messageviewer(*dialog.window(), name, text) == nullptr) return false;
    // A negative addbutton result means the button was not added, so the dialog is dropped before
    // it runs.
    if (dialog.addbutton(closebutton(closecaption, 60)) < 0) return false;
    return dialog.run();
}

} // namespace

// ---- message dialogs ------------------------------------------------------------------

bool askquery(tbasicsystem& sys, const std::string& text, const std::string& cancelcaption, bool large,
              const std::string& okcaption) {
    // Large picks 550x320 over 350x200. A dialog that cannot be built answers false, the same as
    // Cancel.
    tdialogwindow dialog(sys, messagerect(sys, large ? 550 : 350, large ? 320 : 200), iconquery32, "Query");
    if (!dialog.made() || messageviewer(*dialog.window(), "Query message", text) == nullptr) return false;
    if (dialog.addbutton(okbutton(okcaption)) < 0 || dialog.addbutton(cancelbutton(cancelcaption, 60)) < 0) return false;
    return dialog.run();
}

bool showerror(tbasicsystem& sys, const std::string& text, bool large, const std::string& title) {
    // An empty title falls back to "Error"; the empty close caption is passed on to closebutton as
    // it is.
    return message(sys, title.empty() ? std::string("Error") : title, iconerror32, "Error message", text, large ? 550 : 350,
                   large ? 320 : 200, "");
}

bool showinformation(tbasicsystem& sys, const std::string& title, const std::string& text, int32_t width,
                     int32_t height, const std::string& closecaption) {
    // A width or height of zero or less falls back to 350 or 200.
    return message(sys, title.empty() ? std::string("Information") : title, iconinfo32, "Information", text,
                   width > 0 ? width : 350, height > 0 ? height : 200, closecaption);
}

// ---- text dialogs ---------------------------------------------------------------------

bool askinput(tbasicsystem& sys, std::string& value, int32_t titlepicture, int32_t widthpercent,
              const std::string& okcaption, const std::string& cancelcaption, const std::string& help,
              const std::string& label, const std::string& title) {
    // The width is a percentage of 550; e.g. 70 gives lround(0.7 * 550) = 385, and 0 or less gives
    // the full 550.
    const int32_t percent = widthpercent > 0 ? widthpercent : 100;
    const auto width = static_cast<int32_t>(std::lround(percent / 100.0 * 550));
    tdialogwindow dialog(sys, dialogrect(sys, width, 320), titlepicture != 0 ? titlepicture : iconquery32,
                         title.empty() ? std::string("Query") : title);
    if (!dialog.made()) return false;
    tbasicscroll& window = *dialog.window();
    if (!label.empty()) {
        // A label row is added only when a label is given, and it spans the full width.
        if (tbasictitle* caption = window.addlabel(label, help)) caption->fullwidth = true;
    }
    tbasicedit* edit = window.addedit(help, help, true);
    if (edit == nullptr) return false;
    // `value` is both the starting text and, on OK, the result.
    edit->settext(value);
    if (dialog.addbutton(okbutton(okcaption)) < 0 || dialog.addbutton(cancelbutton(cancelcaption, 120)) < 0) return false;
    dialog.focuson(edit);
    // As in askpassword, a window the system closed took the edit with it, so the edit is read
    // only after both checks pass.
    if (!dialog.run() || dialog.window() == nullptr) return false;
    value = edit->text();
    return true;
}

bool askpassword(tbasicsystem& sys, std::string& value, const std::string& message, const std::string& title) {
    tdialogwindow dialog(sys, dialogrect(sys, 450, 240), iconquery32, title.empty() ? std::string("Password") : title);
    if (!dialog.made()) return false;
    tbasicscroll& window = *dialog.window();
    if (tbasictitle* caption = window.addlabel(message, message)) caption->fullwidth = true;
    tbasicedit* box = window.addpassword("Password", message);
    if (box == nullptr) return false;
    // Input is capped at 1000 characters.
    box->setmaxlength(1000);
    box->settexttools(false);
    if (dialog.addbutton(okbutton("")) < 0 || dialog.addbutton(cancelbutton("", 120)) < 0) return false;
    dialog.focuson(box);
    // The run result is kept so that the box can be cleared after both OK and Cancel.
    const bool confirmed = dialog.run();
    // A window the system closed took the box with it.
    if (dialog.window() == nullptr) return false;
    if (confirmed) value = box->text();
    // The box goes with the dialog; what was typed does not stay in it.
    box->settext("");
    return confirmed;
}

bool edittext(tbasicsystem& sys, std::string& text, const ttexteditoptions& options, const std::string& okcaption,
              const std::string& cancelcaption, const std::string& help, const std::string& title, bool readonly,
              bool plain) {
    tdialogwindow dialog(sys, dialogrect(sys, 550, 450), iconicon32, title.empty() ? std::string("Text") : title);
    if (!dialog.made()) return false;
    tbasicscroll& window = *dialog.window();
    // Enter breaks the line in the editor; only the buttons end this dialog.
    window.closeonenter = false;
    tstr8 content;
    content.addtext(text);
    tbasickel* editor = window.addviewer(help, &content, true, false, options.wrapstyle);
    if (editor == nullptr) return false;
    editor->setfontmode(plain ? 0 : 1, options.fontmode);
    editor->setundo(options.undo);
    editor->seteditlevel(readonly ? 1 : 0);
    if (tbasictoolbar* top = dialog.toptoolbar()) {
        top->addlink("Edit", iconedit20, "Show edit menu", "edit");
        // Only the "edit" command opens the editor's menu; other toolbar commands are ignored
        // here.
        top->oncommand = [editor](tbasictoolbar& bar) {
            if (bar.resultcommand == "edit") editor->showmenu();
        };
    }
    if (dialog.addbutton(okbutton(okcaption)) < 0 || dialog.addbutton(cancelbutton(cancelcaption, 300)) < 0) return false;
    dialog.focuson(editor);
    if (!dialog.run() || dialog.window() == nullptr) return false;
    tstr8 edited;
    // The content is read back as "txt"; a failed read answers false and leaves `text` as it was.
    if (!editor->getcontent(edited, "txt")) return false;
    text = edited.astext();
    return true;
}

// ---- choosing -------------------------------------------------------------------------

bool choosefont(tbasicsystem& sys, std::string& fontname) {
    tdialogwindow dialog(sys, dialogrect(sys, 400, 320), iconicon32, "Font");
    if (!dialog.made()) return false;
    tbasicmenu* list = dialog.addlist("Select a font");
    if (list == nullptr) return false;
    list->setcaption("Font");
    tstr8 menu;
    const std::vector<std::string> families = platformfontfamilies();
    for (size_t i = 0; i < families.size(); ++i)
        additemvalue(menu, iconfnew20, static_cast<int32_t>(i), true, menunoshortcut, 1, families[i], "Select font", "font");
    list->setitems(menu);
    const int32_t current = list->findcaption(fontname);
    // The current font, when it is listed, is selected, scrolled into view and hovered; an unknown
    // name leaves the list as it is.
    if (current >= 0) {
        list->selectandshow(current);
        list->sethover(current);
    }
    tbasiccontrol* window = dialog.window();
    // A double choice confirms like OK: the window gets dialogokvalue as its result and is hidden.
    list->ondoublechoose = [window](tbasicmenu&) {
        window->resultcode = dialogokvalue;
        window->setvisible(false);
    };
    if (dialog.addbutton(okbutton()) < 0 || dialog.addbutton(cancelbutton("", 120)) < 0) return false;
    dialog.focuson(list);
    if (!dialog.run() || dialog.window() == nullptr) return false;
    tmenuitem item;
    // The font is the caption of the item under the cursor; no item, or an empty caption, answers
    // false.
    if (!list->item(list->cursor(), item) || item.caption.empty()) return false;
    fontname = item.caption;
    return true;
}

bool showlist(tbasicsystem& sys, const tstr8& menu, const std::string& name, tbasiccontrol* anchor,
              const std::string& title, const tpopupoptions& options, tmenuchoice& choice) {
    // The options are copied so that name and caption can be set without changing the caller's
    // options.
    tpopupoptions shown = options;
    shown.name = name;
    shown.caption = title;
    try {
        return showpopupmenu(sys, menu, shown, anchor, choice);
    } catch (...) {
        choice = tmenuchoice{};
        return false;
    }
}

// ---- folders ----------------------------------------------------------------------------

namespace {

// A folder text with a trailing separator and the program's drive letter
// put back; empty stays empty.
std::string normalfolder(const std::string& folder) {
    std::string f = folder;
    while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.pop_back();
    // Blank input stays empty, and callers take that as no folder.
    if (f.empty()) return f;
    return withslash(localpath(f));
}

// The name without the characters a file name cannot hold, and without
// blanks at its ends. Names made only of dots would name the folder itself
// or its parent, so they are no names at all.
std::string cleanname(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters (below 32, and 127) are dropped.
        if (u < 32 || u == 127) continue;
        // Characters in this set are dropped too; e.g. "a:b?" becomes "ab".
        if (std::string("\"$*/:;<>?\\|@").find(c) != std::string::npos) continue;
        out += c;
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    // Spaces are trimmed at both ends; e.g. "  new  " becomes "new".
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);
    // Names made only of dots, such as "." and "..", are refused.
    if (out.find_first_not_of('.') == std::string::npos) return std::string();
    return out;
}

} // namespace

bool createfolder(tbasicsystem& sys, const std::string& parent, std::string& path) {
    const std::string base = normalfolder(parent);
    if (base.empty()) return false;
    // The loop asks again after each failure until the user cancels, submits an empty name, or the
    // system is being destroyed.
    for (;;) {
        std::string name;
        if (!askinput(sys, name, iconnewfolder32, 70, "Create Folder", "", "Type a name for the folder", "Folder Name",
                      "New Folder")) {
            return false;
        }
        if (name.empty()) return false;
        const std::string clean = cleanname(name);
        // A name that cleans to nothing fails like a failed create, and the error shows the name
        // as it was typed.
        const std::string target = clean.empty() ? std::string() : normalfolder(base + clean);
        // Success needs both makefolder and folderexists to answer true; `path` is set only then.
        if (!target.empty() && makefolder(target) && folderexists(target)) {
            path = target;
            return true;
        }
        showerror(sys, "Failed to create folder \"" + name + "\"");
        // Stops asking once the system is being torn down.
        if (sys.isdestroying()) return false;
    }
}

// The image is a file named ".wz.tea" inside the folder itself, after the trailing separator that
// normalfolder adds.
std::string folderimagefile(const std::string& folder) { return normalfolder(folder) + ".wz.tea"; }

bool changefolderimage(tbasicsystem& sys, const std::string& folder) {
    const std::string file = folderimagefile(folder);
    // An empty folder would give a bare ".wz.tea" file name, so it is refused before any dialog
    // opens.
    if (normalfolder(folder).empty()) return false;
    tdialogwindow dialog(sys, dialogrect(sys, 350, 320), iconfolderimage32, "Change Folder Image");
    if (!dialog.made()) return false;
    // The box is given the dialog window as its parent; only a box that failed is deleted here.
    auto* box = new tbasictea(dialog.window(), 20, 20);
    if (box->failed()) {
        delete box;
        return false;
    }
    box->help = "Change folder image";
    box->setcaption("Image");
    box->fill = true;
    std::string message;
    if (fileexists(file)) box->loadfile(file, message);
    // The change count is taken after loading, so only edits made in the dialog differ from it; OK
    // without edits writes nothing.
    const int32_t loaded = box->changes();

    tbasictoolbar* top = dialog.toptoolbar();
    tbasictoolbar* bottom = dialog.buttons();
    if (top == nullptr || bottom == nullptr) return false;
    top->addlink("Open", iconopen20, "Open image from file", "tea.open");
    top->addlink("Save As", iconsaveas20, "Save image to file", "tea.save");
    top->addlink("Copy", iconcopy20, "Copy image to clipboard", "tea.copy");
    top->addlink("Paste", iconpaste20, "Paste image from clipboard", "tea.pastebasic");
    top->addlink("Menu", iconmenu20, "Show menu", "tea.menu");
    if (dialog.addbutton(okbutton()) < 0 || dialog.addbutton(cancelbutton("", 300)) < 0) return false;
    bottom->addlink("Default Image...", iconrefresh20, "Restore default image", "tea.default");
    // Both toolbars share one handler, which passes on only commands that start with "tea." and
    // passes them unchanged.
    const auto hand = [box](tbasictoolbar& bar) {
        if (bar.resultcommand.rfind("tea.", 0) == 0) box->command(bar.resultcommand);
    };
    top->oncommand = hand;
    bottom->oncommand = hand;

    if (!dialog.run() || dialog.window() == nullptr) return false;
    if (box->changes() == loaded) return true;
    if (!box->hasimage()) {
        // The default picture: the folder keeps no picture of its own.
        if (filedelete(file)) return true;
        showerror(sys, "Failed to remove the folder image \"" + file + "\"");
        return false;
    }
    // The picture is written as TEA whatever it was loaded from; a save that
    // fails leaves the old picture in place.
    if (box->savefile(file, message)) return true;
    showerror(sys, "Failed to store the folder image \"" + file + "\": " + message);
    return false;
}

// ---- installation -----------------------------------------------------------------------

namespace {

// Maps a navigator's dialog kind to one of these dialogs, run in the navigator's system. Unknown
// kinds, or no system, answer false. `text` carries the input, and for "createfolder" it receives
// the path of the folder made.
bool navigatordialog(tbasicnav& nav, const std::string& kind, const std::string& title, const std::string& help,
                     std::string& text) {
    tbasicsystem* sys = nav.system();
    if (sys == nullptr) return false;
    if (kind == "createfolder") {
        std::string made;
        if (!createfolder(*sys, text, made)) return false;
        text = made;
        return true;
    }
    if (kind == "edittext") return edittext(*sys, text, {}, "", "", help, title);
    if (kind == "choosefavourite") return choosefavourite(*sys, text);
    if (kind == "folderimage") return changefolderimage(*sys, text);
    if (kind == "query") return askquery(*sys, text, "", false, title);
    if (kind == "error") return showerror(*sys, text);
    return false;
}

} // namespace

void installdialogs(tbasicsystem& sys) {
    // Each hook captures sys by reference and is stored in sys itself.
    sys.queryhook = [&sys](const std::string& question) { return askquery(sys, question); };
    sys.messagehook = [&sys](const std::string& text) {
        // A message must not be lost while no dialog can show (the host is
        // not up yet, or the system is closing): the platform box takes it.
        if (!sys.isready() || sys.host() == nullptr || !sys.host()->visible()) {
            showerrorbox(text);
            return;
        }
        showerror(sys, text);
    };
    // The close and stop queries are handed the system as an argument instead of capturing it.
    sys.closequery = [](tbasicsystem& s) { return askquery(s, "Close program?", "", false, "Close Program"); };
    sys.stopquery = [](tbasicsystem& s) {
        return askquery(s, "A job is running. Stop it and close?", "Continue", false, "Stop");
    };
    // The navigator and viewer defaults are set through the references these accessors return.
    tbasicnav::defaultdialog() = navigatordialog;
    tbasickel::defaultquery() = [](tbasickel& viewer, const std::string& question, const std::string& button) {
        tbasicsystem* s = viewer.system();
        // A viewer with no system answers no without asking.
        return s != nullptr && askquery(*s, question, "", false, button);
    };
}
