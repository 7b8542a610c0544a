#pragma once

#include <cstdint>
#include <string>

// done / total as a percentage clamped to 0..100 with exactly two decimals,
// cut off rather than rounded, and "%": "45.67%".
std::string percenttext(double done, double total);

// A byte count for people: below 1,000 the count itself ("999 B"), otherwise
// units of 1,000, 1,000,000 or 1,000,000,000, first rounded to 4 decimals and
// then shown with two decimals cut off ("1.10 KB", "45.60 MB"). Thousands are
// separated by ",".
std::string sizetext(int64_t bytes);

// A whole number with "," between each group of three digits.
std::string thousands(int64_t v);
