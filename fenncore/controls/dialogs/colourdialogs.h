#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tbasiccontrol;
class tbasicsystem;

// Colours here are 0x00BBGGRR; a negative colour means none.

// One entry of the static colour table.
struct tstaticcolour {
    std::string name;
    uint32_t colour = 0;
};
// The static colours in list order.
const std::vector<tstaticcolour>& staticcolours();

// The colour chooser: a colour picker panel in a dialog window, loaded with
// `colour` (grey when it is below 0); on OK `colour` is the panel's colour,
// which is also added to the history.
bool choosecolour(tbasicsystem& sys, int32_t& colour);
// Popup lists of the static colours and of the history, below `anchor` when
// it shows. The history list also offers "Edit History...", which edits
// the file as text and picks nothing.
bool pickstaticcolour(tbasicsystem& sys, int32_t& colour, tbasiccontrol* anchor = nullptr);
bool pickhistorycolour(tbasicsystem& sys, int32_t& colour, tbasiccontrol* anchor = nullptr);
// Puts the colour first in the history file (moving it there when it is
// already in it); true when the file was saved.
bool addtohistory(uint32_t colour);
