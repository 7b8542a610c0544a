#pragma once

#include "fenncore/controls/bars/tbasicscroll.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class tbasickel;
class tbasictoolbar;
class tstr8;

// The user guide as the help viewer shows it: the text, one line per
// paragraph, heading or list item, and each line's style (0 body text,
// 1..5 heading levels).
struct thelpdocument {
    std::string text;
    std::vector<uint8_t> styles;
};

// Reads the guide's light markup. A line starting with one to five "#" and
// a blank is a heading of that level; a line starting with "- " is a list
// item, shown with a bullet, and one starting with a number, "." and a
// blank a numbered item; the lines of a paragraph (or of a list item, when
// indented) are joined into one line, which the viewer wraps at its own
// width; blank lines separate paragraphs and are kept, one at most.
thelpdocument parsehelp(std::string_view source);

// The built-in help: a side panel of the program's main window that shows
// the user guide in a read-only text viewer, with a toolbar for the topic
// list, the panel menu, high contrast, the text size and hiding the panel.
// The base window's container creates it in its side panel on first
// request and keeps it afterwards.
class tmainhelp : public tbasicscroll {
public:
    static constexpr int64_t timerms = 200;
    // Topic items carry the topic's position plus this in their value.
    static constexpr int32_t topicvalue = 100;

    explicit tmainhelp(tbasiccontrol* owner);
    ~tmainhelp() override;

    std::string classname() const override { return "tmainhelp"; }
    // The side panel stretches the help down to its bottom.
    int32_t heightfor(int32_t width) const override;
    void buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t& iconalign) override;
    bool menuchosen(const std::string& name, int32_t value, const std::string& command, int32_t code) override;
    void timerwork() override;

    // Runs one of the panel's commands ("help", "kel." commands,
    // "closehelp", "smaller", "larger", "toggle.helpbw", "helpmax.toggle");
    // false for any other.
    bool command(const std::string& name);
    tbasickel* viewer() const { return textviewer; }
    tbasictoolbar* links() const { return toolbar; }
    bool building() const { return isbuilding; }

    // Each topic: its first character's position (1-based, decimal), "|"
    // and its title.
    const std::vector<std::string>& topics() const { return topiclist; }
    void buildtopics();
    // The items of the topic popup.
    void topicmenu(tstr8& menu) const;
    // Scrolls the viewer to the line holding the character position
    // (1-based) and gives it the focus.
    void showtopic(int32_t position);
    // The topic popup under the toolbar.
    void showtopics();

    // The guide's markup, handed in by the program before the panel is
    // first shown; every help panel made afterwards shows it.
    static void setdocument(std::string source);
    static const std::string& document();

private:
    void linkcommand(const std::string& command);
    void followsettings();

    tbasickel* textviewer = nullptr;
    tbasictoolbar* toolbar = nullptr;
    std::vector<std::string> topiclist;
    bool isbuilding = false;
    int64_t nexttimer = 0;
    int32_t shownbw = -1;
};

// Shows or hides the built-in help of the program's main window; the help
// panel is made on the first show. Full height follows "help.max". Once the
// program has started, a flag that differs from "help.show" is stored there.
void showbuiltinhelp(bool flag);
