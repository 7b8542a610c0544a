#pragma once

#include <string>

class tbasicsystem;
struct tplatformpicture;

// Writes a gallery sheet as a PNG at `path`; false (with `message`) when it
// cannot be encoded or written.
bool writesheet(const tplatformpicture& sheet, const std::string& path, std::string& message);

// A picture of one small window painted in six colour schemes, each with
// another frame style, laid out two by three in one PNG at `path`. The
// scheme and the frame style in use before are "?Default" and "Flat" again
// afterwards. Headless driver only; false (with `message`) on failure.
bool shootschemes(tbasicsystem& sys, const std::string& path, std::string& message);
