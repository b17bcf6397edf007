#pragma once

namespace Orvel::Lang {

// Writes 0 to the target when the scope ends, however it ends (also by an exception).
class AutoReset
{
public:
    explicit AutoReset(int* target)
        : mTarget(target)
    {}
    ~AutoReset() { *mTarget = 0; }
    AutoReset(const AutoReset&) = delete;
    AutoReset& operator=(const AutoReset&) = delete;

private:
    int* mTarget;
};

} // namespace Orvel::Lang
