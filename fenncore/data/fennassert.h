#pragma once

// Programmer errors only: a broken invariant inside the framework. Never use
// this on data that a user or a file controls; those travel as a bool and a
// message text instead.
[[noreturn]] void fennassertfailed(const char* expr, const char* file, int line);

#define FENN_ASSERT(cond) \
    ((cond) ? static_cast<void>(0) : fennassertfailed(#cond, __FILE__, __LINE__))
