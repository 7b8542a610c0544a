# Turns a text file into a C++ source that defines one function answering
# its bytes, so the program carries the file inside itself.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DFUNCTION=name -DHEADER=include -P embedtext.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# Sixteen bytes to a line keeps the generated file readable in a diff.
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
"// Generated from ${INPUT}; edit that file instead.
#include \"${HEADER}\"

namespace {
const unsigned char data[${size} + 1] = {
    ${bytes}
};
} // namespace

std::string_view ${FUNCTION}() { return std::string_view(reinterpret_cast<const char*>(data), ${size}); }
")
# Rewritten only when it changed, so nothing recompiles for nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
