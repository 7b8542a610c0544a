#pragma once

#include <cstddef>
#include <cstdint>

// Random numbers from the operating system's cryptographic generator. Keys
// and anything an attacker must not predict come from here.
bool platformrandombytes(void* dest, size_t count);

// A value drawn uniformly from 0..n-1 (0 when n is 0), without modulo bias.
uint32_t platformrandom(uint32_t n);
