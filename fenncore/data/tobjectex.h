#pragma once

// The framework's root object. Everything that is owned through a base
// pointer derives from it, so deleting through the base is always safe.
class tobjectex {
public:
    tobjectex() = default;
    virtual ~tobjectex() = default;

    tobjectex(const tobjectex&) = delete;
    tobjectex& operator=(const tobjectex&) = delete;
};
