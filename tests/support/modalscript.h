#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Every control of class T below `root`, depth first.
template <typename T>
void collectcontrols(tbasiccontrol* root, std::vector<T*>& out) {
    if (root == nullptr) return;
    for (int32_t i = 0; i < root->childcount(); ++i) {
        tbasiccontrol* c = root->child(i);
        if (auto* hit = dynamic_cast<T*>(c)) out.push_back(hit);
        collectcontrols(c, out);
    }
}

// The toolbar below `root` that holds a link with this caption; `index` says
// which link.
inline tbasictoolbar* linkbar(tbasiccontrol* root, const std::string& caption, int32_t& index) {
    std::vector<tbasictoolbar*> bars;
    collectcontrols(root, bars);
    for (tbasictoolbar* bar : bars) {
        for (int32_t k = 0; k < bar->linkcount(); ++k) {
            if (bar->captionat(k) == caption) {
                index = k;
                return bar;
            }
        }
    }
    return nullptr;
}

// The topmost visible modal window of a window system, or nullptr.
inline tbasiccontrol* topmodalwindow(const tbasicsystem& sys) {
    for (int32_t p = sys.stackcount() - 1; p >= 0; --p) {
        tbasiccontrol* w = sys.controlat(sys.stackentry(p));
        if (w != nullptr && w->layer() == 4 && w->visible()) return w;
    }
    return nullptr;
}

// A script for modal windows, played from a timer: one step each time the
// topmost modal window has been painted and the input of the last step has
// been taken up. A window the script leaves open gets Escape after
// `escapeafter` idle passes and is hidden after twice as many, so no test
// hangs.
struct tmodalscript {
    using tstep = std::function<void(tbasiccontrol& window)>;

    explicit tmodalscript(int32_t escapeafter) : escapeafter(escapeafter) {}
    ~tmodalscript() { detach(); }
    tmodalscript(const tmodalscript&) = delete;
    tmodalscript& operator=(const tmodalscript&) = delete;

    // Plays on a timer of the loop every 20 ms from now until `detach`.
    void attach(tbasicsystem& sys, tnulldriver& driver) {
        detach();
        attachedsystem = &sys;
        attacheddriver = &driver;
        registertimer(this, 20, ttimercallback{tick, this});
    }
    void detach() {
        if (attachedsystem == nullptr) return;
        unregistertimer(this, ttimercallback{tick, this});
        attachedsystem = nullptr;
        attacheddriver = nullptr;
    }

    void start(std::vector<tstep> list) {
        steps = std::move(list);
        next = 0;
        idle = 0;
        seen.clear();
    }
    void play(tbasicsystem& sys, tnulldriver& driver) {
        tbasiccontrol* window = topmodalwindow(sys);
        if (window == nullptr || window->cliprect().isempty()) return;
        if (driver.pending() > 0 || sys.queuedactions() > 0) return;
        seen.push_back(window->caption());
        if (next < steps.size()) {
            idle = 0;
            steps[next++](*window);
        } else if (++idle == escapeafter) {
            driver.key(pkescape);
        } else if (idle > 2 * escapeafter) {
            window->setvisible(false);
        }
    }

    static void tick(void* data) {
        auto* self = static_cast<tmodalscript*>(data);
        if (self->attachedsystem != nullptr) self->play(*self->attachedsystem, *self->attacheddriver);
    }

    int32_t escapeafter;
    tbasicsystem* attachedsystem = nullptr;
    tnulldriver* attacheddriver = nullptr;
    std::vector<tstep> steps;
    size_t next = 0;
    int32_t idle = 0;
    // The caption of the topmost window at every pass.
    std::vector<std::string> seen;
};
