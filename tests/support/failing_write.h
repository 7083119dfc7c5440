// A disk that fills up at a chosen moment, for code that is linked into the test program.
#pragma once

namespace test {

// While it lives, the write that follows `goodWrites` successful ones stores only half of its bytes.
class FailingWrite {
public:
    explicit FailingWrite(int goodWrites);
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;
    ~FailingWrite();

    bool Happened() const;
};

}  // namespace test
