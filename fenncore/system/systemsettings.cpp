#include "fenncore/system/systemsettings.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/system/tguisettings.h"

bool normalisesettings(tvars8&) { return false; }

void applysettings() { readguisettings(nullptr); }

void reapply() { applysettings(); }

void markforapply() {}

void restoredefaults() {}
