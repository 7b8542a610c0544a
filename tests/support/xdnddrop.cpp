// xdnddrop: drops files on an X window the way a file manager does, through
// the XDND protocol, so that a test can check a program's drop handling on a
// real display. xdotool cannot drag between programs: a drag needs a source
// that owns the drag selection and answers the target's request for the
// file list, which this tool does.
//
//   xdnddrop WINDOW X Y FILE...
//
// WINDOW is the target's X window id (decimal or 0x hex, as xdotool prints
// it); X, Y the drop point in root coordinates. Exit status 0 when the target
// took the drop and said it had finished, 1 when it refused or did not
// answer within five seconds, 2 for a usage error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long xdndversion = 5;

struct atoms {
    Atom aware, enter, position, status, drop, finished, leave, selection, actioncopy, urilist, targets;
};

atoms internatoms(Display* display) {
    auto get = [display](const char* name) { return XInternAtom(display, name, False); };
    return atoms{get("XdndAware"),    get("XdndEnter"),    get("XdndPosition"),    get("XdndStatus"),
                 get("XdndDrop"),     get("XdndFinished"), get("XdndLeave"),       get("XdndSelection"),
                 get("XdndActionCopy"), get("text/uri-list"), get("TARGETS")};
}

// A file path as a file URI: everything but the unreserved characters and
// the slashes is percent-encoded, so blanks and non-ASCII names survive.
std::string fileuri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

void sendmessage(Display* display, Window target, Atom type, const long (&data)[5]) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// The XDND version the target announces on its window; 0 when it takes no
// drops.
long awareversion(Display* display, Window target, const atoms& a) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    long version = 0;
    if (XGetWindowProperty(display, target, a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &value) ==
            Success &&
        value != nullptr && count == 1 && format == 32)
        version = static_cast<long>(*reinterpret_cast<Atom*>(value));
    if (value != nullptr) XFree(value);
    return version;
}

// Answers a request for the drag selection: the file list for text/uri-list,
// the list of offered types for TARGETS, a refusal for anything else.
void answer(Display* display, const XSelectionRequestEvent& request, const atoms& a, const std::string& list) {
    XEvent reply;
    std::memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == a.urilist) {
        XChangeProperty(display, request.requestor, property, a.urilist, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
    } else if (request.target == a.targets) {
        const Atom offered[] = {a.targets, a.urilist};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        reply.xselection.property = property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: xdnddrop WINDOW X Y FILE...\n");
        return 2;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const long x = std::strtol(argv[2], nullptr, 10);
    const long y = std::strtol(argv[3], nullptr, 10);
    std::string list;
    for (int i = 4; i < argc; ++i) list += fileuri(argv[i]) + "\r\n";

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xdnddrop: no display\n");
        return 1;
    }
    const atoms a = internatoms(display);
    const long version = awareversion(display, target, a);
    if (version < 3) {
        std::fprintf(stderr, "xdnddrop: window 0x%lx takes no drops\n", target);
        XCloseDisplay(display);
        return 1;
    }
    // The source window only owns the drag selection and receives the
    // target's answers; it is never shown.
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, a.selection, source, CurrentTime);

    const long used = version < xdndversion ? version : xdndversion;
    const long source_id = static_cast<long>(source);
    sendmessage(display, target, a.enter, {source_id, used << 24, static_cast<long>(a.urilist), 0, 0});
    sendmessage(display, target, a.position, {source_id, 0, (x << 16) | (y & 0xffff), CurrentTime,
                                              static_cast<long>(a.actioncopy)});

    enum class stage { positioned, dropped, finished, refused } now = stage::positioned;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (now == stage::positioned || now == stage::dropped) {
        if (XPending(display) == 0) {
            if (std::chrono::steady_clock::now() > deadline) break;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            answer(display, event.xselectionrequest, a, list);
        } else if (event.type == ClientMessage && event.xclient.message_type == a.status && now == stage::positioned) {
            if ((event.xclient.data.l[1] & 1) == 0) {
                sendmessage(display, target, a.leave, {source_id, 0, 0, 0, 0});
                now = stage::refused;
            } else {
                sendmessage(display, target, a.drop, {source_id, 0, CurrentTime, 0, 0});
                now = stage::dropped;
            }
        } else if (event.type == ClientMessage && event.xclient.message_type == a.finished) {
            now = stage::finished;
        }
    }
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    switch (now) {
    case stage::finished: return 0;
    case stage::refused: std::fprintf(stderr, "xdnddrop: the window refused the drop\n"); return 1;
    case stage::positioned: std::fprintf(stderr, "xdnddrop: no answer to the drag\n"); return 1;
    case stage::dropped: std::fprintf(stderr, "xdnddrop: the drop was not finished\n"); return 1;
    }
    return 1;
}
