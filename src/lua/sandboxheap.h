#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The memory of one sandboxed Lua state. A fresh state makes and frees thousands of small
// objects, on which the system's allocator spent about a quarter of a run: here they come
// from blocks of the heap's own, in classes of 16 bytes, and all go back at once with the
// heap. Larger ones are the system's. The blocks are kept for the next heap on the same
// thread, up to a few.
class SandboxHeap
{
public:
    // Its own blocks hold at most blockLimit bytes; beyond that small objects fail too.
    explicit SandboxHeap(std::size_t blockLimit);
    ~SandboxHeap();
    SandboxHeap(const SandboxHeap &) = delete;
    SandboxHeap &operator=(const SandboxHeap &) = delete;

    // As Lua's allocator: block (null, or oldSize bytes from here) made newSize bytes long,
    // freed when newSize is 0. Null when more memory cannot be had; never when shrinking.
    void *reallocate(void *block, std::size_t oldSize, std::size_t newSize);

    static constexpr std::size_t SmallMax = 512;
    static constexpr std::size_t BlockBytes = 64 * 1024 - 64;

private:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kClasses = SmallMax / kGrain;

    static std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
    bool isOwn(const void *block, std::size_t size) const;
    void *take(std::size_t size);
    void giveBack(void *block, std::size_t size);
    bool newBlock();

    std::array<void *, kClasses> m_free{};
    std::vector<char *> m_blocks;
    char *m_at = nullptr;
    char *m_end = nullptr;
    std::size_t m_blockLimit;
    // A system block shrank to a small size while no own block could take it: from then on
    // a small object's home is told by its address.
    bool m_systemSmall = false;
};
