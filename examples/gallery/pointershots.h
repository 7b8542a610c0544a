#pragma once

#include <string>

// A picture of every coloured pointer scheme: one row per scheme with each
// pointer shape at 48 pixels, first over a light and then over a dark
// background, then the same shapes at 24 pixels, written as a PNG at
// `path`. False (with `message`) when the file cannot be written.
bool shootpointers(const std::string& path, std::string& message);
