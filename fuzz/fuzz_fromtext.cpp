// Feeds arbitrary bytes to the key/value store: with the first byte odd as a
// text form through fromtext, otherwise straight in as a record buffer that
// the record walk, the getters and the setters must survive.
#include "fenncore/files/tvars8.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// Walks every record, checking that each lies inside the buffer, and answers
// where the walk stopped.
int32_t walkall(const tvars8& v, bool lookup) {
    int32_t pos = 0, offset = 0, nl = 0, vl = 0;
    while (v.nextrecord(pos, offset, nl, vl)) {
        require(nl >= 0 && vl >= 0);
        require(int64_t{offset} + 16 + nl + vl <= v.core->len);
        require(pos == offset + 16 + nl + vl);
        if (lookup) {
            const std::string name = v.recordname(offset, nl);
            (void)v.gets(name);
            (void)v.geti(name);
        }
    }
    return pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    tvars8 v;

    if (data[0] & 1) {
        v.fromtext(str8temptext(input));
        // Records made by the store itself are all reachable, and the text
        // form of what fromtext built reads back to the same text.
        require(walkall(v, true) == v.core->len);
        const std::string text = str8tostring(v.totext());
        tvars8 again;
        again.fromtext(str8temptext(text));
        require(str8tostring(again.totext()) == text);
        return 0;
    }

    v.core->settext(input);
    walkall(v, true);
    (void)str8tostring(v.totext());
    v.sets("fuzz", "value");
    v.seti(input.substr(0, input.size() < 8 ? input.size() : 8), 7);
    walkall(v, true);
    return 0;
}
