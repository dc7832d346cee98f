#include "lua/sandboxheap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Blocks kept for the next heap on this thread: the next state finds its memory ready.
constexpr std::size_t kKeptBlocks = 16;

struct KeptBlocks
{
    std::vector<char *> blocks;
    ~KeptBlocks()
    {
        for (char *block : blocks)
            std::free(block);
    }
};

thread_local KeptBlocks kept;

} // namespace

SandboxHeap::SandboxHeap(std::size_t blockLimit)
    : m_blockLimit(blockLimit)
{
}

SandboxHeap::~SandboxHeap()
{
    for (char *block : m_blocks) {
        if (kept.blocks.size() < kKeptBlocks)
            kept.blocks.push_back(block);
        else
            std::free(block);
    }
}

void *SandboxHeap::reallocate(void *block, std::size_t oldSize, std::size_t newSize)
{
    if (newSize == 0) {
        if (!block)
            return nullptr;
        if (isOwn(block, oldSize))
            giveBack(block, oldSize);
        else
            std::free(block);
        return nullptr;
    }
    if (!block)
        return newSize <= SmallMax ? take(newSize) : std::malloc(newSize);

    if (isOwn(block, oldSize)) {
        if (newSize <= SmallMax && classOf(newSize) == classOf(oldSize))
            return block;
        // Shrunk into a smaller class it moves, or its tail would be lost until the heap goes
        // (it is freed to the smaller class): a table's array cut by a rehash, for one.
        void *moved = newSize <= SmallMax ? take(newSize) : std::malloc(newSize);
        if (!moved)
            return newSize < oldSize ? block : nullptr; // a shrink never fails: the full heap loses the tail
        std::memcpy(moved, block, std::min(oldSize, newSize));
        giveBack(block, oldSize);
        return moved;
    }

    if (newSize <= SmallMax) {
        if (void *moved = take(newSize)) {
            std::memcpy(moved, block, std::min(oldSize, newSize));
            std::free(block);
            return moved;
        }
        if (newSize <= oldSize) {
            m_systemSmall = true;
            return block;
        }
    }
    void *moved = std::realloc(block, newSize);
    // A system block asked to shrink stays as it is when it cannot move.
    return moved ? moved : newSize <= oldSize ? block : nullptr;
}

bool SandboxHeap::isOwn(const void *block, std::size_t size) const
{
    if (size > SmallMax)
        return false;
    if (!m_systemSmall)
        return true;
    const char *at = static_cast<const char *>(block);
    return std::any_of(m_blocks.cbegin(), m_blocks.cend(),
                       [at](const char *own) { return at >= own && at < own + BlockBytes; });
}

void *SandboxHeap::take(std::size_t size)
{
    const std::size_t index = classOf(size);
    if (void *block = m_free[index]) {
        std::memcpy(&m_free[index], block, sizeof(void *));
        return block;
    }
    const std::size_t length = (index + 1) * kGrain;
    if (std::size_t(m_end - m_at) < length && !newBlock())
        return nullptr;
    void *block = m_at;
    m_at += length;
    return block;
}

void SandboxHeap::giveBack(void *block, std::size_t size)
{
    const std::size_t index = classOf(size);
    std::memcpy(block, &m_free[index], sizeof(void *));
    m_free[index] = block;
}

bool SandboxHeap::newBlock()
{
    if ((m_blocks.size() + 1) * BlockBytes > m_blockLimit)
        return false;
    char *block = nullptr;
    if (!kept.blocks.empty()) {
        block = kept.blocks.back();
        kept.blocks.pop_back();
    } else {
        block = static_cast<char *>(std::malloc(BlockBytes));
        if (!block)
            return false;
    }
    try {
        // The destructor keeps blocks without growing the list: it may not throw.
        kept.blocks.reserve(kKeptBlocks);
        m_blocks.push_back(block);
    } catch (const std::bad_alloc &) {
        // Called from Lua's C code: no exception may leave.
        std::free(block);
        return false;
    }
    m_at = block;
    m_end = block + BlockBytes;
    return true;
}
